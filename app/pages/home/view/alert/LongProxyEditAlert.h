#pragma once
// The edit of a used static IP's direct-connection credentials, 358 wide or wider where the
// language's labels leave the fields too little room: "Edit" and the IP, then the user name,
// the password (dots until its eye shows it) and the remark (a four-line box), each opening with
// the stored value and dropping the CJK ideographs U+4E00 to U+9FA5 as they are typed or pasted,
// and "Confirm". Confirm wants a user name and a password, each of at most 255 bytes in UTF-8
// (what a SOCKS5 login carries), and a user name without blanks, ":" or "@" (which break the
// copied credential lines); it says which is wrong and keeps what was typed. It sends the three
// texts as typed; the dialog closes once the service took them, and stays with what was typed
// when it refuses. The close icon closes it without sending.
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstdint>
#include <string>

#include "common/Observable.h"
#include "pages/home/view/HomeViewContext.h"
#include "pages/login/controller/TextFieldController.h"

namespace app {

class PasswordField;

class LongProxyEditAlert : public QFrame {
 public:
  static constexpr int kWidth = 358;
  static constexpr int kLeastLabelWidth = 76;
  static constexpr QSize kConfirmSize{138, 36};
  static constexpr int kRemarkLines = 4;
  // Shown as written in every language.
  static constexpr const char* kHint = "Enter…";

  LongProxyEditAlert(const HomeViewContext& context, std::int64_t id, const std::string& ip,
                     const std::string& account, const std::string& password, const std::string& remark,
                     QWidget* parent = nullptr);
  ~LongProxyEditAlert() override;

  QLineEdit* userNameField() const { return userNameEdit_; }
  PasswordField* passwordField() const { return passwordBox_; }
  QPlainTextEdit* remarkField() const { return remarkEdit_; }
  QPushButton* confirmButton() const { return confirm_; }
  QPushButton* closeIcon() const { return close_; }

 private:
  QWidget* labelled(const char* key, QWidget* field);
  void confirm();

  HomeViewContext context_;
  std::int64_t id_;
  TextFieldController userName_;
  TextFieldController password_;
  Observable<bool> obscured_{true};
  QLineEdit* userNameEdit_ = nullptr;
  PasswordField* passwordBox_ = nullptr;
  QPlainTextEdit* remarkEdit_ = nullptr;
  QPushButton* confirm_ = nullptr;
  QPushButton* close_ = nullptr;
  int labelWidth_ = kLeastLabelWidth;
};

}  // namespace app
