#pragma once
// The two dialogs of the today page's delete buttons, as the main window shows them. The home
// controller builds their texts; the window registers this in the registry.
#include <functional>
#include <string>

namespace app {

// The confirmation card's texts, already translated.
struct DeleteTodayListConfirmation {
  std::string title;      // "Tips"
  std::string question;   // "Are you sure you want to delete the proxy IP:"
  std::string ips;        // the IPs joined by "、"
  std::string countLine;  // "total 2 IPs?"
  std::string okButton;   // "OK"
};

class TodayListDialogs {
 public:
  virtual ~TodayListDialogs() = default;
  // ok runs when the user confirms; the dialog then closes.
  virtual void showDeleteTodayListAlert(const DeleteTodayListConfirmation& confirmation, std::function<void()> ok) = 0;
  // title and message translated; "OK" only closes it.
  virtual void showDeleteTodayListEmptyAlert(const std::string& title, const std::string& message) = 0;
};

}  // namespace app
