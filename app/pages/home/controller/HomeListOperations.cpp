// The ISP pages' three tables on the home controller: the proxy lines in batches for the
// location filter, the IPs taken today and the favourites, with their searches, the today
// list's delete dialogs and the favourites' add, remove and remark requests.
#include <QRandomGenerator>

#include <algorithm>
#include <utility>

#include "CryptoUtils.h"
#include "TranslationMgr.h"
#include "http/RequestRepository.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/controller/UnixTime.h"
#include "utils/Logger.h"
#include "utils/store/AppStores.h"
#include "utils/PlainText.h"

namespace app {
namespace {

// The shown ping is not measured: a fresh draw from 30 to 98 at every load, from the
// system's secure generator.
template <class Row>
void drawPings(std::vector<Row>& rows) {
  for (auto& row : rows) row.ping = std::to_string(QRandomGenerator::system()->bounded(30, 99));
}

// The type filters' values by index: 0 every row, 1 "api", 2 "isp".
std::string wantedType(int index) {
  if (index == 1) return "api";
  if (index == 2) return "isp";
  return "";
}

bool ofType(const std::optional<std::string>& cate, const std::string& wanted) {
  return wanted.empty() || caseFolded(cate.value_or("")) == wanted;
}

// The rows of full that match the keyword and the type, in full's order.
template <class Row, class Matches>
std::vector<Row> searched(const std::vector<Row>& full, const std::string& keyword, int typeIndex, Matches matches) {
  const std::string k = caseFolded(keyword);
  const std::string t = wantedType(typeIndex);
  if (k.empty() && typeIndex == 0) return full;
  std::vector<Row> kept;
  std::copy_if(full.begin(), full.end(), std::back_inserter(kept),
               [&](const Row& row) { return (k.empty() || matches(row, k)) && ofType(row.cate, t); });
  return kept;
}

template <class Keep>
HomePageController::IpSelection deciphered(const std::vector<TodayListModel>& rows, Keep keep) {
  std::vector<std::string> ips;
  for (const auto& row : rows) {
    if (keep(row)) ips.push_back(decipheredOrEmpty(row.ip));
  }
  return {joined(ips, ","), ips};
}

}  // namespace

std::string HomePageController::brindleUserName() const {
  const std::string name = userName();
  return name.empty() ? "" : CryptoUtils::brindleEncrypto(name);
}

// ---- the proxy list ----

bool HomePageController::searchIsEmpty() const {
  const auto& s = searchViewModel;
  return s.countryController().empty() && s.stateController().empty() && s.cityController().empty() &&
         s.ispController().empty() && s.zipController().empty() && s.startIpController().empty() &&
         s.endIpController().empty();
}

namespace {

LineListQuery lineQuery(const HomeSearchViewModel& filter, const std::string& user, const std::string& pwd, int num) {
  LineListQuery query;
  query.user = user;
  query.pwd = pwd;
  query.country = filter.countryController();
  query.state = filter.stateController();
  query.city = filter.cityController();
  query.isp = filter.ispController();
  query.postal = filter.zipController();
  query.startIp = filter.startIpController();
  query.endIp = filter.endIpController();
  query.num = num;
  return query;
}

}  // namespace

void HomePageController::getLineListRequest(bool isExtract, int num, LinesGiven successBlock,
                                            std::function<void(const std::optional<LineRows>&)> done) {
  if (!request) return;
  lineListNoMore.set(false);
  // Signed out the lines are still asked for, without credentials.
  const bool signedIn = stores_.config().getIsLogin();
  const auto stored = signedIn ? stores_.config().getLoginModel() : std::nullopt;
  const LineListQuery query = lineQuery(searchViewModel, signedIn ? brindleUserName() : "",
                                        stored && stored->info ? stored->info->pwd : "", num);
  const auto id = isExtract ? lineListRequestId_ : ++lineListRequestId_;
  if (!isExtract) {
    shownLinesFilter_ = lineFilterTexts();
    lineListArrived_ = false;
    // A next batch on its way belongs to the list this one replaces.
    finishLoadMore({});
  }
  request->getLineListRequest(
      query,
      [this, id, isExtract, successBlock](const LineRows& batch) {
        // An older request that answers late must not replace a newer list.
        if (isExtract || id != lineListRequestId_) return;
        lineListArrived_ = true;
        LineRows rows = batch;
        drawPings(rows);
        lineListNoMore.set(rows.size() < static_cast<std::size_t>(kLineBatch));
        lineList.set(rows);
        proxyListSortViewModel.clearSort();
        if (successBlock) successBlock(rows);
      },
      true,
      [done](const JsonResult<LineRows>& result) {
        if (!done) return;
        if (!result) return done(std::nullopt);
        done(*result);
      });
}

HomePageController::LineFilterTexts HomePageController::lineFilterTexts() const {
  const auto& f = searchViewModel;
  return {f.countryController(), f.stateController(), f.cityController(), f.ispController(),
          f.zipController(),     f.startIpController(), f.endIpController()};
}

void HomePageController::reloadLineListIfFilterChanged() {
  // The filter model is shared with the API pages: a choice made there must not leave the
  // proxy list under fields that contradict its rows.
  if (lineFilterTexts() != shownLinesFilter_) getLineListRequest();
}

void HomePageController::loadMoreLineListRequest(LinesGiven callback) {
  if (!request) return;
  // A newer next batch replaces the one on its way.
  finishLoadMore({});
  // A next batch continues the list that a first batch brought; while that is still on its
  // way there is nothing to continue, and its rows are what the user will see.
  if (!lineListArrived_) {
    if (callback) callback({});
    return;
  }
  lineListNoMore.set(false);
  const bool signedIn = stores_.config().getIsLogin();
  const auto stored = signedIn ? stores_.config().getLoginModel() : std::nullopt;
  const LineListQuery query = lineQuery(searchViewModel, signedIn ? brindleUserName() : "",
                                        stored && stored->info ? stored->info->pwd : "", kLineBatch);
  const auto generation = lineListRequestId_;
  const auto id = ++loadMoreRequestId_;
  loadMoreDone_ = std::move(callback);
  const auto current = [this, generation, id] { return generation == lineListRequestId_ && id == loadMoreRequestId_; };
  request->getLineListRequest(
      query,
      [this, current](const LineRows& batch) {
        // A reload since, or a newer next batch, makes these rows stale; whoever made them
        // stale has already told the caller.
        if (!current()) return;
        LineRows rows = batch;
        drawPings(rows);
        if (rows.size() < static_cast<std::size_t>(kLineBatch)) lineListNoMore.set(true);
        lineList.update([&](LineRows& shown) { shown.insert(shown.end(), rows.begin(), rows.end()); });
        finishLoadMore(rows);
      },
      false,
      [this, current](const JsonResult<LineRows>& result) {
        // A failure (also one that the other host now retries) leaves the list as it was.
        if (!result && current()) finishLoadMore({});
      });
}

void HomePageController::finishLoadMore(const LineRows& rows) {
  if (auto done = std::exchange(loadMoreDone_, {})) done(rows);
}

// ---- the today list ----

void HomePageController::removeMoreThan24(std::vector<TodayListModel>& rows) const {
  const auto now = clock_();
  std::erase_if(rows, [now](const TodayListModel& row) {
    const auto bound = parseSeconds(row.bind_time);
    return bound && now - *bound > kTodayKeepSeconds;
  });
}

void HomePageController::getTodayListRequest(std::function<void(const std::vector<TodayListModel>&)> success) {
  if (!request || !signedInOrLogin()) return;
  const auto id = ++todayListRequestId_;
  request->getTodayListRequest(brindleUserName(), [](int, const std::string&) {},
                               [this, id, success](const std::vector<TodayListModel>& received) {
                                 if (id != todayListRequestId_) return;
                                 std::vector<TodayListModel> rows = received;
                                 drawPings(rows);
                                 const auto now = clock_();
                                 for (auto& row : rows) {
                                   const auto bound = parseSeconds(row.bind_time);
                                   row.usable = row.online == "1" && bound && now - *bound < kUsableSeconds;
                                 }
                                 // The store keeps every row; the day-old ones leave the shown lists only.
                                 stores_.localStorage().updateTodayList(rows);
                                 removeMoreThan24(rows);
                                 // Two copies: sorting the shown rows leaves the search source alone.
                                 todayList.set(rows);
                                 allTodayList = rows;
                                 todayListIsAll_ = false;
                                 // Every row shows again, of each type: so does the type field.
                                 searchViewModel.todayTypeIndex = 0;
                                 searchViewModel.todayTypeText.set(translated("All"));
                                 updateTodayListIsCheckAll();
                                 if (!isDetecting()) updatePortForwardListBindIp(rows);
                                 portForwards_.trim();
                                 todayListSortViewModel.clearSort();
                                 if (success) success(rows);
                               });
}

void HomePageController::updateTodayListIsCheckAll() {
  const auto& rows = todayList();
  isTodayListCheckAll.set(!rows.empty() &&
                          std::all_of(rows.begin(), rows.end(), [](const TodayListModel& row) { return row.isChecked; }));
}

void HomePageController::setTodayListIsCheckAll() {
  const bool all = !isTodayListCheckAll();
  isTodayListCheckAll.set(all);
  todayList.update([all](std::vector<TodayListModel>& rows) {
    for (auto& row : rows) row.isChecked = all;
  });
}

void HomePageController::searchTodayList() {
  todayListIsAll_ = todayListSearchController().empty() && searchViewModel.todayTypeIndex == 0;
  // The box offers the country code, which a row carries beside its country.
  todayList.set(searched(allTodayList, todayListSearchController(), searchViewModel.todayTypeIndex,
                         [](const TodayListModel& row, const std::string& k) {
                           return holdsFolded(decipheredOrEmpty(row.ip), k) || holdsFolded(row.country, k) ||
                                  holdsFolded(row.code, k);
                         }));
}

HomePageController::IpSelection HomePageController::getTodayListDisableIps() const {
  return deciphered(todayList(), [](const TodayListModel& row) { return !row.usable.value_or(false); });
}

HomePageController::IpSelection HomePageController::getTodayListSelectedIps() const {
  return deciphered(todayList(), [](const TodayListModel& row) { return row.isChecked; });
}

void HomePageController::showDeleteTodayListAlert(const std::string& ips, const std::vector<std::string>& ipList) {
  const auto dialogs = registry().find<TodayListDialogs>();
  if (!dialogs) {
    Logger::write(QStringLiteral("no dialog for deleting today's IPs"), true);
    return;
  }
  const std::size_t count = ipList.size();
  // Chinese parts a list with its enumeration comma; the other languages read ", ".
  const auto translations = registry().find<TranslationMgr>();
  const bool chinese = translations && translations->currentLocale().value_or("").starts_with("zh");
  DeleteTodayListConfirmation confirmation{
      translated("Tips"), translated("Are you sure you want to delete the proxy IP:"), joined(ipList, chinese ? "、" : ", "),
      translated("total") + " " + std::to_string(count) + " " + (count < 2 ? translated("IP") : translated("IPs?")),
      translated("OK")};
  dialogs->showDeleteTodayListAlert(confirmation, [this, ips] { deleteTodayListIpsRequest(ips); });
}

void HomePageController::showDeleteTodayListEmptyAlert(const std::string& messageKey) {
  if (const auto dialogs = registry().find<TodayListDialogs>()) {
    dialogs->showDeleteTodayListEmptyAlert(translated("Tips"), translated(messageKey));
  }
}

void HomePageController::deleteTodayListIpsRequest(const std::string& ips) {
  if (!request || !signedInOrLogin()) return;
  request->deleteTodayListIpsRequest(brindleUserName(), ips, [this](const boost::json::value&) { getTodayListRequest(); });
}

// ---- the favourites ----

void HomePageController::getCollectListRequest(std::function<void(const std::vector<FavoriteListModel>&)> successBlock) {
  if (!request || !signedInOrLogin()) return;
  const auto id = ++favoriteListRequestId_;
  request->getCollectListRequest(brindleUserName(), [this, id, successBlock](const std::vector<FavoriteListModel>& received) {
    if (id != favoriteListRequestId_) return;
    std::vector<FavoriteListModel> rows = received;
    drawPings(rows);
    // One list: sorting the shown favourites sorts the search source with them.
    favoriteList.set(rows);
    allFavoriteList = rows;
    favoriteListIsAll_ = true;
    // Every favourite shows again, of each type: so does the type field.
    searchViewModel.favoriteTypeIndex = 0;
    searchViewModel.favoriteTypeText.set(translated("All"));
    favoriteListSortViewModel.clearSort();
    if (successBlock) successBlock(rows);
  });
}

void HomePageController::collectRequest(int collect, const std::string& ip,
                                        std::function<void(const boost::json::value&)> callback) {
  if (!request || !signedInOrLogin()) return;
  request->collectRequest(brindleUserName(), collect, ip, std::move(callback));
}

void HomePageController::addCollectRemarkRequest(const std::string& ip, const std::string& remark,
                                                 std::function<void()> callback, std::function<void()> failure) {
  if (!request || !signedInOrLogin()) return;
  request->addCollectRemarkRequest(
      brindleUserName(), CryptoUtils::brindleEncrypto(ip), remark,
      [callback](const boost::json::value&) {
        if (callback) callback();
      },
      [failure](int, const std::string&) {
        if (failure) failure();
      });
}

std::vector<TodayListModel>* HomePageController::unfilteredTodayListIfShown() {
  return todayListIsAll_ ? &allTodayList : nullptr;
}

std::vector<FavoriteListModel>* HomePageController::unfilteredFavoriteListIfShown() {
  return favoriteListIsAll_ ? &allFavoriteList : nullptr;
}

void HomePageController::searchFavoriteList() {
  favoriteListIsAll_ = favoriteListSearchController().empty() && searchViewModel.favoriteTypeIndex == 0;
  favoriteList.set(searched(allFavoriteList, favoriteListSearchController(), searchViewModel.favoriteTypeIndex,
                            [](const FavoriteListModel& row, const std::string& k) {
                              return holdsFolded(row.ip, k) || holdsFolded(row.country, k) || holdsFolded(row.remark, k);
                            }));
}

}  // namespace app
