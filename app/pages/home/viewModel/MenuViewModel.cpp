#include "pages/home/viewModel/MenuViewModel.h"

namespace app {
namespace {

FingerprintMenuItem menuItemOf(const FingerprintBrowserModel& profile) {
  FingerprintMenuItem item;
  item.profile = profile;
  if (profile.type == 1) {
    item.icon = "images/fingerprintBrowser/bit_icon.png";
    item.number = profile.seq ? std::to_string(*profile.seq) : std::string();
  } else {
    item.icon = "images/fingerprintBrowser/ads_icon.png";
    item.number = profile.serial_number.value_or("");
  }
  item.remark = profile.remark.value_or("");
  return item;
}

}  // namespace

std::vector<FingerprintMenuItem> MenuViewModel::getFingerprintBrowserWidgets(
    const std::vector<FingerprintBrowserModel>& profiles) const {
  std::vector<FingerprintMenuItem> items;
  items.reserve(profiles.size());
  for (const auto& profile : profiles) items.push_back(menuItemOf(profile));
  return items;
}

void MenuViewModel::recordIspMenu(const PortForwardModel& port, const std::optional<LineModel>& line,
                                  const std::optional<TodayListModel>& today,
                                  const std::optional<FavoriteListModel>& favorite) {
  menuKind = kIspRow;
  menuPort = port;
  menuLine = line;
  menuToday = today;
  menuFavorite = favorite;
  menuUsed.reset();
}

void MenuViewModel::recordStaticMenu(const PortForwardModel& port, int staticType, const std::optional<LineModel>& line,
                                     const std::optional<UsedListModel>& used) {
  menuKind = kStaticRow;
  menuStaticType = staticType;
  menuPort = port;
  menuLine = line;
  menuUsed = used;
  menuToday.reset();
  menuFavorite.reset();
}

void MenuViewModel::extractIspPort(const std::optional<FavoriteListModel>& favorite,
                                   const std::optional<LineModel>& line, const std::string& port,
                                   const std::optional<TodayListModel>& today, BoolDone done) {
  if (!done) done = [](bool) {};
  if (line) {
    if (!roads.bindProxyLine) return done(false);
    return roads.bindProxyLine(port, *line, std::move(done));
  }
  if (!roads.bindListIp) return done(false);
  const SetPortType origin = favorite ? SetPortType::fromFavoriteList
                             : today  ? SetPortType::fromTodayList
                                      : SetPortType::other;
  roads.bindListIp(port, origin, BindingSource{std::nullopt, today, favorite}, std::move(done));
}

void MenuViewModel::extractStaticIspPort(const std::optional<LineModel>& line, const std::string& port, int type,
                                         const std::optional<UsedListModel>& used, BoolDone done) {
  if (!done) done = [](bool) {};
  if (!roads.bindStatic) return done(false);
  roads.bindStatic(line, port, type, used, std::move(done));
}

void MenuViewModel::bindRecordedRow(BoolDone done) {
  if (!menuPort) return done(false);
  if (menuKind == kStaticRow) return extractStaticIspPort(menuLine, menuPort->port, menuStaticType, menuUsed, std::move(done));
  extractIspPort(menuFavorite, menuLine, menuPort->port, menuToday, std::move(done));
}

std::pair<std::string, std::string> MenuViewModel::recordedIpAndCountry() const {
  if (menuLine) return {decipheredOrEmpty(menuLine->ip), menuLine->country};
  if (menuKind == kStaticRow) {
    if (menuUsed) return {menuUsed->ip, menuUsed->country};
    return {};
  }
  if (menuToday) return {decipheredOrEmpty(menuToday->ip), menuToday->country};
  if (menuFavorite) return {menuFavorite->ip, menuFavorite->country};
  return {};
}

}  // namespace app
