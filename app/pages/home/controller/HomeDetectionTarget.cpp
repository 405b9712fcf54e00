// The home controller's detection target: the host and protocol texts that every binding of a
// line sends to the engine, the saved hosts and the pick lists of the detection dialogs.
#include <boost/json/array.hpp>

#include "common/KeyValueFile.h"
#include "pages/home/controller/DetectHost.h"
#include "pages/home/controller/HomePageController.h"
#include "utils/Logger.h"
#include "utils/store/FileStoreKeys.h"

namespace app {
// A type that has no name is neither logged nor selected, so the name lookup is also the range
// check. Choosing the current mode again is still logged.
void HomePageController::chooseDetectionMode(int type) {
  const char* name = detectionModeName(type);
  if (!name) return;
  logOperate("DetectionMode", std::string(name));
  selectExtractType(type);
}

// The positions in this list are the row numbers selectDetectUrl expects. With one saved host, row
// 0 is the history heading, 1 the saved host, 2 the heading that starts the recommended rows, and
// 3 and 4 the recommended hosts.
std::vector<DetectURLModel> HomePageController::detectHostPickList() const {
  DetectURLModel header;
  header.type = 1;
  header.url = "Search history";
  std::vector<DetectURLModel> rows{header};
  rows.insert(rows.end(), detectUrlList().begin(), detectUrlList().end());
  rows.insert(rows.end(), recommendUrlList.begin(), recommendUrlList.end());
  return rows;
}

std::vector<DetectURLModel> HomePageController::detectSettingsHostPickList() const {
  std::vector<DetectURLModel> rows = detectUrlList();
  rows.insert(rows.end(), recommendUrlList.begin(), recommendUrlList.end());
  return rows;
}

void HomePageController::selectDetectUrl(std::size_t row) {
  const auto rows = detectHostPickList();
  // A nonzero type marks a heading; choosing one leaves the field and both dialogs as they are.
  if (row >= rows.size() || rows[row].type != 0) return;
  chooseDetectUrl(rows[row].url);
  searchViewModel.showDetectUrlSearch.set(false);
  searchViewModel.showDetectHttpSearch.set(false);
}

void HomePageController::chooseDetectUrl(const std::string& host) {
  fileStore_.setValue(filekeys::kDetectUrl, host.c_str());
  saveFileStore("detection host");
  detectUrlController.set(host);
  selectedDetectUrl.set(host);
}

void HomePageController::selectDetectHttp(std::size_t row) {
  if (!chooseDetectHttp(row)) return;
  searchViewModel.showDetectUrlSearch.set(false);
  searchViewModel.showDetectHttpSearch.set(false);
}

bool HomePageController::chooseDetectHttp(std::size_t row) {
  if (row >= detectHttpList.size()) return false;
  const std::string& protocol = detectHttpList[row];
  fileStore_.setValue(filekeys::kDetectHttp, protocol.c_str());
  saveFileStore("detection protocol");
  detectHttpController.set(protocol);
  return true;
}

// True means the host is in the saved list afterwards, whether it was added now or earlier; false
// means the text was empty or refused.
bool HomePageController::addDetectUrl() {
  const std::string host = detectUrlController();
  if (host.empty()) return false;
  if (!isDetectHost(host)) {
    toastInfo("The domain name you entered is not in the correct format, please try again!");
    return false;
  }
  const auto& saved = detectUrlList();
  if (std::any_of(saved.begin(), saved.end(), [&](const DetectURLModel& entry) { return entry.url == host; })) {
    return true;
  }
  detectUrlList.update([&](std::vector<DetectURLModel>& list) { list.push_back(detectHostEntry(host, 1)); });
  // Set before storeDetectUrls so that its single save covers both the chosen host and the list.
  fileStore_.setValue(filekeys::kDetectUrl, host.c_str());
  storeDetectUrls();
  selectedDetectUrl.set(host);
  return true;
}

void HomePageController::deleteDetectUrl(std::size_t index) {
  if (index >= detectUrlList().size()) return;
  // The erase needs the range check above, since an iterator past the last row would be undefined
  // behaviour.
  detectUrlList.update([&](std::vector<DetectURLModel>& list) { list.erase(list.begin() + static_cast<long>(index)); });
  storeDetectUrls();
}

void HomePageController::storeDetectUrls() {
  boost::json::array urls;
  // Only the host text is kept; type and the deletable mark are not stored.
  for (const auto& entry : detectUrlList()) urls.emplace_back(entry.url.c_str());
  fileStore_.setValue(filekeys::kDetectUrls, std::move(urls));
  saveFileStore("saved detection hosts");
}

// Takes the first usable host of field, stored choice and default, without altering the field or
// the store. With "typed.test/&domain=x" in the field and "stored.test" stored, the binding gets
// "stored.test"; if the stored text is "bad host", it gets kFirstDefaultHost.
DetectionSettings HomePageController::detectionForBinding() const {
  std::string host = detectUrlController();
  if (!isDetectHost(host)) {
    const auto stored = fileStore_.text(filekeys::kDetectUrl);
    host = stored && isDetectHost(*stored) ? *stored : std::string(kFirstDefaultHost);
  }
  return {extractType(), detectHttpController(), host};
}

// A failed save is only logged, so callers carry on with the new values in memory.
void HomePageController::saveFileStore(const char* what) {
  if (const auto error = fileStore_.save()) {
    Logger::write(QStringLiteral("%1 not stored (%2)").arg(QString::fromLatin1(what), *error), true);
  }
}

}  // namespace app
