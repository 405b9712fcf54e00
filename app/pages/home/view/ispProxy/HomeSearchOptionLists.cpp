// Where the filter model's option lists come from: the cache of the lists last taken into use,
// the bundled assets (brindle text) on a first start, and the configuration's downloads.
#include <QFile>

#include "CryptoUtils.h"
#include "common/JsonText.h"
#include "pages/home/view/ispProxy/HomeSearchViewModel.h"
#include "utils/Logger.h"
#include "utils/store/LocalStorage.h"

#include <boost/json/parse.hpp>

namespace app {
namespace {

template <class T>
using DocumentReader = JsonResult<T> (*)(const boost::json::value&);

void logUnusable(const char* list, const char* source, const std::string& why) {
  Logger::write(QStringLiteral("%1 from %2 not used (%3)").arg(list, source, QString::fromStdString(why)), true);
}

// A document that reads whole and offers something; an empty list would only empty the
// options it replaces.
template <class T>
std::optional<T> usableDocument(const boost::json::value& json, DocumentReader<T> read, const char* list,
                                const char* source) {
  auto document = read(json);
  if (!document) {
    logUnusable(list, source, document.error().describe());
    return std::nullopt;
  }
  if (document->empty()) {
    logUnusable(list, source, "empty");
    return std::nullopt;
  }
  return std::move(*document);
}

// The cached list when it reads; an unreadable cache is passed over, never used in part.
template <class T>
std::optional<T> cachedDocument(const JsonResult<std::optional<T>>& cached, const char* list) {
  if (!cached) {
    logUnusable(list, "the cache", cached.error().describe());
    return std::nullopt;
  }
  if (!*cached || (*cached)->empty()) return std::nullopt;
  return **cached;
}

}  // namespace

std::optional<std::string> HomeSearchViewModel::readAsset(const char* name) const {
  QFile file(assetDirectory_ + QString::fromLatin1(name));
  if (!file.open(QIODevice::ReadOnly)) {
    logUnusable(name, "the assets", "missing");
    return std::nullopt;
  }
  try {
    return CryptoUtils::brindleDecrypto(file.readAll().toStdString());
  } catch (const CryptoUtils::CipherError&) {
    logUnusable(name, "the assets", "does not decipher");
    return std::nullopt;
  }
}

namespace {

// The asset's plain text, cached once it reads as a usable document.
template <class T>
std::optional<T> assetDocument(const std::optional<std::string>& text, DocumentReader<T> read, const char* name,
                               const std::function<void(const std::string&)>& cache) {
  if (!text) return std::nullopt;
  boost::system::error_code error;
  const auto json = boost::json::parse(*text, error);
  if (error) {
    logUnusable(name, "the assets", "not JSON");
    return std::nullopt;
  }
  auto document = usableDocument(json, read, name, "the assets");
  if (document) cache(*text);
  return document;
}

// A downloaded list replaces the cache and the options only once it has read whole; a text
// body (a list served without a JSON type) or another shape changes nothing.
template <class T>
HomeSearchViewModel::DocumentHandler downloadHandler(DocumentReader<T> read, const char* list,
                                                     std::function<void(const std::string&)> cache,
                                                     std::function<void(T)> use) {
  return [read, list, cache = std::move(cache), use = std::move(use)](const ReplyData& body) {
    const auto* json = std::get_if<boost::json::value>(&body);
    if (!json) return logUnusable(list, "the download", "not a JSON reply");
    auto document = usableDocument(*json, read, list, "the download");
    if (!document) return;
    cache(toJsonText(*json));
    use(std::move(*document));
  };
}

}  // namespace

std::optional<std::vector<CountryModel>> HomeSearchViewModel::getLocalAreaJsonFile() {
  return assetDocument<std::vector<CountryModel>>(readAsset("areaList.json"), readAreaList, "areaList.json",
                                                  [this](const std::string& text) { storage_.setAreaJson(text); });
}

std::optional<IspCountries> HomeSearchViewModel::getLocalIspJsonFile() {
  return assetDocument<IspCountries>(readAsset("ispList.json"), readIspList, "ispList.json",
                                     [this](const std::string& text) { storage_.setIspJson(text); });
}

std::optional<PostalCountries> HomeSearchViewModel::getLocalPostalJsonFile() {
  return assetDocument<PostalCountries>(readAsset("postalList.json"), readPostalList, "postalList.json",
                                        [this](const std::string& text) { storage_.setPostalJson(text); });
}

// The three lists load on their own: a bad cache or asset of one leaves the others alone.
void HomeSearchViewModel::getLocalJsonFile() {
  auto area = cachedDocument(storage_.getAreaJsonList(), "area_json");
  if (!area) area = getLocalAreaJsonFile();
  if (area) setAllCountryModels(std::move(*area));

  auto isps = cachedDocument(storage_.getIspJsonMap(), "isp_json");
  if (!isps) isps = getLocalIspJsonFile();
  if (isps) setAllIspCountries(std::move(*isps));

  auto postals = cachedDocument(storage_.getPostalJsonMap(), "postal_json");
  if (!postals) postals = getLocalPostalJsonFile();
  if (postals) setAllPostalCountries(std::move(*postals));
}

void HomeSearchViewModel::getJsonFileFrom(const ConfigModel& config) {
  if (config.area_json) {
    jsonFileRequest(*config.area_json,
                    downloadHandler<std::vector<CountryModel>>(
                        readAreaList, "area_json", [this](const std::string& text) { storage_.setAreaJson(text); },
                        [this](std::vector<CountryModel> list) { setAllCountryModels(std::move(list)); }));
  }
  if (config.isp_json) {
    jsonFileRequest(*config.isp_json,
                    downloadHandler<IspCountries>(
                        readIspList, "isp_json", [this](const std::string& text) { storage_.setIspJson(text); },
                        [this](IspCountries lists) { setAllIspCountries(std::move(lists)); }));
  }
  if (config.postal_json) {
    jsonFileRequest(*config.postal_json,
                    downloadHandler<PostalCountries>(
                        readPostalList, "postal_json", [this](const std::string& text) { storage_.setPostalJson(text); },
                        [this](PostalCountries lists) { setAllPostalCountries(std::move(lists)); }));
  }
}

void HomeSearchViewModel::jsonFileRequest(const std::string& address, DocumentHandler handler) {
  HttpRequest::request(
      Method::GET, "", std::nullopt, address,
      [](int code, const std::string& message) {
        // A failed download changes nothing; the lists in use stay.
        Logger::write(QStringLiteral("option list download failed (%1 %2)").arg(code).arg(QString::fromStdString(message)),
                      true);
      },
      [handler = std::move(handler)](const ReplyData& body) {
        if (handler) handler(body);
      },
      RequestOptions{.owner = &downloads_});
}

}  // namespace app
