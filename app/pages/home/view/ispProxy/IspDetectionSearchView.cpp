/*
 * Builds the host list from one cell per entry and hands the protocol texts, translated, to the
 * shared drop-down. setRows replaces the whole column of cells on each call and keeps them in
 * cells_, from whose count boxHeight derives the height. Cells report clicks by their index in the
 * rows last given, so the handlers have to read it against that same list.
 */
#include "pages/home/view/ispProxy/IspDetectionSearchView.h"

#include <QVBoxLayout>

#include <algorithm>

#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/ispProxy/HomeSearchCell.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {
namespace {

// The box's border and the margin inside it, above and below the rows.
constexpr int kBoxPadding = 2 * (1 + 1);

}  // namespace

IspDetectionSearchView::IspDetectionSearchView(QWidget* page, QWidget* anchor, Observable<bool>& open, Index onSelect,
                                               Index onDelete)
    : AnchoredDropDown(page, anchor),
      scroll_(new QScrollArea(this)),
      onSelect_(std::move(onSelect)),
      onDelete_(std::move(onDelete)) {
  setObjectName(QStringLiteral("ispDetectionSearchView"));
  // A QWidget subclass without painting of its own shows a style sheet's background and border
  // only with this attribute.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#ispDetectionSearchView { background: white; border: 1px solid #E6E7F6; border-radius: 4px; }"
                               "QScrollArea, QScrollArea > QWidget > QWidget { background: white; border: none; }") +
                thinScrollBarStyle());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->addWidget(scroll_);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidgetResizable(true);
  followOpenFlag(open);
}

void IspDetectionSearchView::setRows(const std::vector<DetectURLModel>& rows) {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  cells_.clear();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // An entry whose type is not 0 is marked as a header. Either callback may be an empty
    // function, so it is tested before the call.
    cells_.push_back(new HomeSearchUrlCell(
        rows[i], rows[i].type != 0, [this, i] { if (onSelect_) onSelect_(i); },
        [this, i] { if (onDelete_) onDelete_(i); }));
    layout->addWidget(cells_.back());
  }
  layout->addStretch(1);
  // The old rows go later: the tap that changed the list may still be running in one of them.
  if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
  // setWidget deletes a widget still in place at once, which is why takeWidget has to come first.
  scroll_->setWidget(column);
  if (!isHidden()) place();
}

// Without rows the height is the bare padding of 4; each cell adds kHeight until the cap of 302,
// beyond which the list scrolls.
int IspDetectionSearchView::boxHeight() const {
  const int rows = static_cast<int>(cells_.size()) * HomeSearchUrlCell::kHeight + kBoxPadding;
  return std::min(rows, kMaxHeight);
}

IspDetectionHttpSelectView::IspDetectionHttpSelectView(QWidget* page, QWidget* anchor, Observable<bool>& open,
                                                       const std::vector<std::string>& texts,
                                                       const std::function<QString(std::string_view)>& tr,
                                                       Select onSelect)
    : HomeSearchView(page, anchor, open, std::move(onSelect)) {
  QStringList shown;
  for (const auto& text : texts) shown.append(searchCellText(text, tr));
  setTexts(shown);
}

}  // namespace app
