#pragma once
// The main window's top bar: the mode tabs from the left, the account label and the
// redeem-code icon at the right.
#include <QLabel>
#include <QWidget>

#include <array>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class HoverIconButton;

// One mode tab: its text, dark when selected, with the underline image under it.
class HomeTypeTab : public QWidget {
  Q_OBJECT
 public:
  HomeTypeTab(const QString& text, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool selected() const { return selected_; }
  QLabel* textLabel() const { return text_; }

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QLabel* text_;
  QLabel* underline_;
  bool selected_ = false;
};

// The signed-in user name or "Log In", with the arrow of the personal centre. The pointer
// entering it opens the personal centre; a click too, and signed out also the login dialog.
class HomeAccountLabel : public QWidget {
 public:
  explicit HomeAccountLabel(const HomeViewContext& context, QWidget* parent = nullptr);
  QLabel* textLabel() const { return text_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void redraw();

  HomeViewContext context_;
  QLabel* text_;
  QLabel* arrow_;
};

class HomeTopBar : public QWidget {
 public:
  static constexpr int kHeight = 48;
  static constexpr int kTabsLeft = 244;
  static constexpr int kTabSpacing = 40;
  static constexpr int kRightMargin = 20;
  static constexpr int kCdkGap = 30;

  explicit HomeTopBar(const HomeViewContext& context, QWidget* parent = nullptr);

  // 1 "ISP Proxy", 2 "Long-term Proxy", 3 "Settings".
  HomeTypeTab* tab(int homeType) const { return tabs_.at(static_cast<std::size_t>(homeType - 1)); }
  HomeAccountLabel* accountLabel() const { return account_; }
  HoverIconButton* cdkButton() const { return cdk_; }

 private:
  void selectMode(int homeType);
  void showTabs();
  bool isChildAccount() const;

  HomeViewContext context_;
  std::array<HomeTypeTab*, 3> tabs_{};
  HomeAccountLabel* account_;
  HoverIconButton* cdk_;
};

}  // namespace app
