#pragma once
// The dialogs of the main window that the home controller opens or closes itself, and the
// API extraction page that its navigation pushes. The dialog launcher and the window
// implement them; tests record them.
namespace app {

class HomeAlerts {
 public:
  virtual ~HomeAlerts() = default;
  // The activity pop-up of the controller's popupModel.
  virtual void showPopupViewAlert() = 0;
  virtual void showTransferGlobalBalanceTipAlert() = 0;
  virtual void showGoogleAuthenticatorReminderAlert() = 0;
  // The redeem-code dialog only, wherever it is in the stack; false when it is not open.
  virtual bool closeCdkView() = 0;
};

class ApiPageRoute {
 public:
  virtual ~ApiPageRoute() = default;
  // Shows the API extraction page over the home page; nothing when it is shown already.
  virtual void pushApiPage() = 0;
};

}  // namespace app
