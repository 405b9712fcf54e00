/*
 * Lays out the type field and the keyword search, and links both to the state in Binding. Choosing
 * a type stores its index, closes the drop-down and updates the shown text, but leaves the search
 * to the user. Binding holds references, so the observables and the index must outlive the bar.
 */
#include "pages/home/view/ispProxy/ListSearchBar.h"

#include <QHBoxLayout>

#include "pages/home/view/ispProxy/HomeSearchView.h"
#include "pages/home/view/ispProxy/KeywordSearchBox.h"
#include "pages/home/view/ispProxy/SearchDropDownField.h"

namespace app {

namespace {
constexpr int kSearchBarSideMargin = 20;
constexpr int kTypeGap = 14;
// The position here is the value of typeIndex, so index 2 is the port proxy; reordering the keys
// would change what a stored index means.
constexpr const char* kTypeKeys[] = {"All", "IP extracted from API", "IP extracted from port proxy"};
}  // namespace

ListSearchBar::ListSearchBar(Binding binding, Translate tr, QWidget* parent)
    : QWidget(parent), binding_(std::move(binding)), tr_(std::move(tr)) {
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kSearchBarSideMargin, 0, kSearchBarSideMargin, 0);
  row->setSpacing(0);
  row->addStretch();

  type_ = new SearchDropDownField(kTypeWidth, tr_("All"),
                                  {binding_.typeText, binding_.typeOpen, typeArrowHover_, {}, binding_.openType}, this);
  type_->edit()->setReadOnly(true);
  // The chosen type reads in the language shown (the filter starts on the key of "All").
  if (binding_.typeIndex >= 0 && binding_.typeIndex < static_cast<int>(std::size(kTypeKeys))) {
    // An index outside the table leaves the text as it was.
    binding_.typeText.set(tr_(kTypeKeys[binding_.typeIndex]).toStdString());
  }
  // Fitted to all the types, not just the chosen one, so that a later choice fits too.
  type_->fitTexts(typeTexts());
  row->addWidget(type_);
  row->addSpacing(kTypeGap);

  // The true makes the clear icon search as well. The lambda reaches binding_ through this, so the
  // bar must be alive whenever a search starts.
  const KeywordSearchBox keyword = KeywordSearchBox::build(binding_.keyword, tr_(binding_.hintKey), tr_("Search"),
                                                           [this] { binding_.search(); }, true, row, this);
  box_ = keyword.box;
  clear_ = keyword.clear;
  search_ = keyword.search;
}

// The type field watches the arrow's hover flag, a member here: it goes first.
ListSearchBar::~ListSearchBar() { delete type_; }

HomeSearchView* ListSearchBar::addTypeDropDown(QWidget* page) {
  // The view is made with page, not the bar, as its parent, yet its callback uses the bar's
  // members; the bar must still exist when a choice arrives.
  auto* view = new HomeSearchView(page, type_, binding_.typeOpen, [this](int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kTypeKeys))) return;
    binding_.typeIndex = index;
    binding_.typeOpen.set(false);
    binding_.typeText.set(tr_(kTypeKeys[index]).toStdString());
  });
  view->setTexts(typeTexts());
  return view;
}

QStringList ListSearchBar::typeTexts() const {
  QStringList texts;
  for (const char* key : kTypeKeys) texts.append(tr_(key));
  return texts;
}

}  // namespace app
