#pragma once
// The today page's two delete dialogs, 392 wide: the confirmation with the IPs in a 60-point
// scrolling box and their count, whose "OK" deletes them; and the message that nothing is
// there to delete, whose "OK" only closes it.
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <functional>

#include "pages/home/controller/TodayListDialogs.h"
#include "pages/home/view/HomeViewContext.h"

namespace app {

class DeleteTodayListAlert : public QFrame {
 public:
  static constexpr int kWidth = 392;
  static constexpr int kIpBoxHeight = 60;
  static constexpr int kMessageHeight = 170;

  // The confirmation; ok runs before the dialog closes.
  DeleteTodayListAlert(const HomeViewContext& context, const DeleteTodayListConfirmation& confirmation,
                       std::function<void()> ok, QWidget* parent = nullptr);
  // The message.
  DeleteTodayListAlert(const HomeViewContext& context, const std::string& title, const std::string& message,
                       QWidget* parent = nullptr);

  QLabel* ipsLabel() const { return ips_; }
  QLabel* countLabel() const { return count_; }
  QLabel* messageLabel() const { return message_; }
  QPushButton* okButton() const { return ok_; }

 private:
  void build(const std::string& title, const std::string& question, QWidget* middle, const std::string& okText,
             std::function<void()> ok);

  HomeViewContext context_;
  QLabel* ips_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* message_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace app
