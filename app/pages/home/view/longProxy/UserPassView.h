#pragma once
// The direct-connection credentials of a static IP, 818 wide: the bar with the logo, "Direct
// connection" and the close icon; one row of IP, port, user name, password and country under
// their titles; "Set command format" with the three formats to choose from; the credential
// line in the chosen format and "Copy", which puts the line on the clipboard. The password
// shows as dots, in its cell and in the line, until its eye shows it. Choosing a format makes
// it the one the settings show and the next dialog opens with.
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <string>

#include "common/Observable.h"
#include "pages/home/controller/HomeAlerts.h"
#include "pages/home/view/HomeViewContext.h"

namespace app {

class HomeSearchView;
class SearchDropDownField;

class UserPassView : public QFrame {
 public:
  static constexpr int kWidth = 818;
  static constexpr QSize kCopySize{143, 40};
  static constexpr int kFormatFieldWidth = 300;
  static constexpr const char* kMask = "••••••••";

  UserPassView(const HomeViewContext& context, const DirectConnectionCredentials& credentials,
               QWidget* parent = nullptr);
  ~UserPassView() override;

  // Where Copy puts the line; the system clipboard unless a test gives its own.
  void setClipboard(std::function<void(const QString&)> clipboard) { clipboard_ = std::move(clipboard); }

  // The credential line in the chosen format, password included.
  QString line() const;
  int format() const { return format_; }
  QLabel* passwordLabel() const { return password_; }
  QPushButton* eye() const { return eye_; }
  QLabel* lineLabel() const { return line_; }
  SearchDropDownField* formatField() const { return formatField_; }
  HomeSearchView* formatList() const { return formatList_; }
  QPushButton* copyButton() const { return copy_; }
  QPushButton* closeIcon() const { return close_; }

 private:
  QWidget* credentialTable();
  QWidget* formatRow();
  QWidget* lineRow();
  void addFormatList();
  void choose(int format);
  QString lineWith(const std::string& password) const;
  void showSecrets();
  void copy();

  HomeViewContext context_;
  DirectConnectionCredentials credentials_;
  int format_;
  bool revealed_ = false;
  Observable<std::string> formatText_;
  Observable<bool> formatOpen_{false};
  Observable<bool> formatArrowHover_{false};
  std::function<void(const QString&)> clipboard_;
  QLabel* password_ = nullptr;
  QPushButton* eye_ = nullptr;
  QLabel* line_ = nullptr;
  SearchDropDownField* formatField_ = nullptr;
  HomeSearchView* formatList_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* close_ = nullptr;
};

}  // namespace app
