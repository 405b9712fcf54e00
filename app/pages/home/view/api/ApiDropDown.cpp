/*
 * Provides a closed field and the list that drops down from an anchor widget. The two do not call
 * each other: the field flips an open flag, and a list given the same flag follows it. A clicked
 * row hands its text to the caller's callback, and the field redraws when the observed value
 * changes. The rows are rebuilt from the observed options and the typed search text, and the box
 * height follows from the number of rows.
 */
#include "pages/home/view/api/ApiDropDown.h"

#include <QResizeEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "pages/home/view/api/ApiWidgets.h"
#include "pages/home/view/api/HomeApiSearchViewModel.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"

namespace app {

// The given width is an upper limit, not a fixed size: a narrower layout may shrink the field, and
// show then shortens the text. The hint is a function called at each redraw, so a changed hint
// text appears the next time the field is drawn without a value.
ApiDropDownField::ApiDropDownField(int width, Observable<std::optional<std::string>>& value,
                                   std::function<QString()> hint, Observable<bool>& open, QWidget* parent)
    : QFrame(parent),
      widest_(width),
      value_(value),
      open_(open),
      hint_(std::move(hint)),
      text_(new QLabel(this)),
      arrow_(new QLabel(this)) {
  setObjectName(QStringLiteral("apiDropDownField"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setMinimumSize(minimumSizeHint());
  setMaximumSize(width, kHeight);
  resize(width, kHeight);
  setCursor(Qt::PointingHandCursor);
  setStyleSheet(QStringLiteral("#apiDropDownField { background: white; border: 1px solid %1; border-radius: 4px; }")
                    .arg(QLatin1String(ApiStyle::kLightBorder)));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 0, 8, 0);
  row->addWidget(text_, 1);
  row->addWidget(arrow_);
  watchWhileAlive<std::optional<std::string>>(this, value, [this](const auto& v) { show(v); });
  watchWhileAlive<bool>(this, open, [this](bool on) {
    arrow_->setPixmap(AppImages::pixmap(on ? QStringLiteral("images/up_blue.png") : QStringLiteral("images/down_gray.png")));
  });
}

void ApiDropDownField::show(const std::optional<std::string>& value) {
  showsHint_ = !value;
  const QString shown = value ? QString::fromStdString(*value) : hint_();
  // 40 is kept free: 18 for the side margins and the rest for the arrow and the gap before it. A
  // field 200 wide cuts its text at 160.
  text_->setText(text_->fontMetrics().elidedText(shown, Qt::ElideRight, width() - 40));
  // The tooltip carries the uncut value; for a hint it is cleared, so that an earlier value does
  // not linger there.
  text_->setToolTip(value ? shown : QString());
  text_->setStyleSheet(QStringLiteral("color: %1; font-size: 10pt;")
                           .arg(QLatin1String(value ? ApiStyle::kDark : ApiStyle::kPale)));
}

void ApiDropDownField::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // Starts again from the stored value, because the label may hold a text already cut for the old
  // width and could not grow back.
  show(value_());
}

void ApiDropDownField::mousePressEvent(QMouseEvent* event) {
  // Accepting the press keeps it from travelling on to the parent widget. The button is not
  // checked, so a right click toggles the list too.
  event->accept();
  open_.set(!open_());
}

ApiDropDownList::ApiDropDownList(QWidget* page, QWidget* anchor, Observable<bool>& open,
                                 Observable<std::vector<std::string>>& options, const QString& searchHint,
                                 Choose choose)
    : AnchoredDropDown(page, anchor), options_(options), list_(new QListWidget(this)) {
  setObjectName(QStringLiteral("apiDropDownList"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#apiDropDownList { background: white; border: 1px solid #DCDFE6; border-radius: 4px; }"
                               "QListWidget { border: none; background: white; outline: none; color: %1; font-size: 10pt; }"
                               "QListWidget::item { height: %2px; padding-left: 8px; }"
                               "QListWidget::item:hover { color: %3; background: #F5F9FF; }")
                    .arg(QLatin1String(ApiStyle::kDark))
                    .arg(kRowHeight)
                    .arg(QLatin1String(ApiStyle::kBlue)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(1, 3, 1, 3);
  column->setSpacing(2);
  // An empty hint means a list without a search box; fill and boxHeight therefore test search_
  // before using it.
  if (!searchHint.isEmpty()) {
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(searchHint);
    search_->setFixedHeight(kSearchHeight - 4);
    search_->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 4px; padding: 0 6px;"
                                          " margin: 0 4px; font-size: 10pt; color: %2; }")
                               .arg(QLatin1String(ApiStyle::kLightBorder), QLatin1String(ApiStyle::kDark)));
    column->addWidget(search_);
    connect(search_, &QLineEdit::textChanged, this, [this] { fill(); });
  }
  column->addWidget(list_, 1);
  list_->setMouseTracking(true);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Lets the view measure one row for all, which holds because fill gives each row the same
  // height.
  list_->setUniformItemSizes(true);
  // The handler passes on the row's text, not its index, so two equal options cannot be told
  // apart. Storing the choice and resetting the open flag are not done here.
  connect(list_, &QListWidget::itemClicked, this, [choose = std::move(choose)](QListWidgetItem* item) {
    if (item && choose) choose(item->text().toStdString());
  });
  watchWhileAlive<std::vector<std::string>>(this, options, [this](const auto&) { fill(); });
  // Comes last, so the list and its search box exist before the flag can show them.
  followOpenFlag(open);
}

// Returns the rows left by the search, in their order on screen, not the full set of options.
QStringList ApiDropDownList::shownTexts() const {
  QStringList texts;
  for (int i = 0; i < list_->count(); ++i) texts.append(list_->item(i)->text());
  return texts;
}

// Rebuilds the rows from scratch. clear() deletes the old items, so no item pointer may be kept
// across a call; each new item adds itself to list_, which owns it.
void ApiDropDownList::fill() {
  const std::string typed = search_ ? search_->text().toStdString() : std::string();
  list_->clear();
  for (const auto& option : HomeApiSearchViewModel::matching(options_(), typed)) {
    auto* item = new QListWidgetItem(QString::fromStdString(option), list_);
    item->setSizeHint({0, kRowHeight});
    item->setToolTip(item->text());
  }
  // A new row count changes boxHeight, so an open list is placed again; a hidden one is left
  // alone.
  if (isVisible()) place();
}

// The 8 is the column's top and bottom margins of 3 each plus its spacing of 2. An empty list
// still gets the height of one row, and from kMaxHeight on the rows scroll.
int ApiDropDownList::boxHeight() const {
  const int rows = std::max(list_->count(), 1) * kRowHeight + 8 + (search_ ? kSearchHeight : 0);
  return std::min(rows, kMaxHeight);
}

}  // namespace app
