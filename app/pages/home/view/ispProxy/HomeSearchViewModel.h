#pragma once
// The one filter model of the application: the location filter of the proxy list (country,
// state, city, ISP, zip, IP range) with its option lists and the cascade that recomputes the
// lower levels when one is chosen, the country limit, the extraction link of the API panel,
// the static-IP type and the static pages' country and package, the today and favourite type
// filters, and the open and hover flags of every filter drop-down. The home controller owns
// it and fills it at start-up; everything runs on the GUI thread.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/Observable.h"
#include "http/HttpRequest.h"
#include "pages/home/model/ConfigModels.h"
#include "pages/home/model/LocationModels.h"
#include "pages/home/model/StaticModels.h"

namespace app {

class KeyValueFile;
class LocalStorage;
class PreferencesStore;
class StaticPagesHooks;

// The parameter values of the last extraction link, in the link's order.
struct LastApiValues {
  Observable<std::string> country{std::string("all")};
  Observable<std::string> state{std::string("all")};
  Observable<std::string> city{std::string("all")};
  Observable<std::string> isp{std::string("all")};
  Observable<std::string> zip{std::string("all")};
  Observable<std::string> start{std::string("all")};
  Observable<std::string> end{std::string("all")};
};

class HomeSearchViewModel {
 public:
  using StaticPages = std::function<std::shared_ptr<StaticPagesHooks>()>;
  // The machine's address for links that other programs follow; nullopt when it has none.
  using DeviceAddress = std::function<std::optional<std::string>()>;
  using DocumentHandler = std::function<void(const ReplyData& body)>;

  // The port of the local API when the engine reports none.
  static constexpr int kLocalApiPort = 9049;
  // The first port of the default range.
  static constexpr int kDefaultBindPort = 30000;
  // Translation keys of the three static-IP types; the index + 1 is the service's isp_type.
  static const std::vector<std::string>& staticIpTypes();

  HomeSearchViewModel(PreferencesStore& preferences, LocalStorage& storage, KeyValueFile& fileStore,
                      StaticPages staticPages);

  // ---- the cascade ----
  void selectCountry(const std::string& code);
  void selectState(const std::string& code);
  void selectCity(const std::string& code);
  void selectIsp(const std::string& name);
  void selectPostal(const std::string& name);
  // An argument counts as present when passed at all, even as the empty text.
  void updateStates(const std::optional<std::string>& country = std::nullopt);
  void updateCities(const std::optional<std::string>& country = std::nullopt,
                    const std::optional<std::string>& state = std::nullopt);
  void updateIsps(const std::optional<std::string>& country = std::nullopt);
  void updatePostals(const std::optional<std::string>& country = std::nullopt);
  // The first state of the full area list that holds the city: (country, state), or ("", "").
  std::pair<std::string, std::string> getCountryAndState(const std::string& city) const;
  std::string getCountry(const std::string& state) const;

  // ---- type-to-search ----
  // The empty text applies the stored country limit.
  void searchCountry(const std::string& text);
  void searchState(const std::string& text);
  void searchCity(const std::string& text);
  void searchIsp(const std::string& text);
  void searchPostal(const std::string& text);

  // ---- the loaded option lists; each setter resets the levels that depend on it ----
  void setAllCountryModels(std::vector<CountryModel> countries);
  void setAllIspCountries(IspCountries lists);
  void setAllPostalCountries(PostalCountries lists);
  const std::vector<CountryModel>& allCountryModels() const { return allCountryModels_; }
  const std::vector<StateModel>& allStateModels() const { return allStateModels_; }
  const std::vector<CityModel>& allCityModels() const { return allCityModels_; }
  const IspCountries& allIspCountries() const { return allIspCountries_; }
  const std::vector<IspModel>& allIspModels() const { return allIspModels_; }
  const PostalCountries& allPostalCountries() const { return allPostalCountries_; }
  const std::vector<PostalModel>& allPostalModels() const { return allPostalModels_; }

  // ---- the extraction link ----
  void updateApiURL();
  // The engine's API port that links name: the running engine's, else apiPortController,
  // else the default port.
  int apiPort() const;

  // ---- the option lists' sources: the cache, the bundled assets, the configuration ----
  // Each list on its own: a cached list when it reads, else the bundled asset.
  void getLocalJsonFile();
  std::optional<std::vector<CountryModel>> getLocalAreaJsonFile();
  std::optional<IspCountries> getLocalIspJsonFile();
  std::optional<PostalCountries> getLocalPostalJsonFile();
  // Starts the downloads the configuration names and returns at once.
  void getJsonFileFrom(const ConfigModel& config);
  // One GET; the handler gets the body of any reply, nothing after a transport failure.
  void jsonFileRequest(const std::string& address, DocumentHandler handler);

  // ---- the static pages' choices ----
  // Start-up: the stored static-IP type, defaultText and index 2 when none is stored.
  void restoreStaticIpType(const std::string& defaultText);
  void selectLongIspType(int index, const std::string& text);
  void selectLongUsedIspType(int index, const std::string& text);
  void selectLongCountry(const std::string& code);
  void selectLongValidity(const StaticIpInfoListModel& package);
  // The static list's filters pointed at one package: its country, name and type (typeText
  // as the type is shown), the type stored for the next start. The drop-downs' chosen-type
  // text stays.
  void pointAtStaticPackage(const std::string& country, const std::string& pakName, int ispType,
                            const std::string& typeText);
  // The key of a static-IP type (1 to 3), "" for any other.
  static std::string staticIpTypeKey(std::int64_t ispType);

  // Tests point these elsewhere; by default the machine's first address and ":/json/".
  void setDeviceAddress(DeviceAddress address) { deviceAddress_ = std::move(address); }
  // The port the running engine serves its API on, 0 while it is not running.
  void setEngineApiPort(std::function<int()> port) { engineApiPort_ = std::move(port); }
  // The first port of the configured range, where the link's draw binds (the engine refuses
  // ports outside the range); 0 or unset: kDefaultBindPort.
  void setFirstRangePort(std::function<int()> port) { firstRangePort_ = std::move(port); }
  int linkBindPort() const;
  void setAssetDirectory(QString directory) { assetDirectory_ = std::move(directory); }

  // Filter texts; the empty text means no filter.
  Observable<std::string> countryController;
  Observable<std::string> stateController;
  Observable<std::string> cityController;
  Observable<std::string> ispController;
  Observable<std::string> zipController;
  Observable<std::string> startIpController;
  Observable<std::string> endIpController;

  // The options the drop-downs show.
  Observable<std::vector<CountryModel>> countryModels;
  Observable<std::vector<StateModel>> stateModels;
  Observable<std::vector<CityModel>> cityModels;
  Observable<std::vector<IspModel>> ispModels;
  Observable<std::vector<PostalModel>> postalModels;

  // The extraction link.
  LastApiValues lastApiValues;
  Observable<std::string> apiUrlController;
  Observable<std::string> apiPortController;

  // The static-IP type and the static pages' country and package.
  Observable<std::string> staticIpTypeController;
  Observable<std::string> selectedStaticIpType;
  int staticIpTypeIndex = 0;
  Observable<std::string> longCountryController;
  Observable<std::string> longValidityController;
  Observable<int> longValidityBalance{0};

  // The today and favourite type filters: 0 all, 1 "api", 2 "isp".
  int todayTypeIndex = 0;
  int favoriteTypeIndex = 0;
  Observable<std::string> todayTypeText{std::string("All")};
  Observable<std::string> favoriteTypeText{std::string("All")};

  // Drop-down flags; the home controller's show operations open one and close the others.
  Observable<bool> showCountrySearch{false};
  Observable<bool> showStateSearch{false};
  Observable<bool> showCitySearch{false};
  Observable<bool> showIspSearch{false};
  Observable<bool> showPostalSearch{false};
  Observable<bool> showTodayTypeSearch{false};
  Observable<bool> showFavoriteTypeSearch{false};
  Observable<bool> showLongCountrySearch{false};
  Observable<bool> showLongValiditySearch{false};
  Observable<bool> showLongIspTypeSearch{false};
  Observable<bool> showLongUsedIspTypeSearch{false};
  Observable<bool> showDetectUrlSearch{false};
  Observable<bool> showDetectHttpSearch{false};
  Observable<bool> showSettingDetectUrlSearch{false};
  Observable<bool> showSettingDetectHttpSearch{false};

  // Pointer over a drop-down's arrow.
  Observable<bool> countryArrowHover{false};
  Observable<bool> stateArrowHover{false};
  Observable<bool> cityArrowHover{false};
  Observable<bool> ispArrowHover{false};
  Observable<bool> zipArrowHover{false};
  Observable<bool> longCountryArrowHover{false};
  Observable<bool> longValidityArrowHover{false};
  Observable<bool> longIspTypeArrowHover{false};
  Observable<bool> longUsedIspTypeArrowHover{false};
  Observable<bool> detectUrlArrowHover{false};
  // The static and detection pages know the same arrows by these names.
  Observable<bool>& isLongCountryHover = longCountryArrowHover;
  Observable<bool>& isLongValidityHover = longValidityArrowHover;
  Observable<bool>& isLongIspTypeHover = longIspTypeArrowHover;
  Observable<bool>& isUsedIspTypeHover = longUsedIspTypeArrowHover;
  Observable<bool>& detectArrowHover = detectUrlArrowHover;

 private:
  void setAllStateModels(std::vector<StateModel> states);
  void setAllCityModels(std::vector<CityModel> cities);
  void setAllIspModels(std::vector<IspModel> isps);
  void setAllPostalModels(std::vector<PostalModel> postals);
  const CountryModel* shownCountry(const std::string& code) const;
  // (country, state) of the chosen state when it holds the city, else ("", "").
  std::pair<std::string, std::string> chosenStateHolding(const std::string& city) const;
  void storeStaticIpType(int index, const std::string& text);
  void chooseStaticIpType(int index, const std::string& text);
  std::shared_ptr<StaticPagesHooks> staticPages() const;
  std::optional<std::string> readAsset(const char* name) const;

  PreferencesStore& preferences_;
  LocalStorage& storage_;
  KeyValueFile& fileStore_;
  StaticPages staticPages_;
  DeviceAddress deviceAddress_;
  std::function<int()> engineApiPort_;
  std::function<int()> firstRangePort_;
  QString assetDirectory_ = QStringLiteral(":/json/");

  std::vector<CountryModel> allCountryModels_;
  std::vector<StateModel> allStateModels_;
  std::vector<CityModel> allCityModels_;
  IspCountries allIspCountries_;
  std::vector<IspModel> allIspModels_;
  PostalCountries allPostalCountries_;
  std::vector<PostalModel> allPostalModels_;
  // Owns the downloads in flight: their replies reach this object, so they go with it.
  QObject downloads_;
};

}  // namespace app
