#pragma once
// The row context menus' state: whether the port entries of the "Forward Port To Proxy"
// submenus open a submenu of fingerprint-browser profiles, the profile rows of that submenu,
// and the row and port whose profile submenu was opened last (the binding a chosen profile
// waits for).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/Observable.h"
#include "pages/home/controller/PortBindingForm.h"
#include "pages/home/model/FavoriteListModel.h"
#include "pages/home/model/FingerprintBrowserModel.h"
#include "pages/home/model/LineModel.h"
#include "pages/home/model/PortForwardModel.h"
#include "pages/home/model/TodayListModel.h"
#include "pages/home/model/UsedListModel.h"

namespace app {

// One profile row of a port's profile submenu.
struct FingerprintMenuItem {
  FingerprintBrowserModel profile;
  std::string icon;    // the browser's icon resource
  std::string number;  // BitBrowser's "seq" as decimal text, AdsPower's "serial_number"
  std::string remark;
};

class MenuViewModel {
 public:
  // bound: the port now carries the row's IP. A binding that is refused, blocked or left
  // unfinished gives false or never answers.
  using BoolDone = std::function<void(bool bound)>;

  static constexpr int kIspRow = 1;
  static constexpr int kStaticRow = 2;

  // How a row reaches its port. Until a road is there, bindings on it are blocked.
  struct BindingRoads {
    // A today-list IP or a favourite, straight through the engine.
    std::function<void(const std::string& port, SetPortType origin, const BindingSource& source, BoolDone)> bindListIp;
    // A proxy-list line: the one-row detection run; bound once its row passed.
    std::function<void(const std::string& port, const LineModel& line, BoolDone)> bindProxyLine;
    // type 1 a static-list line, 2 a used static IP.
    std::function<void(const std::optional<LineModel>& line, const std::string& port, int type,
                       const std::optional<UsedListModel>& used, BoolDone)>
        bindStatic;
  };

  std::vector<FingerprintMenuItem> getFingerprintBrowserWidgets(const std::vector<FingerprintBrowserModel>& profiles) const;

  // A port's profile submenu opened under an ISP row or a static row.
  void recordIspMenu(const PortForwardModel& port, const std::optional<LineModel>& line,
                     const std::optional<TodayListModel>& today, const std::optional<FavoriteListModel>& favorite);
  void recordStaticMenu(const PortForwardModel& port, int staticType, const std::optional<LineModel>& line,
                        const std::optional<UsedListModel>& used);

  void extractIspPort(const std::optional<FavoriteListModel>& favorite, const std::optional<LineModel>& line,
                      const std::string& port, const std::optional<TodayListModel>& today, BoolDone done = {});
  void extractStaticIspPort(const std::optional<LineModel>& line, const std::string& port, int type,
                            const std::optional<UsedListModel>& used, BoolDone done = {});
  // The recorded row bound to the recorded port.
  void bindRecordedRow(BoolDone done);
  // The recorded row's plain IP and country, for the usage log; empty texts without a row.
  std::pair<std::string, std::string> recordedIpAndCountry() const;
  std::string recordedPort() const { return menuPort ? menuPort->port : std::string(); }

  BindingRoads roads;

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
};

}  // namespace app
