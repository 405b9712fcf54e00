/*
 * Builds the menus of the table rows and carries out what is chosen in them. The item lists hold
 * callbacks with copies of the row, which lead to a port binding, a favourites request or the
 * display of credentials. A profile submenu works in two steps: the openProfiles callback records
 * port and row, and bindRecordedRow later binds that pair and reports whether the port really
 * carries the row's IP. Requests and bindings go through the home controller, while dialogs and
 * toasts are looked up in the registry when needed.
 */
#include "pages/home/viewModel/MenuViewModel.h"

#include <QString>

#include "CryptoUtils.h"
#include "TranslationMgr.h"
#include "pages/home/controller/HomeAlerts.h"
#include "pages/home/controller/HomePageController.h"
#include "utils/ClipboardUtil.h"
#include "utils/store/Config.h"

namespace app {
namespace {

FingerprintMenuItem menuItemOf(const FingerprintBrowserModel& profile) {
  FingerprintMenuItem item;
  item.profile = profile;
  // Type 1 profiles are numbered by seq, the others by the serial_number text; a missing number
  // leaves the field empty instead of showing 0.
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

MenuItem spacer() {
  MenuItem item;
  item.kind = MenuItem::Kind::spacer;
  return item;
}

MenuItem button(std::string text, std::function<void()> press) {
  MenuItem item;
  item.text = std::move(text);
  item.press = std::move(press);
  return item;
}

// Puts a spacer before and after the items, so an empty list still yields two spacers.
std::vector<MenuItem> framed(std::vector<MenuItem> items) {
  items.insert(items.begin(), spacer());
  items.push_back(spacer());
  return items;
}

// "host:port" into its parts; one part when there is no ":".
std::vector<std::string> splitAtColons(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (true) {
    const std::size_t colon = text.find(':', from);
    parts.push_back(text.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
    if (colon == std::string::npos) return parts;
    from = colon + 1;
  }
}

}  // namespace

MenuViewModel::MenuViewModel(HomePageController& home, Config& config, ObjectRegistry& registry)
    : home_(home), config_(config), registry_(registry) {}

// ---- item lists ----

MenuItem MenuViewModel::portsItem(std::function<void(const PortForwardModel&)> choose,
                                  std::function<void(const PortForwardModel&)> openProfiles, bool staticRow) const {
  MenuItem item;
  item.kind = MenuItem::Kind::ports;
  item.text = "Forward Port To Proxy";
  item.choosePort = std::move(choose);
  item.openProfiles = std::move(openProfiles);
  item.staticRow = staticRow;
  return item;
}

std::vector<MenuItem> MenuViewModel::getItems(const std::optional<FavoriteListModel>& favoriteListModel,
                                              const std::optional<LineModel>& lineModel,
                                              const std::optional<TodayListModel>& todayListModel) {
  // The row the menu stands for: a line wins, then a today row.
  const auto line = lineModel;
  // At most one of the three stays set after these two lines: with a line and a favourite both
  // given, the favourite becomes empty and the menu is built for the line.
  const auto today = line ? std::nullopt : todayListModel;
  const auto favorite = line || today ? std::nullopt : favoriteListModel;
  // The callbacks keep their own copies of the rows, because they run after this call has returned
  // and its reference arguments may be gone.
  auto ports = portsItem(
      [this, line, today, favorite](const PortForwardModel& entry) { extractIspPort(favorite, line, entry.port, today); },
      [this, line, today, favorite](const PortForwardModel& entry) { recordIspMenu(entry, line, today, favorite); },
      false);
  if (line) return framed({ports, button("Forward ALL Port", [this] { forwardAllPort(); })});
  if (today) return framed({ports, button("Add To Favorites List", [this, row = *today] { addToFavorites(row); })});
  // No row at all leaves a menu of two spacers and no commands.
  if (!favorite) return framed({});
  auto remove = button("Unfavorite", [this, row = *favorite] { unfavorite(row); });
  // A favourite that is not online loses the port entry but can still be removed.
  if (favorite->online == "1") return framed({ports, remove});
  return framed({remove});
}

std::vector<MenuItem> MenuViewModel::getStaticItems(int type, const std::optional<LineModel>& lineModel,
                                                    const std::optional<UsedListModel>& usedListModel) {
  // type is captured along with the rows, since the extract functions use it to decide whether a
  // package must be checked first.
  auto ports = portsItem(
      [this, type, lineModel, usedListModel](const PortForwardModel& entry) {
        extractStaticIspPort(lineModel, entry.port, type, usedListModel);
      },
      [this, type, lineModel, usedListModel](const PortForwardModel& entry) {
        recordStaticMenu(entry, type, lineModel, usedListModel);
      },
      true);
  auto direct = button("Direct connection", [this, type, lineModel, usedListModel] {
    extractStaticDirectConnection(lineModel, type, usedListModel);
  });
  direct.directConnection = true;
  return framed({ports, direct});
}

const std::vector<PortForwardModel>& MenuViewModel::portEntries() const { return home_.portForwardList(); }

std::string MenuViewModel::portLabel(const PortForwardModel& entry, const Translate& tr) {
  // A missing bindIP and an empty one both mean free, so port 8080 with an empty bindIP reads
  // "8080" followed by the translated "(free)".
  const bool free = !entry.bindIP || entry.bindIP->empty();
  return entry.port + tr(free ? "(free)" : "(used)");
}

std::vector<FingerprintMenuItem> MenuViewModel::getFingerprintBrowserWidgets(
    const std::vector<FingerprintBrowserModel>& profiles) const {
  std::vector<FingerprintMenuItem> items;
  items.reserve(profiles.size());
  for (const auto& profile : profiles) items.push_back(menuItemOf(profile));
  return items;
}

// ---- the recorded row of a profile submenu ----

void MenuViewModel::recordIspMenu(const PortForwardModel& port, const std::optional<LineModel>& line,
                                  const std::optional<TodayListModel>& today,
                                  const std::optional<FavoriteListModel>& favorite) {
  // Each recorder writes or clears all four row fields, so that a row from a submenu opened
  // earlier cannot be bound by mistake.
  menuKind = kIspRow;
  menuPort = port;
  menuLine = line;
  menuToday = today;
  menuFavorite = favorite;
  menuUsed.reset();
}

void MenuViewModel::recordStaticMenu(const PortForwardModel& port, int staticType, const std::optional<LineModel>& line,
                                     const std::optional<UsedListModel>& used) {
  // The ISP recorder leaves menuStaticType as it was, because bindRecordedRow reads it just for
  // static rows.
  menuKind = kStaticRow;
  menuStaticType = staticType;
  menuPort = port;
  menuLine = line;
  menuUsed = used;
  menuToday.reset();
  menuFavorite.reset();
}

void MenuViewModel::bindRecordedRow(BoolDone done) {
  if (!menuPort) return done(false);
  // Port and IP are copied before the binding starts, because its result may arrive after another
  // submenu has been recorded.
  const std::string port = menuPort->port;
  const std::string ip = recordedIpAndCountry().first;
  // A port that went on relaying another IP (a binding that did not hold, or one that lost
  // the port again meanwhile) is no port for the row's profile.
  auto held = [this, port, ip, done = std::move(done)](bool bound) { done(bound && portCarries(port, ip)); };
  if (menuKind == kStaticRow) return extractStaticIspPort(menuLine, port, menuStaticType, menuUsed, std::move(held));
  extractIspPort(menuFavorite, menuLine, port, menuToday, std::move(held));
}

// Compares the IP the port is bound to now with the row's. An empty ip is refused first, because a
// row without a readable IP and a port with an empty bindIP would otherwise count as equal.
bool MenuViewModel::portCarries(const std::string& port, const std::string& ip) const {
  const auto entry = home_.portForwards().entry(port);
  return !ip.empty() && entry && entry->bindIP && *entry->bindIP == ip;
}

// A recorded line wins in both kinds of row. Line and today rows store their IP enciphered, while
// used and favourite rows store it readable, so just the first two are deciphered. With no row the
// pair is empty, which makes portCarries answer false.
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

// ---- ISP rows ----

void MenuViewModel::extractIspPort(const std::optional<FavoriteListModel>& favorite,
                                   const std::optional<LineModel>& line, const std::string& port,
                                   const std::optional<TodayListModel>& today, BoolDone done) {
  // An empty callback is replaced at once, so the paths below can call done or pass it on without
  // a test.
  if (!done) done = [](bool) {};
  if (line) {
    // Nothing is bound yet: the one-row run binds the line when the user presses Start.
    home_.withIpBalance([this, port, line = *line, done]() mutable {
      // done is passed without a move so that it can still be called when armDetection returns
      // false.
      if (!home_.armDetection({LastIspLineModel(port, line)}, done)) done(false);
    });
    return;
  }
  // A favourite is tested before a today row, so the origin is fromFavoriteList if both are set.
  const SetPortType origin = favorite ? SetPortType::fromFavoriteList
                             : today  ? SetPortType::fromTodayList
                                      : SetPortType::other;
  // The source's line is nullopt because a call with a line has returned above.
  home_.setPortSession(port, origin, BindingSource{std::nullopt, today, favorite}, true, std::move(done));
}

void MenuViewModel::forwardAllPort() { home_.forwardAllPortFromMenu(); }

void MenuViewModel::addToFavorites(const TodayListModel& today) {
  // 1 adds the IP, and unfavorite sends 0 to remove it; today.ip already has the enciphered form
  // that the request takes.
  home_.collectRequest(1, today.ip, [this](const boost::json::value& data) {
    // The service answers -1 without data for an IP it holds as a favourite already.
    if (data.is_null()) return toast(ToastKind::info, "The IP you selected has been favorited");
    toast(ToastKind::success, "IP collection succeeded");
    home_.getCollectListRequest();
  });
}

void MenuViewModel::unfavorite(const FavoriteListModel& favorite) {
  // Favourites hold a readable IP, so it is enciphered for the request, while the dialog below
  // gets the readable one. The closure owns its copy because the dialog may run it after this call
  // has ended.
  auto remove = [this, ip = CryptoUtils::brindleEncrypto(favorite.ip)] {
    home_.collectRequest(0, ip, [this](const boost::json::value&) {
      toast(ToastKind::success, "Unfavorite succeeded");
      home_.getCollectListRequest();
    });
  };
  // With the alert switched off the removal runs at once. Otherwise it is left to the dialog, and
  // without a registered HomeAlerts nothing is removed.
  if (config_.getNoShowUnFavoriteAlert()) return remove();
  if (const auto dialogs = registry_.find<HomeAlerts>()) dialogs->showUnFavoriteAlert(favorite.ip, remove);
}

// ---- static rows ----

bool MenuViewModel::packageLeftFor(const LineModel& line) {
  // The package is found in two steps, first by the line's country and then by a pak_name equal to
  // the chosen validity. A missing list, country or package ends like a balance of 0: the recharge
  // dialog opens and the caller gets false.
  const std::string validity = home_.searchViewModel.longValidityController();
  const auto& countries = home_.longProxyViewModel.staticIpAreaInfo().lists;
  const StaticIpInfoListModel* package = nullptr;
  if (countries) {
    const auto country = std::find_if(countries->begin(), countries->end(),
                                      [&](const StaticIpInfoModel& entry) { return entry.country == line.country; });
    if (country != countries->end()) {
      const auto found = std::find_if(country->pak_list.begin(), country->pak_list.end(),
                                      [&](const StaticIpInfoListModel& p) { return p.pak_name == validity; });
      if (found != country->pak_list.end()) package = &*found;
    }
  }
  if (package && package->balance > 0) return true;
  if (const auto dialogs = registry_.find<HomeAlerts>()) dialogs->showPromptRechargeAlert(home_.payUrl(true));
  return false;
}

void MenuViewModel::extractStaticIspPort(const std::optional<LineModel>& line, const std::string& port, int type,
                                         const std::optional<UsedListModel>& used, BoolDone done) {
  if (!done) done = [](bool) {};
  // A row from the static list needs a line and a package with balance before a port is touched;
  // other types skip the check. The refusal is still reported through done, so a waiting
  // bindRecordedRow gets its answer.
  if (type == HomeLongProxyViewModel::kFromStaticList && (!line || !packageLeftFor(*line))) return done(false);
  HomeLongProxyViewModel::PortSessionOptions options;
  options.isLoading = true;
  options.lineModel = line;
  options.usedListModel = used;
  options.done = std::move(done);
  home_.longProxyViewModel.setPortSession(port, type, std::move(options));
}

void MenuViewModel::extractStaticDirectConnection(const std::optional<LineModel>& line, int type,
                                                  const std::optional<UsedListModel>& used) {
  // A used row carries its own credentials, so they are shown without a request and without a
  // package check.
  if (type != HomeLongProxyViewModel::kFromStaticList) {
    if (used) showCredentials(*used, used->country);
    return;
  }
  // packageLeftFor has opened the recharge dialog itself when it returns false, so no message is
  // added here.
  if (!line || !packageLeftFor(*line)) return;
  // A line without isp_type is requested as type 2.
  const int ispType = static_cast<int>(line->isp_type.value_or(2));
  auto& statics = home_.longProxyViewModel;
  // The answer may come after line is gone, so the callback keeps a copy of its country for the
  // dialog.
  statics.putStaticRequest(ispType, decipheredOrEmpty(line->ip), 1, true,
                           [this, country = line->country](const UsedListModel& taken) {
                             showCredentials(taken, country);
                             auto& statics = home_.longProxyViewModel;
                             // The newly taken IP makes the figures on the page out of date, so
                             // the package information, the balance and the used list are
                             // requested again.
                             statics.getStaticIpInfoRequest(home_.searchViewModel.staticIpTypeIndex, {});
                             statics.getStaticBalanceRequest();
                             statics.getStaticUsedListRequest();
                           });
}

// Choosing the item is the request to copy: the credentials go to the clipboard in the stored
// format at once, and the dialog then shows them with its own Copy for the other formats.
void MenuViewModel::showCredentials(const UsedListModel& used, const std::string& country) {
  toast(ToastKind::success, "Extract Ip Success");
  const std::string forward = decipheredOrEmpty(used.forward);
  const std::string account = decipheredOrEmpty(used.account);
  const std::string password = decipheredOrEmpty(used.password);
  // Copying comes before the split, so a forward text without a colon is still offered to the
  // clipboard although no dialog follows.
  copyCredentials(forward, account, password);
  const auto parts = splitAtColons(forward);
  if (parts.size() < 2) return;
  if (const auto dialogs = registry_.find<HomeAlerts>()) {
    dialogs->showUserPassView({account, password, parts[0], parts[1], country, directConnectionFormat()});
  }
}

void MenuViewModel::copyCredentials(const std::string& forward, const std::string& account,
                                    const std::string& password) const {
  const long long format = config_.getStaticDirectConnectionFormat();
  // A stored value that names no format copies nothing.
  if (format < kFirstFormat || format > kLastFormat) return;
  ClipboardUtil::setData(
      QString::fromStdString(HomeSettingViewModel::directConnectionText(format, forward, account, password)));
}

// The dialog must start on some format, so a value out of range becomes kFirstFormat here, whereas
// copyCredentials gives up on the same value.
int MenuViewModel::directConnectionFormat() const {
  const long long stored = config_.getStaticDirectConnectionFormat();
  // A stored value no format names would make the dialog copy nothing.
  if (stored < kFirstFormat || stored > kLastFormat) return kFirstFormat;
  // The range check has to come before this cast, because a large long long could otherwise be cut
  // down to a number that looks valid.
  return static_cast<int>(stored);
}

void MenuViewModel::toast(ToastKind kind, const std::string& key) {
  // Without a Toaster the message is dropped. Without a TranslationMgr the key itself is shown, so
  // keys have to be readable English.
  const auto toaster = registry_.find<Toaster>();
  if (!toaster) return;
  const auto translations = registry_.find<TranslationMgr>();
  toaster->showToast(kind, QString::fromStdString(translations ? translations->tr(key) : key));
}

}  // namespace app
