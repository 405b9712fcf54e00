#pragma once
// The keys of the file-backed store (common/KeyValueFile, opened by start-up). The home
// controller's start-up applies their defaults; the types are:
//   "detect_URLs" list of texts, "detect_URL" text, "detect_HTTP" text, "open_detect_URLs" bool,
//   "static_ip_type" text, "static_ip_type_index" integer 1 to 3, "extract_type" integer 0 or 1.
namespace app::filekeys {

inline constexpr char kDetectUrls[] = "detect_URLs";
inline constexpr char kDetectUrl[] = "detect_URL";
inline constexpr char kDetectHttp[] = "detect_HTTP";
inline constexpr char kOpenDetectUrls[] = "open_detect_URLs";
inline constexpr char kStaticIpType[] = "static_ip_type";
inline constexpr char kStaticIpTypeIndex[] = "static_ip_type_index";
inline constexpr char kExtractType[] = "extract_type";

}  // namespace app::filekeys
