#pragma once
// The feedback dialog: the "Question" tab with the form (type, description, contact) and
// "Submit", and the "Connect us" tab with the support e-mail and chat.
// The form is the feedback view model's; a failed sending keeps it as typed.
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <array>

#include "pages/home/view/HomeViewContext.h"
#include "pages/home/viewModel/FeedbackViewModel.h"

namespace app {

class HomeFeedbackView : public QFrame {
 public:
  static constexpr QSize kSize{632, 566};

  explicit HomeFeedbackView(const HomeViewContext& context, QWidget* parent = nullptr);

  void retranslate();

  QPushButton* closeButton() const { return close_; }
  QPushButton* helpCenterLink() const { return helpCenter_; }
  QPushButton* tabButton(int tab) const { return tab == FeedbackViewModel::kConnectTab ? connectTab_ : questionTab_; }
  // Question type 1 to 4.
  QPushButton* typeChoice(int type) const { return types_.at(static_cast<std::size_t>(type - 1)); }
  QPlainTextEdit* description() const { return description_; }
  QLineEdit* contact() const { return contact_; }
  QPushButton* submitButton() const { return submit_; }
  QLabel* emailAddress() const { return emailAddress_; }
  QPushButton* copyButton() const { return copy_; }
  QPushButton* telegramLink() const { return telegram_; }
  QWidget* shownTab() const { return panel_->currentWidget(); }
  QWidget* questionPanel() const { return panel_->widget(0); }

 private:
  QWidget* buildTitleBar();
  QWidget* buildQuestionPanel();
  QWidget* buildConnectPanel();
  QLabel* requiredLabel(QLabel* text);
  void showTab(int tab);
  void showQuestionType(std::int64_t type);
  void takeDescription();
  void showDescription(const std::string& text);
  std::string supportEmail() const;

  HomeViewContext context_;
  FeedbackViewModel& form_;
  QPushButton* close_;
  QLabel* title_;
  QLabel* visit_;
  QPushButton* helpCenter_;
  QPushButton* questionTab_;
  QPushButton* connectTab_;
  QStackedWidget* panel_;
  QLabel* typeLabel_;
  std::array<QPushButton*, FeedbackViewModel::kQuestionTypeCount> types_{};
  QLabel* descriptionLabel_;
  QPlainTextEdit* description_;
  QLabel* contactLabel_;
  QLabel* contactHint_;
  QLineEdit* contact_;
  QPushButton* submit_;
  QLabel* emailAddress_;
  QPushButton* copy_;
  QLabel* contactVia_;
  QPushButton* telegram_;
  QLabel* welcome_;
};

}  // namespace app
