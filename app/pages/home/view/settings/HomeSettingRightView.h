#pragma once
// The "General Setting" pane: the local port range, the country limit, the freeze time, the
// direct-connection copy format, the two anti-detect browsers' addresses and launch at login.
// Everything it shows lives in the settings view model, so a rebuilt pane loses nothing but
// an edit of the port range that was never applied.
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include <functional>

#include "common/Observable.h"
#include "pages/home/view/HomeViewContext.h"

namespace app {

class HomeSearchView;
class HomeSettingViewModel;
class SearchDropDownField;

// The launch-at-login switch: one of four pictures for on/off and pointer over it or not.
class LaunchToggle : public QPushButton {
 public:
  static constexpr QSize kSize{40, 22};
  explicit LaunchToggle(HomeSettingViewModel& settings, QWidget* parent = nullptr);
  // The picture shown now, "images/launch_select_nor.png" and its siblings.
  const QString& image() const { return image_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void showState();

  HomeSettingViewModel& settings_;
  QString image_;
};

class HomeSettingRightView : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int kFreezeDigits = 2;
  static constexpr int kFormatFieldWidth = 410;

  explicit HomeSettingRightView(const HomeViewContext& context, QWidget* parent = nullptr);
  // The fields go first: they watch the hover flag that this view holds.
  ~HomeSettingRightView() override;

  QLineEdit* beginPortField() const { return beginPort_; }
  QLineEdit* endPortField() const { return endPort_; }
  QPushButton* usedButton() const { return used_; }
  QLineEdit* limitCountryField() const { return limitCountry_; }
  QPushButton* limitCountrySave() const { return limitCountrySave_; }
  QLineEdit* freezeField() const { return freeze_; }
  QPushButton* freezeSave() const { return freezeSave_; }
  SearchDropDownField* formatField() const { return format_; }
  HomeSearchView* formatList() const { return formatList_; }
  QLineEdit* adsField() const { return ads_; }
  QPushButton* adsSave() const { return adsSave_; }
  QLineEdit* adsKeyField() const { return adsKey_; }
  QPushButton* adsKeySave() const { return adsKeySave_; }
  QLineEdit* bitField() const { return bit_; }
  QPushButton* bitSave() const { return bitSave_; }
  LaunchToggle* launchToggle() const { return launch_; }

 private:
  QWidget* generalSection();
  QWidget* staticSection();
  QWidget* browserSection();
  QWidget* launchSection();
  QLineEdit* field(Observable<std::string>& text, const QString& hint, int width);
  // Moves to the range of the port fields; freeing bound ports outside it waits for the user.
  void usePortRange(bool confirmedFrees);
  // Saves an address; one on another machine is saved only after the user confirms.
  void saveApiDomain(bool ads);
  // A dialog with the text, Cancel and Confirm; confirmed runs on Confirm, declined when it
  // closes otherwise.
  void confirm(const QString& text, std::function<void()> confirmed, std::function<void()> declined);

  HomeViewContext context_;
  HomeSettingViewModel& settings_;
  QWidget* content_;
  Observable<bool> formatArrowHover_{false};
  QLineEdit* beginPort_ = nullptr;
  QLineEdit* endPort_ = nullptr;
  QPushButton* used_ = nullptr;
  QLineEdit* limitCountry_ = nullptr;
  QPushButton* limitCountrySave_ = nullptr;
  QLineEdit* freeze_ = nullptr;
  QPushButton* freezeSave_ = nullptr;
  SearchDropDownField* format_ = nullptr;
  HomeSearchView* formatList_ = nullptr;
  QLineEdit* ads_ = nullptr;
  QPushButton* adsSave_ = nullptr;
  QLineEdit* adsKey_ = nullptr;
  QPushButton* adsKeySave_ = nullptr;
  QLineEdit* bit_ = nullptr;
  QPushButton* bitSave_ = nullptr;
  LaunchToggle* launch_ = nullptr;
};

}  // namespace app
