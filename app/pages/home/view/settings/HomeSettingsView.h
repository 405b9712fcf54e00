#pragma once
// The "Settings" mode: the left column with the two pane buttons and the help or pop-up box,
// a divider, and the pane of settingPageIndex, built anew whenever it is shown.
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <functional>

#include "pages/home/view/HomeViewContext.h"

namespace app {


class HomeSettingsLeftView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 198;
  static constexpr int kPaneButtonHeight = 40;

  explicit HomeSettingsLeftView(const HomeViewContext& context, QWidget* parent = nullptr);

  // 0 "General Setting", 1 "Detection Settings".
  QPushButton* paneButton(int index) const { return paneButtons_[index]; }
  // The side icon of that button, shown while its pane is.
  QLabel* paneIcon(int index) const { return paneIcons_[index]; }
  QWidget* helpBox() const { return helpBox_; }
  QWidget* popupBox() const { return popupBox_; }
  QPushButton* emailButton() const { return email_; }

 private:
  QPushButton* makePaneButton(const QString& text, int index);
  QWidget* makeHelpBox();
  QWidget* makePopupBox();

  HomeViewContext context_;
  QPushButton* paneButtons_[2]{};
  QLabel* paneIcons_[2]{};
  QWidget* helpBox_ = nullptr;
  QWidget* popupBox_ = nullptr;
  QPushButton* email_ = nullptr;
};

class HomeSettingsView : public QWidget {
  Q_OBJECT

 public:
  using BuildPane = std::function<QWidget*(const HomeViewContext& context)>;

  // general and detection build the two panes.
  HomeSettingsView(const HomeViewContext& context, BuildPane general, BuildPane detection, QWidget* parent = nullptr);

  HomeSettingsLeftView* leftView() const { return left_; }
  QWidget* pane() const { return pane_; }

 private:
  void showPane(int index);

  HomeViewContext context_;
  BuildPane builders_[2];
  HomeSettingsLeftView* left_;
  QWidget* paneArea_;
  QWidget* pane_ = nullptr;
};

}  // namespace app
