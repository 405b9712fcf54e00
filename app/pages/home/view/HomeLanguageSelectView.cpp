/*
 * Draws the language rows and the dialog that holds them. The dialog watches the settings view
 * model's language list and rebuilds its rows when the list reports a change; a row keeps a copy
 * of its language and never alters it. A click travels from the row to the dialog's callback as an
 * index, and the mark moves once the changed list comes back through the watcher. The title is set
 * apart from the rows, by retranslate().
 */
#include "pages/home/view/HomeLanguageSelectView.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include "common/DialogHost.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"

namespace app {

HomeLanguageSelectCell::HomeLanguageSelectCell(SettingLanguageModel language, std::function<void()> onClick,
                                               QWidget* parent)
    : QWidget(parent), language_(std::move(language)), onClick_(std::move(onClick)) {
  // Four rows fill the list's 120 pixels (4 x 30); more of them scroll.
  setFixedHeight(kHeight);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
}

QString HomeLanguageSelectCell::markImage() const {
  if (language_.isSelected) return QStringLiteral("images/language_sel.png");
  return hovered_ ? QStringLiteral("images/language_hov.png") : QStringLiteral("images/language_nor.png");
}

void HomeLanguageSelectCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (hovered_) painter.fillRect(rect(), QColor(HomeStyle::kBand));
  constexpr int kInset = 20;
  // In a row 390 wide the mark starts at 390 - 20 - 14 = 356 and lies (30 - 14) / 2 = 8 from the
  // top, which leaves the name 356 - 10 - 20 = 326 pixels before it is elided.
  const QRect mark(width() - kInset - kMark, (height() - kMark) / 2, kMark, kMark);
  painter.drawPixmap(mark, AppImages::pixmap(markImage()));
  const QRect text(kInset, 0, mark.left() - 10 - kInset, height());
  painter.setPen(QColor(language_.isSelected ? HomeStyle::kBlue : HomeStyle::kText));
  const QString name = QString::fromStdString(language_.name);
  painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(name, Qt::ElideRight, text.width()));
}

void HomeLanguageSelectCell::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  hovered_ = true;
  update();
}

void HomeLanguageSelectCell::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  hovered_ = false;
  update();
}

// A release outside the row cancels the click. The callback comes last, as it may lead to
// rebuildRows() replacing this row, and no member should be touched after it.
void HomeLanguageSelectCell::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick_) onClick_();
}

HomeLanguageSelectView::HomeLanguageSelectView(const HomeViewContext& context, std::function<void(std::size_t)> onPick,
                                               QWidget* parent)
    : QFrame(parent),
      context_(context),
      onPick_(std::move(onPick)),
      title_(textLabel({}, 13, HomeStyle::kText, true)),
      close_(iconButton(QStringLiteral("images/PortForwardList_close.png"), {16, 16})),
      list_(new QScrollArea) {
  styleAlertCard(this, kSize.width());
  setFixedSize(kSize);

  auto* header = new QWidget;
  header->setFixedHeight(kHeaderHeight);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(20, 0, 16, 0);
  headerRow->setSpacing(8);
  headerRow->addWidget(imageLabel(QStringLiteral("images/personalCenter_logo.png")));
  headerRow->addWidget(title_, 1);
  headerRow->addWidget(close_);

  list_->setFixedHeight(kListHeight);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setWidgetResizable(true);
  list_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: white; }") +
                       thinScrollBarStyle());

  auto* layout = new QVBoxLayout(this);
  // The bottom margin takes what header and list leave: 196 - 40 - 120 = 36.
  layout->setContentsMargins(0, 0, 0, kSize.height() - kHeaderHeight - kListHeight);
  layout->setSpacing(0);
  layout->addWidget(header);
  layout->addWidget(list_);

  retranslate();
  connect(close_, &QPushButton::clicked, this, [this] { context_.host.close(this); });
  watchWhileAlive<std::vector<SettingLanguageModel>>(this, context.home.settingViewModel.languageList,
                                                     [this](const auto& languages) { rebuildRows(languages); });
}

void HomeLanguageSelectView::retranslate() { title_->setText(context_.tr("Language")); }

void HomeLanguageSelectView::rebuildRows(const std::vector<SettingLanguageModel>& languages) {
  // Read before the old rows are taken out, and put back once the new ones are in, where the bar
  // bounds it to its range.
  const int scrolled = list_->verticalScrollBar()->value();
  auto* rows = new QWidget;
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (std::size_t index = 0; index < languages.size(); ++index) {
    // The captured index stays right because a changed list gets new rows.
    column->addWidget(new HomeLanguageSelectCell(languages[index], [this, index] {
      if (onPick_) onPick_(index);
    }));
  }
  // The area stretches the rows' widget to its own height; the stretch takes the surplus, so two
  // rows stay together at the top.
  column->addStretch();
  // The old rows go later: the click that changed the list may still be running in one.
  if (QWidget* old = list_->takeWidget()) old->deleteLater();
  list_->setWidget(rows);
  list_->verticalScrollBar()->setValue(scrolled);
}

std::vector<HomeLanguageSelectCell*> HomeLanguageSelectView::cells() const {
  std::vector<HomeLanguageSelectCell*> found;
  if (!list_->widget()) return found;
  // Rows taken out but not yet deleted are no longer under this widget, so they are not found.
  for (auto* cell : list_->widget()->findChildren<HomeLanguageSelectCell*>()) found.push_back(cell);
  return found;
}

}  // namespace app
