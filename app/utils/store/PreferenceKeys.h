/*
 * Gives the preference names one shared spelling, as plain char arrays that can be passed straight
 * to the const char* key parameters of PreferencesStore. The string itself is the lookup key, so
 * changing one makes a value saved under the old spelling unreachable; the mix of styles has to
 * stay.
 */
#pragma once
// The keys of the preferences store, spelt as they are stored.
namespace app::prefs {

inline constexpr char kIsLogin[] = "IsLogin";
inline constexpr char kLoginModel[] = "LoginModel";
inline constexpr char kLanguageModel[] = "LanguageModel";
inline constexpr char kFirstInstallation[] = "FirstInstallation";
inline constexpr char kFirstGuide[] = "first_guide";
inline constexpr char kTestFirstGuide[] = "test_first_guide";
inline constexpr char kNoRemindGoogleAuthenticator[] = "NoRemindGoogleAuthenticator";
inline constexpr char kNoShowUnFavoriteAlert[] = "NoShowUnFavoriteAlert";
inline constexpr char kAdsApiDomain[] = "AdsAPIDomain";
inline constexpr char kBitApiDomain[] = "BitAPIDomain";
inline constexpr char kBeginPort[] = "BeginPort";
inline constexpr char kEndPort[] = "EndPort";
inline constexpr char kStaticDirectConnectionFormat[] = "staticDirectConnection_Format";
// The space is part of the key. QSettings percent-encodes it in the INI file, as Limit%20Country,
// and decodes it on reading.
inline constexpr char kLimitCountry[] = "Limit Country";
inline constexpr char kFingerprintBrowserOpenList[] = "fingerprintBrowser_open_list";
inline constexpr char kFingerprintBrowserRestart[] = "fingerprintBrowser_restart";
inline constexpr char kFingerprintBrowserSwitch[] = "fingerprintBrowser_switch";
inline constexpr char kPortForwardListData[] = "PortForwardListData";
inline constexpr char kTodayListData[] = "TodayListData";
inline constexpr char kAreaJson[] = "area_json";
inline constexpr char kIspJson[] = "isp_json";
inline constexpr char kPostalJson[] = "postal_json";

}  // namespace app::prefs
