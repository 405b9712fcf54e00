#pragma once
// The client of the local APIs of the two anti-detect browsers, BitBrowser and AdsPower: it
// lists their profiles, keeps the user's open list of profiles switched on for the port
// menus, tells the menus whether a port offers a submenu of profiles, and points a chosen
// profile at the port just bound, restarting it when the user asked for that.
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/ObjectRegistry.h"
#include "common/Observable.h"
#include "http/NetError.h"
#include "pages/home/model/FingerprintBrowserModel.h"
#include "pages/home/viewModel/FingerprintAliveChecks.h"
#include "pages/home/viewModel/FingerprintBrowserRequests.h"
#include "pages/home/viewModel/FingerprintOpenList.h"

namespace app {

class Config;
class HomePageController;
class MenuViewModel;
class PreferencesStore;

class FingerprintBrowserViewModel {
 public:
  using BoolDone = std::function<void(bool)>;
  using Done = std::function<void()>;
  // The clock of the alive answers kept and the pause before a restarted profile opens.
  struct Timing {
    std::function<std::int64_t()> nowMs;
    std::function<void(int ms, std::function<void()>)> after;
  };

  // An alive check must not hold a menu back: a running browser answers within this.
  static constexpr int kAliveTimeoutMs = 1500;
  static constexpr int kReopenDelayMs = 500;

  FingerprintBrowserViewModel(ObjectRegistry& registry, HomePageController& home, Config& config,
                              PreferencesStore& preferences, MenuViewModel& menu);

  void initialization();
  bool getFingerprintBrowserSwitch() const;
  bool getFingerprintBrowserRestart() const;
  void saveFingerprintBrowserSwitch(bool value);
  void saveFingerprintBrowserRestart(bool value);

  // Logs the opening, lists both browsers and opens the dialog through the launcher.
  void showFingerprintBrowserList();
  void setDialogLauncher(std::function<void()> launcher) { dialogLauncher_ = std::move(launcher); }
  // Empties the list and asks both browsers; replies to an earlier listing are dropped.
  void getBrowserList();
  void bitBrowserListRequest();
  void adsBrowserListRequest();

  std::vector<FingerprintBrowserModel> getFingerprintBrowserOpenList() const;
  void addFingerprintBrowserOnID(const FingerprintBrowserModel& profile);
  void removeFingerprintBrowserOnID(const FingerprintBrowserModel& profile);

  void bitBrowseStatusRequest(BoolDone done);
  void adsBrowseStatusRequest(BoolDone done);
  // done: the browser answered and took the request; otherwise the user has been told.
  void bitBrowseUpdateRequest(const std::string& id, const std::string& port, BoolDone done = {});
  void adsBrowseUpdateRequest(const std::string& userId, const std::string& port, BoolDone done = {});
  void bitBrowseOpenRequest(const std::string& id, BoolDone done = {});
  void bitBrowseCloseRequest(const std::string& id, BoolDone done = {});
  void adsBrowseOpenRequest(const std::string& userId, BoolDone done = {});
  void adsBrowseCloseRequest(const std::string& userId, BoolDone done = {});

  void getIsOpenFingerprintBrowser(Done done = {});
  void getFingerprintBrowserItems(Done done = {});
  // Before a row menu opens: the menu flag, then the profile rows.
  void checkFingerprintBrowser(Done done = {});

  // The dialog's controls.
  void refreshBrowserList();
  void switchDetection();
  void switchAutoRestart();
  void switchProfile(std::size_t index);
  void openTutorial(FingerprintBrowser browser);

  // A profile chosen in a port's profile submenu: the recorded row is bound to the recorded
  // port, and only once that binding holds is the profile pointed at the port.
  void chooseProfile(const FingerprintBrowserModel& profile);

  void setTiming(Timing timing) { timing_ = std::move(timing); }

  // Fields, in the order the views know them.
  Observable<std::vector<FingerprintBrowserModel>> browserList;
  Observable<bool> isOpenDetection{false};
  Observable<bool> isAutoRestart{false};

 private:
  std::string baseUrl(FingerprintBrowser browser) const;
  void send(FingerprintBrowser browser, const LocalApiCall& call, int timeoutMs,
            std::function<void(const std::optional<boost::json::object>& reply, const NetError& error)> handled);
  void listRequest(FingerprintBrowser browser);
  void appendListed(FingerprintBrowser browser, const boost::json::object& reply);
  void statusRequest(FingerprintBrowser browser, BoolDone done);
  // Update, open and close: their replies are read and a refusal is shown like a failure.
  void profileRequest(FingerprintBrowser browser, const LocalApiCall& call, BoolDone done);
  void pointProfileAtPort(const FingerprintBrowserModel& profile, const std::string& port);
  void restartProfile(FingerprintBrowser browser, const std::string& key);
  void withAlive(std::function<void(const BrowsersAlive&)> then);
  void logOperate(const std::string& operate, const std::optional<std::string>& param = std::nullopt);
  void showError(const std::string& key, const std::string& detail = {});
  void showLoading();
  void dismissLoading();
  // Runs callback only while this object lives.
  template <class F>
  auto guarded(F callback);

  ObjectRegistry& registry_;
  HomePageController& home_;
  Config& config_;
  PreferencesStore& preferences_;
  MenuViewModel& menu_;
  FingerprintOpenList openList_;
  FingerprintAliveChecks alive_;
  Timing timing_;
  std::function<void()> dialogLauncher_;
  std::uint64_t listing_ = 0;
  QObject life_;
};

}  // namespace app
