#include "pages/home/view/ispProxy/HomeRightFavoriteListView.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeRightTopView.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/RowContextMenu.h"
#include "pages/home/view/ispProxy/FavoriteListTableModel.h"
#include "pages/home/view/ispProxy/HomeSearchView.h"
#include "pages/home/view/ispProxy/IspListPanelParts.h"
#include "pages/home/view/ispProxy/ListSearchBar.h"
#include "pages/home/view/ispProxy/LoadingAnimation.h"
#include "pages/home/view/ispProxy/SortableHeader.h"
#include "pages/home/view/ispProxy/TableRowPointer.h"
#include "pages/login/controller/LoginPageController.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"

namespace app {

namespace {

using namespace IspListPanelParts;
constexpr QSize kRemarkIconSize{22, 22};
constexpr int kRemarkLeftSpace = 4;
constexpr int kRemarkIconGap = 4;
constexpr int kRemarkRightSpace = 20;
constexpr const char* kIpProperty = "favouriteIp";
// The remark bubble stands this far below and right of the pointer, clear of its tip.
constexpr int kRemarkBubbleOffset = 12;
// The application's end waits this long at most for the answers to the last remark saves.
constexpr int kQuitWaitMs = 3000;

std::vector<int> favouriteWidths() {
  return {std::begin(HomeRightFavoriteListView::kColumnWidths), std::end(HomeRightFavoriteListView::kColumnWidths)};
}

const std::vector<SortableHeader::Column>& favoriteColumns() {
  const auto* w = HomeRightFavoriteListView::kColumnWidths;
  static const std::vector<SortableHeader::Column> columns{
      {"ProxyIP", w[0], 1}, {"Ping", w[1], 2}, {"Country", w[2], 3}, {"State", w[3], 4}, {"City", w[4], 5},
      {"ZIP", w[5], 6},     {"ISP", w[6], 7},  {"Online", w[7], 8},  {"Remark", w[8], 0}};
  return columns;
}

// Closes its bubble at the next press anywhere in the application; the press still does its own
// work. It goes with the bubble.
class ClosesOnNextPress : public QObject {
 public:
  explicit ClosesOnNextPress(QWidget* bubble) : QObject(bubble), bubble_(bubble) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) bubble_->close();
    return false;
  }

 private:
  QWidget* bubble_;
};

// Qt leaves the focus where it was when a press lands on a widget that takes none (the rows,
// the list's empty area, the page's ground), so a press anywhere outside the remark field being
// edited, and outside its pencil, takes the focus from it, which saves it. A press while a
// pop-up menu is open is the menu's: the field's own menu (paste) leaves the edit going.
class LeavesRemarkOnPressOutside : public QObject {
 public:
  using IsRemarkField = std::function<bool(const QWidget*)>;
  LeavesRemarkOnPressOutside(IsRemarkField isRemarkField, QObject* parent)
      : QObject(parent), isRemarkField_(std::move(isRemarkField)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress || QApplication::activePopupWidget()) return false;
    auto* pressed = qobject_cast<QWidget*>(watched);
    QWidget* field = QApplication::focusWidget();
    if (!pressed || !field || !isRemarkField_(field)) return false;
    const QWidget* cell = field->parentWidget();
    if (pressed != cell && !cell->isAncestorOf(pressed)) field->clearFocus();
    return false;
  }

 private:
  IsRemarkField isRemarkField_;
};

// The saved remark goes into the shown row and its search source alike.
void storeRemark(HomePageController& home, const std::string& ip, const std::string& remark) {
  for (auto& row : home.allFavoriteList) {
    if (row.ip == ip) row.remark = remark;
  }
  home.favoriteList.update([&](std::vector<FavoriteListModel>& rows) {
    for (auto& row : rows) {
      if (row.ip == ip) row.remark = remark;
    }
  });
}

}  // namespace

HomeRightFavoriteListView::HomeRightFavoriteListView(const HomeViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context), saves_(context.home.favoriteRemarkSaves) {
  HomePageController& home = context_.home;
  HomeSearchViewModel& filter = home.searchViewModel;
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("HomeRightFavoriteListView { background: #F5F7FA; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new HomeRightTopView(context_));
  bar_ = new ListSearchBar({home.favoriteListSearchController, "Support retrieval of IP, country code, or remark content",
                            filter.showFavoriteTypeSearch, filter.favoriteTypeText, filter.favoriteTypeIndex,
                            [&home] { home.showFavoriteTypeSearchView(); }, [&home] { home.searchFavoriteList(); }},
                           context_.tr, this);
  column->addWidget(bar_);
  header_ = new SortableHeader(
      favoriteColumns(), home.favoriteListSortViewModel.columns,
      [&home](int key, bool ascending) {
        home.favoriteListSortViewModel.favoriteListSort(home.favoriteList, key, ascending,
                                                        home.unfilteredFavoriteListIfShown());
      },
      context_.tr, this);
  header_->setFixedHeight(kHeaderHeight);
  column->addWidget(header_);
  model_ = new FavoriteListTableModel(home.favoriteList, home.portForwardList, context_.tr, this);
  rows_ = makeRows(model_, favouriteWidths(), [this] { return pointer_->hoveredRow(); }, this);
  // Tab leaves the remark field for the next one instead of moving the rows' current cell.
  rows_->setTabKeyNavigation(false);
  // The state words and the short titles stay whole in every language.
  std::vector<int> fitted = favouriteWidths();
  fitColumnToTexts(rows_, header_, fitted, FavoriteListTableModel::zip, {});
  fitColumnToTexts(rows_, header_, fitted, FavoriteListTableModel::online, {context_.tr("Online"), context_.tr("offline")});
  widenColumn(rows_, header_, fitted, FavoriteListTableModel::remark, remarkCellWidth());
  pointer_ = new TableRowPointer(rows_, {}, [this](const QPoint& at) { onRightPress(at); });
  rowMenu_ = [this](int row, const FavoriteListModel& entry, QPoint at) { toggleRowMenu(row, entry, at); };
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
    pointer_->forgetRow();
    redrawing_ = true;
    focusedIp_.clear();
    // Only a field of these rows: a page not yet gone would otherwise take the focus back.
    if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget()); field && isRemarkField(field)) {
      focusedIp_ = field->property(kIpProperty).toString().toStdString();
      focusedCursor_ = field->cursorPosition();
    }
  });
  // Connected after the table's own reset, so the new editors replace the released ones.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    addRemarkEditors();
    redrawing_ = false;
  });
  addRemarkEditors();
  qApp->installEventFilter(
      new LeavesRemarkOnPressOutside([this](const QWidget* widget) { return isRemarkField(widget); }, this));
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { awaitUnansweredSaves(); });
  column->addWidget(rows_, 1);
  column->addSpacing(kActionGap);
  column->addWidget(actions());
  column->addSpacing(kActionGap);

  typeDropDown_ = bar_->addTypeDropDown(this);
  loading_ = new LoadingAnimation(this);
  watchWhileAlive<bool>(this, home.isFavoriteListLoading, [this](bool loading) {
    placeLoading();
    loading_->setVisible(loading);
    if (loading) loading_->raise();
  });
}

// Leaving the page ends the edit: the field would otherwise go with its text unsaved.
HomeRightFavoriteListView::~HomeRightFavoriteListView() {
  if (QWidget* field = QApplication::focusWidget(); field && isRemarkField(field)) field->clearFocus();
  closeRemark();
}

QWidget* HomeRightFavoriteListView::actions() {
  auto* row = new QWidget(this);
  row->setFixedHeight(kActionHeight);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(28, 0, 28, 0);
  layout->setSpacing(kButtonGap);
  portForwardList_ = actionButton(context_.tr("Port Forward List"), kButtonSize, ButtonLook::filled, row);
  fingerprint_ = actionButton(context_.tr("Set up fingerprint browser"), kButtonSize, ButtonLook::outlined, row);
  fingerprint_->setMinimumWidth(kFingerprintMinWidth);
  refresh_ = actionButton(context_.tr("Refresh"), kButtonSize, ButtonLook::outlined, row);
  countryCode_ = IspListPanelParts::countryCodeLink(context_, row);
  layout->addStretch(1);
  for (QPushButton* button : {portForwardList_, fingerprint_, refresh_}) layout->addWidget(button);
  layout->addStretch(1);
  layout->addWidget(countryCode_);

  HomePageController& home = context_.home;
  connect(portForwardList_, &QPushButton::clicked, this, [this] { openPortForwardList(context_); });
  connect(fingerprint_, &QPushButton::clicked, this, [this] { openFingerprintBrowsers(context_); });
  connect(refresh_, &QPushButton::clicked, this, [&home] { home.getCollectListRequest([](const auto&) {}); });
  return row;
}

void HomeRightFavoriteListView::addRemarkEditors() {
  forgetTheDraftsOfAnotherAccount();
  for (int row = 0; row < model_->rowCount(); ++row) {
    rows_->setIndexWidget(model_->index(row, FavoriteListTableModel::remark), remarkCell(row));
  }
  if (focusedIp_.empty()) return;
  for (int row = 0; row < model_->rowCount(); ++row) {
    if (model_->row(row).ip != focusedIp_) continue;
    QLineEdit* field = remarkField(row);
    field->setFocus();
    field->setCursorPosition(focusedCursor_);
  }
  focusedIp_.clear();
}

// Another account's favourites may hold the same IP: its unsaved remark is not this one's.
void HomeRightFavoriteListView::forgetTheDraftsOfAnotherAccount() {
  const auto& info = context_.login.loginModel().info;
  const std::string account = info ? info->username : std::string();
  if (account == saves_->account) return;
  saves_->drafts.clear();
  saves_->account = account;
}

QWidget* HomeRightFavoriteListView::remarkCell(int row) {
  const FavoriteListModel& entry = model_->row(row);
  auto* cell = new QWidget;
  cell->setObjectName(QStringLiteral("remarkCell"));
  auto* layout = new QHBoxLayout(cell);
  layout->setContentsMargins(kRemarkLeftSpace, 0, kRemarkRightSpace, 0);
  layout->setSpacing(kRemarkIconGap);
  auto* icon = new QPushButton(cell);
  icon->setObjectName(QStringLiteral("remarkIcon"));
  styleFlatIconButton(icon, kRemarkIconSize);
  icon->setIcon(AppImages::pixmap(QStringLiteral("images/favorite_edit.png")));
  icon->setIconSize(kRemarkIconSize);
  new HoverTracker(icon, [icon](bool over) {
    icon->setIcon(AppImages::pixmap(over ? QStringLiteral("images/favorite_edit_hover.png")
                                         : QStringLiteral("images/favorite_edit.png")));
  });
  icon->installEventFilter(this);
  icon->setProperty(kIpProperty, QString::fromStdString(entry.ip));
  QLineEdit* field = remarkFieldIn(cell);
  field->setProperty(kIpProperty, QString::fromStdString(entry.ip));
  const auto draft = saves_->drafts.find(entry.ip);
  field->setText(draft != saves_->drafts.end() ? draft->second : QString::fromStdString(entry.remark));
  field->setCursorPosition(0);
  connect(field, &QLineEdit::textEdited, this,
          [saves = saves_, ip = entry.ip](const QString& text) { saves->drafts[ip] = text; });
  // Return ends the edit as leaving the field does, so leaving it afterwards sends nothing more.
  connect(field, &QLineEdit::returnPressed, field, [field] { field->clearFocus(); });
  field->installEventFilter(this);
  layout->addWidget(icon);
  layout->addWidget(field, 1);
  return cell;
}

QLineEdit* HomeRightFavoriteListView::remarkFieldIn(QWidget* cell) const {
  auto* field = new QLineEdit(cell);
  field->setObjectName(QStringLiteral("remarkField"));
  field->setPlaceholderText(context_.tr("Please enter remarks"));
  field->setFrame(false);
  field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: #43556B;"
                                      " font-size: 9pt; }"));
  return field;
}

int HomeRightFavoriteListView::remarkCellWidth() const {
  QWidget cell;
  const QLineEdit* field = remarkFieldIn(&cell);
  return kRemarkLeftSpace + kRemarkIconSize.width() + kRemarkIconGap +
         lineEditWidthFor(field, field->placeholderText()) + kRemarkRightSpace;
}

QLineEdit* HomeRightFavoriteListView::remarkField(int row) const {
  QWidget* cell = rows_->indexWidget(model_->index(row, FavoriteListTableModel::remark));
  return cell ? cell->findChild<QLineEdit*>(QStringLiteral("remarkField")) : nullptr;
}

bool HomeRightFavoriteListView::isRemarkField(const QWidget* widget) const {
  return widget->objectName() == QLatin1String("remarkField") && rows_->isAncestorOf(widget);
}

QPushButton* HomeRightFavoriteListView::remarkIcon(int row) const {
  QWidget* cell = rows_->indexWidget(model_->index(row, FavoriteListTableModel::remark));
  return cell ? cell->findChild<QPushButton*>(QStringLiteral("remarkIcon")) : nullptr;
}

// An empty field, or one left with the text the service holds (or is being sent), sends
// nothing. Of the replies for one IP only the newest save's counts, and the row takes the text
// that save sent: a later edit still being typed is not the saved remark. The typed text stays
// the field's until a save of exactly that text succeeded: a text on its way is not saved yet.
// A failure has shown its toast; the field keeps what the user typed, so leaving it again tries
// once more.
void HomeRightFavoriteListView::onRemarkFocusLost(const std::string& ip, QLineEdit* field) {
  const QString text = field->text();
  if (text.isEmpty()) {
    saves_->drafts.erase(ip);
    return;
  }
  saves_->drafts[ip] = text;
  if (text == remarkAtTheService(ip)) {
    if (!saves_->awaited.contains(ip)) saves_->drafts.erase(ip);
    return;
  }
  const std::uint64_t number = ++saves_->next;
  saves_->awaited[ip] = {number, text};
  HomePageController& home = context_.home;
  // The reply holds its share of the unanswered saves until the call is over, however it ends.
  auto unanswered = unansweredSaves();
  const auto answered = [saves = saves_, ip, number] {
    if (auto sent = saves->awaited.find(ip); sent != saves->awaited.end() && sent->second.number == number) {
      saves->awaited.erase(sent);
    }
  };
  home.addCollectRemarkRequest(
      ip, text.toStdString(),
      [saves = saves_, &home, ip, text, number, unanswered, answered] {
        answered();
        auto& applied = saves->applied[ip];
        if (number < applied) return;
        applied = number;
        if (auto draft = saves->drafts.find(ip); draft != saves->drafts.end() && draft->second == text) {
          saves->drafts.erase(draft);
        }
        storeRemark(home, ip, text.toStdString());
      },
      [unanswered, answered] { answered(); });
}

QString HomeRightFavoriteListView::remarkAtTheService(const std::string& ip) const {
  if (const auto sent = saves_->awaited.find(ip); sent != saves_->awaited.end()) return sent->second.text;
  for (const auto& row : context_.home.favoriteList()) {
    if (row.ip == ip) return QString::fromStdString(row.remark);
  }
  return {};
}

std::shared_ptr<FavoriteRemarkSaves::Unanswered> HomeRightFavoriteListView::unansweredSaves() {
  std::shared_ptr<FavoriteRemarkSaves::Unanswered> shared = saves_->unanswered.lock();
  if (!shared) {
    shared = std::make_shared<FavoriteRemarkSaves::Unanswered>();
    saves_->unanswered = shared;
  }
  return shared;
}

// Closing the window ends the application at once, and with it the calls still in flight: the
// remark saved as the window went would never reach the service. The end waits for their
// answers, a few seconds at most, so a service that does not answer cannot hold it up.
void HomeRightFavoriteListView::awaitUnansweredSaves() {
  std::shared_ptr<FavoriteRemarkSaves::Unanswered> unanswered = saves_->unanswered.lock();
  if (!unanswered) return;
  QEventLoop loop;
  unanswered->whenAnswered = [&loop] { loop.quit(); };
  unanswered.reset();
  QTimer::singleShot(kQuitWaitMs, &loop, &QEventLoop::quit);
  loop.exec();
  if (auto late = saves_->unanswered.lock()) late->whenAnswered = nullptr;
}

// The pencil is where a remark is edited: the field takes the focus at once. The saved remark,
// which the field may show cut, stands whole beside the pointer in a bubble that takes neither
// the pointer nor the keys, so the next click and the typing go where the user means them.
void HomeRightFavoriteListView::onRemarkIconPress(const std::string& ip, const QPoint& globalPointer) {
  // The focus first: the field it leaves closes any bubble as it saves.
  for (int row = 0; row < model_->rowCount(); ++row) {
    if (model_->row(row).ip != ip) continue;
    if (QLineEdit* field = remarkField(row)) {
      field->setFocus(Qt::MouseFocusReason);
      field->end(false);
    }
  }
  for (const auto& row : context_.home.favoriteList()) {
    // The stored remark, not the unsaved text of the field.
    if (row.ip == ip) showRemark(row.remark, globalPointer);
  }
}

void HomeRightFavoriteListView::showRemark(const std::string& remark, const QPoint& globalPointer) {
  context_.home.closeAllPopupView();
  closeRemark();
  if (remark.empty()) return;
  auto* bubble = new ToolTipBubble(QString::fromStdString(remark));
  bubble->move(globalPointer + QPoint(kRemarkBubbleOffset, kRemarkBubbleOffset));
  qApp->installEventFilter(new ClosesOnNextPress(bubble));
  bubble->show();
  remarkBubble_ = bubble;
}

void HomeRightFavoriteListView::closeRemark() {
  if (remarkBubble_) remarkBubble_->close();
}

bool HomeRightFavoriteListView::eventFilter(QObject* watched, QEvent* event) {
  if (auto* field = qobject_cast<QLineEdit*>(watched); field && event->type() == QEvent::FocusOut) {
    // The field's own menu (paste) takes the focus while it is open, and gives it back.
    if (redrawing_ || static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) return false;
    closeRemark();
    onRemarkFocusLost(field->property(kIpProperty).toString().toStdString(), field);
    return false;
  }
  if (auto* icon = qobject_cast<QPushButton*>(watched); icon && event->type() == QEvent::MouseButtonPress) {
    onRemarkIconPress(icon->property(kIpProperty).toString().toStdString(),
                      static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void HomeRightFavoriteListView::onRightPress(const QPoint& at) {
  const int row = rows_->rowAt(at.y());
  if (row < 0) return;
  if (rowMenu_) {
    rowMenu_(row, model_->row(row), TableRowPointer::rowMenuPoint(rows_, row, at));
  }
  context_.home.closeAllPopupView();
}

void HomeRightFavoriteListView::toggleRowMenu(int row, const FavoriteListModel& entry, QPoint at) {
  HomePageController& home = context_.home;
  RowContextMenu::toggle(
      home, context_.tr, {"favorite:" + entry.ip, TableRowPointer::rowOnScreen(rows_, row)},
      [&home, entry] { return home.menuViewModel.getItems(entry, std::nullopt, std::nullopt); }, at, this);
}

void HomeRightFavoriteListView::placeLoading() {
  const QRect box = rows_->geometry();
  loading_->move(box.center().x() - LoadingAnimation::kSize / 2, box.center().y() - LoadingAnimation::kSize / 2);
}

void HomeRightFavoriteListView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeLoading();
}

}  // namespace app
