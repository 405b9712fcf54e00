#pragma once
// The right-click menus of the proxy, today-list, favourite and static rows: their item lists,
// the port submenu with its "(free)"/"(used)" entries, and what every item does. It also keeps
// whether the port entries open a submenu of fingerprint-browser profiles, the profile rows of
// that submenu, and the row and port whose profile submenu was opened last (the binding a
// chosen profile waits for).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/ObjectRegistry.h"
#include "common/Observable.h"
#include "common/Toaster.h"
#include "pages/home/controller/PortBindingForm.h"
#include "pages/home/model/FavoriteListModel.h"
#include "pages/home/model/FingerprintBrowserModel.h"
#include "pages/home/model/LineModel.h"
#include "pages/home/model/PortForwardModel.h"
#include "pages/home/model/TodayListModel.h"
#include "pages/home/model/UsedListModel.h"

namespace app {

class Config;
class HomePageController;

// One profile row of a port's profile submenu.
struct FingerprintMenuItem {
  FingerprintBrowserModel profile;
  std::string icon;    // the browser's icon resource
  std::string number;  // BitBrowser's "seq" as decimal text, AdsPower's "serial_number"
  std::string remark;
};

// One entry of a row menu, as the menu widget draws it.
struct MenuItem {
  enum class Kind { spacer, button, ports };
  Kind kind = Kind::button;
  std::string text;  // translation key; empty for a spacer
  // "Direct connection": a "new" badge and a help icon after the text.
  bool directConnection = false;
  // button: the item's action.
  std::function<void()> press;
  // ports: the row bound to the chosen port, and the row recorded when a port's profile
  // submenu opens.
  std::function<void(const PortForwardModel&)> choosePort;
  std::function<void(const PortForwardModel&)> openProfiles;
  bool staticRow = false;  // the static submenu's size and spacers
};

class MenuViewModel {
 public:
  // bound: the port now carries the row's IP. A binding that is refused, blocked or left
  // unfinished gives false or never answers.
  using BoolDone = std::function<void(bool bound)>;
  using Translate = std::function<std::string(std::string_view key)>;

  static constexpr int kIspRow = 1;
  static constexpr int kStaticRow = 2;
  static constexpr int kSpacerHeight = 6;
  static constexpr int kItemWidth = 200;
  static constexpr int kItemHeight = 32;
  static constexpr int kPortEntryWidth = 160;
  static constexpr int kPortEntryHeight = 32;
  static constexpr int kPortMenuMaxHeight = 240;
  static constexpr int kProfileMenuMaxHeight = 164;
  static constexpr int kProfileRowWidth = 156;
  static constexpr int kProfileRowHeight = 30;
  static constexpr int kProfileSpacerHeight = 5;

  // The direct-connection copy formats 1 to 3 (HomeSettingViewModel::directConnectionText).
  static constexpr int kFirstFormat = 1;
  static constexpr int kLastFormat = 3;

  MenuViewModel(HomePageController& home, Config& config, ObjectRegistry& registry);

  // Item lists. Exactly one row is given; when several are, a line wins, then a today row.
  std::vector<MenuItem> getItems(const std::optional<FavoriteListModel>& favoriteListModel,
                                 const std::optional<LineModel>& lineModel,
                                 const std::optional<TodayListModel>& todayListModel);
  // type 1 a static-list line, 2 a used static IP.
  std::vector<MenuItem> getStaticItems(int type, const std::optional<LineModel>& lineModel,
                                       const std::optional<UsedListModel>& usedListModel);
  // The port submenu's entries: the port-forward list as it stands.
  const std::vector<PortForwardModel>& portEntries() const;
  // The port text followed at once by "(free)" or "(used)" in the current language.
  static std::string portLabel(const PortForwardModel& entry, const Translate& tr);

  std::vector<FingerprintMenuItem> getFingerprintBrowserWidgets(const std::vector<FingerprintBrowserModel>& profiles) const;

  // A port's profile submenu opened under an ISP row or a static row.
  void recordIspMenu(const PortForwardModel& port, const std::optional<LineModel>& line,
                     const std::optional<TodayListModel>& today, const std::optional<FavoriteListModel>& favorite);
  void recordStaticMenu(const PortForwardModel& port, int staticType, const std::optional<LineModel>& line,
                        const std::optional<UsedListModel>& used);

  // A proxy line: the balance, then its one-row detection run (done once the run passed or
  // failed). A today-list IP or a favourite: straight through the engine with the overlay.
  void extractIspPort(const std::optional<FavoriteListModel>& favorite, const std::optional<LineModel>& line,
                      const std::string& port, const std::optional<TodayListModel>& today, BoolDone done = {});
  // A static-list line needs a package with IPs left; the binding runs with the overlay.
  void extractStaticIspPort(const std::optional<LineModel>& line, const std::string& port, int type,
                            const std::optional<UsedListModel>& used, BoolDone done = {});
  // The static IP's credentials shown, with the stored copy format, when the forward address
  // names a host and a port; they are copied only from the dialog.
  void extractStaticDirectConnection(const std::optional<LineModel>& line, int type,
                                     const std::optional<UsedListModel>& used);
  void forwardAllPort();
  void addToFavorites(const TodayListModel& today);
  // Asks first unless the user chose not to be asked again.
  void unfavorite(const FavoriteListModel& favorite);

  // The recorded row bound to the recorded port; true only when the port then carries the
  // row's own IP.
  void bindRecordedRow(BoolDone done);
  // The recorded row's plain IP and country, for the usage log; empty texts without a row.
  std::pair<std::string, std::string> recordedIpAndCountry() const;
  std::string recordedPort() const { return menuPort ? menuPort->port : std::string(); }

  // The stored format for the credentials dialog, any value outside 1-3 read as 1.
  int directConnectionFormat() const;

  // Fields, in the order the menus know them.
  Observable<bool> showFingerprintMenu{false};
  Observable<std::vector<FingerprintMenuItem>> fingerprintMenuItems;
  int menuKind = kIspRow;
  int menuStaticType = 1;
  std::optional<PortForwardModel> menuPort;
  std::optional<LineModel> menuLine;
  std::optional<TodayListModel> menuToday;
  std::optional<FavoriteListModel> menuFavorite;
  std::optional<UsedListModel> menuUsed;

 private:
  MenuItem portsItem(std::function<void(const PortForwardModel&)> choose,
                     std::function<void(const PortForwardModel&)> openProfiles, bool staticRow) const;
  // The package of the static-list line's country named by the validity filter has IPs
  // left; otherwise the static recharge prompt and false.
  bool packageLeftFor(const LineModel& line);
  void showCredentials(const UsedListModel& used, const std::string& country);
  void copyCredentials(const std::string& forward, const std::string& account, const std::string& password) const;
  bool portCarries(const std::string& port, const std::string& ip) const;
  void toast(ToastKind kind, const std::string& key);

  HomePageController& home_;
  Config& config_;
  ObjectRegistry& registry_;
};

}  // namespace app
