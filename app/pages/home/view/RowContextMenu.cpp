#include "pages/home/view/RowContextMenu.h"

#include <QCursor>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/DirectConnectionGuideView.h"
#include "pages/home/view/HomeWidgets.h"
#include "resources/AppImages.h"

namespace app {
namespace {

QPointer<RowContextMenu> openMenu;

constexpr const char* kMenuStyle =
    "QMenu { background: #FFFFFF; border: 1px solid #E4E7ED; border-radius: 4px; padding: 0; }"
    "QMenu::item { color: #1F2329; padding: 0 16px; height: 32px; min-width: 168px; font-size: 10pt; }"
    "QMenu::item:selected { color: #0086FF; background: #F2F8FF; }"
    "QMenu::right-arrow { width: 0; }";

constexpr const char* kEntryStyle =
    "QPushButton { color: #1F2329; background: #FFFFFF; border: none; text-align: left; padding: 0 14px;"
    " font-size: 10pt; }"
    "QPushButton:hover { color: #0086FF; background: #F2F8FF; }";

// A port that opens a profile submenu says so with an arrow at its end.
QString withProfileArrow(const QString& label) { return label + QStringLiteral("  ") + QChar(0x203A); }

QWidget* gap(int height, int width, QWidget* parent) {
  auto* spacer = new QWidget(parent);
  spacer->setFixedSize(width, height);
  spacer->setAttribute(Qt::WA_StyledBackground);
  spacer->setStyleSheet(QStringLiteral("background: #FFFFFF;"));
  return spacer;
}

QMenu* plainMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setStyleSheet(QString::fromLatin1(kMenuStyle));
  return menu;
}

// A scrolling column that grows with its rows up to maxHeight.
QScrollArea* scrollingColumn(QWidget* rows, int width, int maxHeight, QWidget* parent) {
  auto* area = new QScrollArea(parent);
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area->setStyleSheet(QStringLiteral("QScrollArea { background: #FFFFFF; }") + thinScrollBarStyle());
  area->setWidget(rows);
  rows->adjustSize();
  const bool scrolls = rows->sizeHint().height() > maxHeight;
  area->setFixedSize(width + (scrolls ? area->verticalScrollBar()->sizeHint().width() : 0),
                     std::min(rows->sizeHint().height(), maxHeight));
  return area;
}

// One item's widget inside a menu, standing for an action of its own.
QWidgetAction* widgetAction(QWidget* widget, QMenu* menu) {
  auto* action = new QWidgetAction(menu);
  action->setDefaultWidget(widget);
  menu->addAction(action);
  return action;
}

// The help icon of "Direct connection": hover shows the bubble, a click opens the article.
class HelpIcon : public QLabel {
 public:
  HelpIcon(std::function<void(bool, QPoint)> hover, std::function<void()> click, QWidget* parent)
      : QLabel(parent), hover_(std::move(hover)), click_(std::move(click)) {
    setFixedSize(14, 14);
    showImage(false);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void enterEvent(QEnterEvent* event) override {
    showImage(true);
    hover_(true, event->globalPosition().toPoint());
  }
  void leaveEvent(QEvent*) override {
    showImage(false);
    hover_(false, {});
  }
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    click_();
  }

 private:
  void showImage(bool hovered) {
    setPixmap(AppImages::pixmap(hovered ? QStringLiteral("images/menu_help_hov.png")
                                        : QStringLiteral("images/menu_help_nor.png")));
  }
  std::function<void(bool, QPoint)> hover_;
  std::function<void()> click_;
};

// A remark of the user's own, as long as they made it: cut with an ellipsis to the room of its
// row, the whole remark in its tool tip.
class RemarkLabel : public QLabel {
 public:
  RemarkLabel(const QString& remark, QWidget* parent) : QLabel(parent), remark_(remark) {
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    const QString shown = fontMetrics().elidedText(remark_, Qt::ElideRight, contentsRect().width());
    setText(shown);
    setToolTip(shown == remark_ ? QString() : remark_);
  }

 private:
  QString remark_;
};

// A profile row: the browser's icon, the profile's number and its remark, blue under the pointer.
class ProfileRow : public QPushButton {
 public:
  ProfileRow(const FingerprintMenuItem& item, QWidget* parent) : QPushButton(parent) {
    setFixedSize(MenuViewModel::kProfileRowWidth, MenuViewModel::kProfileRowHeight);
    setObjectName(QStringLiteral("profileRow"));
    setStyleSheet(QStringLiteral("#profileRow { background: #FFFFFF; border: none; }"
                                 "#profileRow:hover { background: #F2F8FF; }"
                                 "QLabel { color: #1F2329; font-size: 10pt; background: transparent; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);
    auto* icon = new QLabel(this);
    icon->setPixmap(AppImages::pixmap(QString::fromStdString(item.icon)));
    icon->setFixedSize(16, 16);
    icon->setScaledContents(true);
    number_ = new QLabel(QString::fromStdString(item.number), this);
    remark_ = new RemarkLabel(QString::fromStdString(item.remark), this);
    row->addWidget(icon);
    row->addWidget(number_);
    row->addWidget(remark_, 1);
  }

 protected:
  // The labels follow the row's hover state (a style sheet does not pass it down).
  void enterEvent(QEnterEvent* event) override {
    QPushButton::enterEvent(event);
    setHighlight(true);
  }
  void leaveEvent(QEvent* event) override {
    QPushButton::leaveEvent(event);
    setHighlight(false);
  }

 private:
  void setHighlight(bool on) {
    const QString colour = on ? QString::fromLatin1(HomeStyle::kBlue) : QString::fromLatin1(HomeStyle::kText);
    for (auto* label : {number_, remark_}) label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
  }
  QLabel* number_;
  QLabel* remark_;
};

}  // namespace

RowContextMenu::RowContextMenu(HomePageController& home, Translate tr, std::vector<MenuItem> items, QWidget* parent)
    : QMenu(parent), home_(home), tr_(std::move(tr)) {
  setStyleSheet(QString::fromLatin1(kMenuStyle));
  setAttribute(Qt::WA_DeleteOnClose);
  for (const auto& item : items) {
    switch (item.kind) {
      case MenuItem::Kind::spacer: addSpacer(MenuViewModel::kSpacerHeight); break;
      case MenuItem::Kind::ports: addPorts(item); break;
      case MenuItem::Kind::button:
        if (item.directConnection) addDirectConnection(item);
        else addButton(item);
        break;
    }
  }
  installEventFilter(this);
  // Opening or closing a row menu closes the other pop-ups of the window.
  connect(this, &QMenu::aboutToHide, this, [this] {
    if (openMenu == this) openMenu = nullptr;
    // A submenu is a window of its own: closed with its menu, however that one closes.
    if (profileMenu_) profileMenu_->close();
    if (portMenu_) portMenu_->close();
    showGuide(false, {});
    home_.closeAllPopupView();
  });
  auto& menu = home_.menuViewModel;
  fingerprintWatch_ = menu.showFingerprintMenu.watch([this](bool) { redrawEntries(); });
  profilesWatch_ = menu.fingerprintMenuItems.watch([this](const auto&) { redrawEntries(); });
  guideWatch_ = home_.isDirectConnectionGuideShown.watch([this](bool shown) {
    if (!shown && guide_) guide_->hide();
  });
}

RowContextMenu::~RowContextMenu() {
  home_.menuViewModel.showFingerprintMenu.unwatch(fingerprintWatch_);
  home_.menuViewModel.fingerprintMenuItems.unwatch(profilesWatch_);
  home_.isDirectConnectionGuideShown.unwatch(guideWatch_);
  if (guide_) guide_->deleteLater();
}

RowContextMenu* RowContextMenu::open(HomePageController& home, Translate tr, std::vector<MenuItem> items, QPoint at,
                                     QWidget* parent) {
  if (openMenu) openMenu->close();
  home.closeAllPopupView();
  auto* menu = new RowContextMenu(home, std::move(tr), std::move(items), parent);
  openMenu = menu;
  // The menu opens with the state of the last check and redraws its entries when it changes.
  home.fingerprintBrowserViewModel.checkFingerprintBrowser();
  menu->popup(at);
  return menu;
}

RowContextMenu* RowContextMenu::toggle(HomePageController& home, Translate tr, Anchor anchor,
                                       const std::function<std::vector<MenuItem>()>& items, QPoint at,
                                       QWidget* parent) {
  if (openMenu && !anchor.row.empty() && openMenu->anchor_.row == anchor.row) {
    openMenu->close();
    return nullptr;
  }
  RowContextMenu* menu = open(home, std::move(tr), items(), at, parent);
  menu->anchor_ = std::move(anchor);
  return menu;
}

RowContextMenu* RowContextMenu::current() { return openMenu.data(); }

// A press outside the menus closes them, and the platform then hands the same press to what
// lies under it. On the menu's own row that press would open the menu again at once: it ends
// with the closing instead.
bool RowContextMenu::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    const auto* press = static_cast<QMouseEvent*>(event);
    const auto* menu = static_cast<QWidget*>(watched);
    if (!menu->rect().contains(press->position().toPoint()) &&
        anchor_.onScreen.contains(press->globalPosition().toPoint())) {
      setAttribute(Qt::WA_NoMouseReplay);
    }
  }
  return QMenu::eventFilter(watched, event);
}

void RowContextMenu::addSpacer(int height) {
  auto* action = widgetAction(gap(height, MenuViewModel::kItemWidth, this), this);
  action->setEnabled(false);
}

void RowContextMenu::addButton(const MenuItem& item) {
  QAction* action = addAction(tr_(item.text));
  action->setData(QString::fromStdString(item.text));
  connect(action, &QAction::triggered, this, [this, press = item.press] { closeThen(press); });
}

void RowContextMenu::addDirectConnection(const MenuItem& item) {
  auto* row = new QPushButton(this);
  row->setObjectName(QStringLiteral("directConnection"));
  row->setFixedHeight(MenuViewModel::kItemHeight);
  row->setStyleSheet(QStringLiteral("#directConnection { background: #FFFFFF; border: none; }"
                                    "#directConnection:hover { background: #F2F8FF; }"
                                    "QLabel { color: #1F2329; font-size: 10pt; background: transparent; }"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(16, 0, 12, 0);
  layout->setSpacing(4);
  auto* text = new QLabel(tr_(item.text), row);
  auto* badge = new QLabel(row);
  badge->setPixmap(AppImages::pixmap(QStringLiteral("images/menu_new_badge.png")));
  helpIcon_ = new HelpIcon([this](bool shown, QPoint pointer) { showGuide(shown, pointer); },
                           [this] {
                             const std::string address = home_.servicePages().directConnectionHelp;
                             // The menu is gone when this runs: only the controller may be used.
                             closeThen([&home = home_, address] { home.jumpBrowser(address); });
                           },
                           row);
  layout->addWidget(text);
  layout->addWidget(badge);
  layout->addWidget(helpIcon_);
  layout->addStretch(1);
  // A longer translation widens the row (and with it the menu) rather than losing its end.
  row->setFixedWidth(std::max(MenuViewModel::kItemWidth, layout->sizeHint().width()));
  QWidgetAction* action = widgetAction(row, this);
  action->setData(QString::fromStdString(item.text));
  connect(row, &QPushButton::clicked, this, [this, press = item.press] { closeThen(press); });
}

void RowContextMenu::showGuide(bool shown, QPoint pointer) {
  if (!shown) {
    home_.isDirectConnectionGuideShown.set(false);
    return;
  }
  // The controller keeps the bubble's place in the window; the bubble itself stands over the
  // menu, at the same place on the screen.
  QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
  const QPoint inWindow = window ? window->mapFromGlobal(pointer) : pointer;
  home_.showDirectConnectionGuide(inWindow.x(), inWindow.y());
  if (!guide_) {
    guide_ = new DirectConnectionGuideView(tr_(DirectConnectionGuideView::kTextKey));
  }
  const QPoint origin = window ? window->mapToGlobal(QPoint(0, 0)) : QPoint();
  guide_->move(origin + QPoint(static_cast<int>(home_.directConnectionGuideX()),
                               static_cast<int>(home_.directConnectionGuideY())));
  guide_->show();
  guide_->raise();
}

void RowContextMenu::addPorts(const MenuItem& item) {
  portMenu_ = plainMenu(this);
  portMenu_->installEventFilter(this);
  portMenu_->setTitle(tr_(item.text));
  QAction* action = addMenu(portMenu_);
  action->setData(QString::fromStdString(item.text));
  choosePort_ = item.choosePort;
  openProfilesOf_ = item.openProfiles;
  auto* rows = portEntries(item);
  portList_ = scrollingColumn(rows, rows->sizeHint().width(), MenuViewModel::kPortMenuMaxHeight, portMenu_);
  widgetAction(portList_, portMenu_);
}

// Every entry as wide as the longest label needs with the arrow it may gain, so that no
// language's "(used)" loses its end; never narrower than the entries are made.
QWidget* RowContextMenu::portEntries(const MenuItem& item) {
  auto* rows = new QWidget;
  const auto translate = [this](std::string_view key) { return tr_(key).toStdString(); };
  int width = MenuViewModel::kPortEntryWidth;
  for (const auto& entry : home_.menuViewModel.portEntries()) {
    const QString label = QString::fromStdString(MenuViewModel::portLabel(entry, translate));
    auto* button = new QPushButton(withProfileArrow(label), rows);
    button->setStyleSheet(QString::fromLatin1(kEntryStyle));
    button->setCursor(Qt::PointingHandCursor);
    width = std::max(width, button->sizeHint().width());
    connect(button, &QPushButton::clicked, this, [this, button, entry] {
      if (home_.menuViewModel.showFingerprintMenu()) return openProfiles(button, entry);
      closeThen([choose = choosePort_, entry] { choose(entry); });
    });
    entries_.push_back({button, entry, label});
  }
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The ISP submenu has a spacer above and below its entries, the static one above only.
  column->addWidget(gap(MenuViewModel::kSpacerHeight, width, rows));
  for (const auto& entry : entries_) {
    entry.button->setFixedSize(width, MenuViewModel::kPortEntryHeight);
    column->addWidget(entry.button);
  }
  if (!item.staticRow) column->addWidget(gap(MenuViewModel::kSpacerHeight, width, rows));
  redrawEntries();
  return rows;
}

void RowContextMenu::redrawEntries() {
  const bool profiles = home_.menuViewModel.showFingerprintMenu();
  for (auto& entry : entries_) {
    entry.button->setText(profiles ? withProfileArrow(entry.label) : entry.label);
  }
  if (!profileMenu_ || !profileMenu_->isVisible()) return;
  for (auto& entry : entries_) {
    if (entry.button == profileMenu_->property("entry").value<QObject*>()) return openProfiles(entry.button, entry.port);
  }
}

QPushButton* RowContextMenu::portEntry(const std::string& port) const {
  for (const auto& entry : entries_) {
    if (entry.port.port == port) return entry.button;
  }
  return nullptr;
}

void RowContextMenu::openProfiles(QPushButton* entry, const PortForwardModel& port) {
  if (profileMenu_) profileMenu_->close();
  openProfilesOf_(port);
  profileMenu_ = plainMenu(portMenu_);
  profileMenu_->setAttribute(Qt::WA_DeleteOnClose);
  profileMenu_->installEventFilter(this);
  profileMenu_->setProperty("entry", QVariant::fromValue<QObject*>(entry));
  auto* area = scrollingColumn(profileRows(), MenuViewModel::kProfileRowWidth, MenuViewModel::kProfileMenuMaxHeight,
                               profileMenu_);
  widgetAction(area, profileMenu_);
  profileMenu_->popup(entry->mapToGlobal(QPoint(entry->width(), 0)));
}

QWidget* RowContextMenu::profileRows() {
  auto* rows = new QWidget;
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const int width = MenuViewModel::kProfileRowWidth;
  column->addWidget(gap(MenuViewModel::kProfileSpacerHeight, width, rows));
  for (const auto& item : home_.menuViewModel.fingerprintMenuItems()) {
    auto* row = new ProfileRow(item, rows);
    connect(row, &QPushButton::clicked, this, [this, profile = item.profile] {
      closeThen([&home = home_, profile] { home.fingerprintBrowserViewModel.chooseProfile(profile); });
    });
    column->addWidget(row);
  }
  column->addWidget(gap(MenuViewModel::kProfileSpacerHeight, width, rows));
  return rows;
}

QAction* RowContextMenu::itemAction(std::string_view key) const {
  for (QAction* action : actions()) {
    if (action->data().toString().toStdString() == key) return action;
  }
  return nullptr;
}

// The action runs after the menu has closed and may have been deleted: it must not use it.
void RowContextMenu::closeThen(std::function<void()> action) {
  if (profileMenu_) profileMenu_->close();
  if (portMenu_) portMenu_->close();
  close();
  // After the menus have gone and the frame is drawn: the action may open a dialog.
  QTimer::singleShot(0, &home_, [action = std::move(action)] {
    if (action) action();
  });
}

}  // namespace app
