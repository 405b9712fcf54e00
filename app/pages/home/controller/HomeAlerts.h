#pragma once
// The dialogs of the main window that the home controller opens or closes itself, and the
// API extraction page that its navigation pushes. The dialog launcher and the window
// implement them; tests record them.
#include <cstdint>
#include <functional>
#include <string>

namespace app {

// A static IP as direct-connection credentials, with the copy format (1 to 3) chosen for them.
struct DirectConnectionCredentials {
  std::string userName;
  std::string password;
  std::string host;
  std::string port;
  std::string country;
  int format = 1;
};

// A used static IP to exchange for another of its country: its id as decimal text, its
// country, the change type ("offline" when it went offline, else "online") and its IP.
struct StaticIpChange {
  std::string usedId;
  std::string country;
  std::string type;
  std::string ip;
};

// A used static IP as its renewal dialog names it.
struct StaticRenewalTarget {
  std::string ip;
  std::string id;            // the used IP's id, decimal
  std::int64_t expired = 0;  // Unix seconds; 0 when the row has none
  std::string country;
};

class HomeAlerts {
 public:
  virtual ~HomeAlerts() = default;
  // The activity pop-up of the controller's popupModel.
  virtual void showPopupViewAlert() = 0;
  virtual void showTransferGlobalBalanceTipAlert() = 0;
  virtual void showGoogleAuthenticatorReminderAlert() = 0;
  // The redeem-code dialog only, wherever it is in the stack; false when it is not open.
  virtual bool closeCdkView() = 0;
  // The recharge prompt with a payment address ("" leaves its button without effect).
  virtual void showPromptRechargeAlert(const std::string& payUrl) = 0;
  // The balance is below the number of ports: extract runs the smaller forward-all.
  virtual void showOpenAllPortIpInsufficientAlert(std::function<void()> extract, long long ipBalance,
                                                  long long portCount) = 0;
  // The detection dialog over the controller's detection fields as they stand; it arms
  // nothing (the controller has armed the rows, or a run is active and shows again). The ISP
  // page's "Test Records" link shows it the same way while a run is active.
  virtual void showIPExtractionDetection() = 0;
  // Asks before the favourite (plain IP) is removed; confirm removes it.
  virtual void showUnFavoriteAlert(const std::string& ip, std::function<void()> confirm) = 0;
  // The credentials in a dialog that a click outside closes; its Copy copies them.
  virtual void showUserPassView(const DirectConnectionCredentials& credentials) = 0;
  // The candidates of a change, listed as the static view model's changeIpList holds them.
  virtual void showChangeStaticIPAlert(const StaticIpChange& change) = 0;
  // The renewal dialog of a used static IP, which a click outside closes.
  virtual void showRenewStaticIPDetailsAlert(const StaticRenewalTarget& target) = 0;
};

class ApiPageRoute {
 public:
  virtual ~ApiPageRoute() = default;
  // Shows the API extraction page over the home page; nothing when it is shown already.
  virtual void pushApiPage() = 0;
};

}  // namespace app
