/*
 * Builds the two-row filter bar and turns taps, typing and Enter into changes of the home
 * controller's filter model. A table of accessors, one entry per level, lets the same code build,
 * search and clear the fields, while a choice goes through a switch on the level. Text flows from
 * a field into the level's search and on to updateApiURL, and the IP edits follow the model by
 * watching its observables. The constructor makes the fields before the rows that lay them out,
 * and addDropDowns relies on those fields to anchor its lists.
 */
#include "pages/home/view/ispProxy/HomeRightSearchView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/ispProxy/AnchoredDropDown.h"
#include "pages/home/view/ispProxy/HomeSearchCell.h"
#include "pages/home/view/ispProxy/HomeSearchView.h"
#include "pages/home/view/ispProxy/SearchDropDownField.h"
#include "pages/login/view/InputFilters.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"
#include "utils/PlainText.h"

namespace app {

namespace {

constexpr int kRowHeight = 30;
constexpr int kIspSearchRowGap = 10;
constexpr int kIspSearchSideMargin = 20;
constexpr int kLabelGap = 8;
// The gap between two label-and-field groups. The row layouts already put kLabelGap between
// neighbours, so the rows add only the rest: 22 - 8 = 14.
constexpr int kIspSearchGroupGap = 22;
constexpr QSize kIspSearchClearIconSize{12, 12};
constexpr const char* kLabelColor = "#4E5969";

// Each level's text, list, flags and operations in the filter model.
struct LevelParts {
  // Also the translation key, with its colon.
  const char* labelKey;
  // The accessors are plain function pointers. The lambdas in the table capture nothing, so they
  // take the model as an argument and the table holds no reference to one.
  Observable<std::string>& (*text)(HomeSearchViewModel&);
  Observable<bool>& (*open)(HomeSearchViewModel&);
  Observable<bool>& (*hover)(HomeSearchViewModel&);
  void (HomeSearchViewModel::*search)(const std::string&);
  void (HomePageController::*show)();
};

// Indexed by Level, so the entries must stand in the enum's order: levelParts()[zip] is the fifth.
// A swapped pair would still compile and would tie one field to another level's text and search.
// The table is built on the first call and then shared.
const std::array<LevelParts, HomeRightSearchView::kLevels>& levelParts() {
  static const std::array<LevelParts, HomeRightSearchView::kLevels> parts{{
      {"Country:", [](HomeSearchViewModel& m) -> auto& { return m.countryController; },
       [](HomeSearchViewModel& m) -> auto& { return m.showCountrySearch; },
       [](HomeSearchViewModel& m) -> auto& { return m.countryArrowHover; }, &HomeSearchViewModel::searchCountry,
       &HomePageController::showCountrySearchView},
      {"State:", [](HomeSearchViewModel& m) -> auto& { return m.stateController; },
       [](HomeSearchViewModel& m) -> auto& { return m.showStateSearch; },
       [](HomeSearchViewModel& m) -> auto& { return m.stateArrowHover; }, &HomeSearchViewModel::searchState,
       &HomePageController::showStateSearchView},
      {"City:", [](HomeSearchViewModel& m) -> auto& { return m.cityController; },
       [](HomeSearchViewModel& m) -> auto& { return m.showCitySearch; },
       [](HomeSearchViewModel& m) -> auto& { return m.cityArrowHover; }, &HomeSearchViewModel::searchCity,
       &HomePageController::showCitySearchView},
      {"Isp:", [](HomeSearchViewModel& m) -> auto& { return m.ispController; },
       [](HomeSearchViewModel& m) -> auto& { return m.showIspSearch; },
       [](HomeSearchViewModel& m) -> auto& { return m.ispArrowHover; }, &HomeSearchViewModel::searchIsp,
       &HomePageController::showIspSearchView},
      {"Zip:", [](HomeSearchViewModel& m) -> auto& { return m.zipController; },
       [](HomeSearchViewModel& m) -> auto& { return m.showPostalSearch; },
       [](HomeSearchViewModel& m) -> auto& { return m.zipArrowHover; }, &HomeSearchViewModel::searchPostal,
       &HomePageController::showPostalSearchView},
  }};
  return parts;
}

// The key by which each entry of the level's list, as shown now, is chosen: a country's,
// state's or city's code, an ISP's or zip's name.
std::vector<std::string> shownKeys(const HomeSearchViewModel& filter, HomeRightSearchView::Level level) {
  std::vector<std::string> keys;
  // key is a pointer to member, so one lambda reads code from the three area lists and name from
  // the other two. Keys are added in list order, which keeps position i here equal to row i of the
  // list.
  const auto add = [&keys](const auto& items, const auto key) {
    for (const auto& item : items) keys.push_back(item.*key);
  };
  switch (level) {
    case HomeRightSearchView::country: add(filter.countryModels(), &CountryModel::code); break;
    case HomeRightSearchView::state: add(filter.stateModels(), &StateModel::code); break;
    case HomeRightSearchView::city: add(filter.cityModels(), &CityModel::code); break;
    case HomeRightSearchView::isp: add(filter.ispModels(), &IspModel::name); break;
    case HomeRightSearchView::zip: add(filter.postalModels(), &PostalModel::name); break;
  }
  return keys;
}

// The level's choice of the entry at position i of its list as shown now, as a tap on that
// row makes it.
void chooseShown(HomeSearchViewModel& filter, HomeRightSearchView::Level level, std::size_t i) {
  // These are copies, so the chosen key stays valid even if the choice replaces the list that it
  // came from.
  const std::vector<std::string> keys = shownKeys(filter, level);
  // A position past the end, for instance from a list that has become shorter, chooses nothing:
  // with 3 keys, i = 3 is already out.
  if (i >= keys.size()) return;
  switch (level) {
    case HomeRightSearchView::country: filter.selectCountry(keys[i]); break;
    case HomeRightSearchView::state: filter.selectState(keys[i]); break;
    case HomeRightSearchView::city: filter.selectCity(keys[i]); break;
    case HomeRightSearchView::isp: filter.selectIsp(keys[i]); break;
    case HomeRightSearchView::zip: filter.selectPostal(keys[i]); break;
  }
}

// The parent row owns the layout. With no vertical margins the controls can use the full 30 pixels
// of the row.
QHBoxLayout* rowLayout(QWidget* row) {
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(kIspSearchSideMargin, 0, kIspSearchSideMargin, 0);
  layout->setSpacing(kLabelGap);
  return layout;
}

}  // namespace

HomeRightSearchView::HomeRightSearchView(HomePageController& home, Translate tr, bool showSearchButton,
                                         QWidget* parent)
    : QWidget(parent), home_(home), tr_(std::move(tr)), showSearchButton_(showSearchButton) {
  setFixedHeight(kHeight);
  // The fields come first: firstRow and secondRow read fields_ and would otherwise lay out null
  // pointers.
  for (int level = 0; level < kLevels; ++level) fields_[level] = makeField(static_cast<Level>(level));
  auto* rows = new QVBoxLayout(this);
  // Centres the two rows: (96 - 60 - 10) / 2 leaves 13 pixels above them, and the stretch at the
  // end takes the 13 below.
  rows->setContentsMargins(0, (kHeight - 2 * kRowHeight - kIspSearchRowGap) / 2, 0, 0);
  rows->setSpacing(kIspSearchRowGap);
  rows->addWidget(firstRow());
  rows->addWidget(secondRow());
  rows->addStretch();
}

QLabel* HomeRightSearchView::label(std::string_view key, bool translated) {
  // A string_view need not end in a zero byte, so its length is passed along. The untranslated
  // path serves the dash between the IP fields.
  return textLabel(translated ? tr_(key) : QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())), 10,
                   kLabelColor, false, this);
}

// Ties a field to its level with references to the model's text, open and hover values and two
// callbacks. They point into the home controller, which must therefore outlive the field.
SearchDropDownField* HomeRightSearchView::makeField(Level level) {
  const LevelParts& parts = levelParts()[level];
  HomeSearchViewModel& filter = home_.searchViewModel;
  SearchDropDownField::Binding binding{
      parts.text(filter), parts.open(filter), parts.hover(filter),
      [&filter, search = parts.search](const std::string& text) {
        (filter.*search)(text);
        // Comes after the search, so that the link is rebuilt from what the search left in the
        // model.
        filter.updateApiURL();
      },
      // The controller by name, not through this: g++ 12's sanitizer checks of a member
      // pointer call in a lambda take the closure for this.
      [&home = home_, level, show = parts.show] {
        (home.*show)();
        // Opening the empty country field applies the country limit.
        if (level == country) home.searchViewModel.searchCountry(home.searchViewModel.countryController());
      }};
  auto* field = new SearchDropDownField(kFieldWidths[level], tr_("all"), std::move(binding), this);
  connect(field->edit(), &QLineEdit::returnPressed, this, [this, level] { chooseTyped(level); });
  return field;
}

// Enter takes the entry that the typed text names, in any case, as a tap on its row would: "de"
// chooses DE, with its states. A text that names no entry stays the filter value as typed.
void HomeRightSearchView::chooseTyped(Level level) {
  HomeSearchViewModel& filter = home_.searchViewModel;
  const std::string typed = caseFolded(fields_[level]->edit()->text().toStdString());
  const std::vector<std::string> keys = shownKeys(filter, level);
  // Both sides are folded, so "ohio" finds Ohio, but the whole key has to match: "u" does not
  // choose US. If two keys differ only in case, the first one in the list is taken.
  const auto named = std::find_if(keys.begin(), keys.end(), [&typed](const std::string& key) { return caseFolded(key) == typed; });
  // The distance from the start is the row number, so Enter ends in the same selection code as a
  // tap.
  if (named != keys.end()) chooseShown(filter, level, static_cast<std::size_t>(named - keys.begin()));
}

QWidget* HomeRightSearchView::firstRow() {
  auto* row = new QWidget(this);
  row->setFixedHeight(kRowHeight);
  auto* layout = rowLayout(row);
  for (int level = country; level <= isp; ++level) {
    // The first group starts right at the side margin and gets no gap before it.
    if (level != country) layout->addSpacing(kIspSearchGroupGap - kLabelGap);
    layout->addWidget(label(levelParts()[level].labelKey));
    layout->addWidget(fields_[level]);
  }
  layout->addStretch();
  return row;
}

QWidget* HomeRightSearchView::secondRow() {
  auto* row = new QWidget(this);
  row->setFixedHeight(kRowHeight);
  auto* layout = rowLayout(row);
  layout->addWidget(label(levelParts()[zip].labelKey));
  layout->addWidget(fields_[zip]);
  layout->addSpacing(kIspSearchGroupGap - kLabelGap);
  layout->addWidget(label("IP:"));
  // makeIpField returns the edit and also fills startIpClear_ through its reference parameter, so
  // both pointers are set by this one call.
  startIp_ = makeIpField("8.8.0.0", home_.searchViewModel.startIpController, startIpClear_);
  layout->addWidget(startIp_);
  layout->addWidget(label("-", false));
  endIp_ = makeIpField("8.8.255.0", home_.searchViewModel.endIpController, endIpClear_);
  layout->addWidget(endIp_);
  layout->addSpacing(kIspSearchGroupGap - kLabelGap);
  clear_ = linkButton(tr_("Clear"), true, SignInStyle::kBlue, this);
  connect(clear_, &QPushButton::clicked, this, [this] { clear(); });
  // Clear empties the fields and leaves every drop-down as it stands.
  AnchoredDropDown::keepListsOnPress(clear_);
  layout->addWidget(clear_);
  // Pushes the Search button, if there is one, to the right edge, and otherwise keeps the controls
  // together on the left.
  layout->addStretch();
  if (!showSearchButton_) return row;
  search_ = new QPushButton(AppImages::pixmap(QStringLiteral("images/search_icon.png")), tr_("Search"), this);
  search_->setFixedSize(kSearchButtonWidth, kRowHeight);
  search_->setCursor(Qt::PointingHandCursor);
  // A click on the button leaves the keyboard focus where it was, for instance in a field being
  // edited.
  search_->setFocusPolicy(Qt::NoFocus);
  search_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px;"
                                        " font-size: 10pt; }"
                                        "QPushButton:pressed { background: #2457D6; }")
                             .arg(QLatin1String(SignInStyle::kBlue)));
  layout->addWidget(search_);
  return row;
}

// Joins an edit and its clear icon to an observable in both directions. A keystroke goes from the
// edit to text.set and the watcher; a change from elsewhere, such as clear(), goes from the text
// through the watcher to setText. As setText does not emit textEdited, the second path cannot feed
// back into the first.
QLineEdit* HomeRightSearchView::makeIpField(std::string_view hint, Observable<std::string>& text,
                                            QPushButton*& clearIcon) {
  auto* edit = new QLineEdit(this);
  edit->setFixedSize(kIpFieldWidth, kRowHeight);
  edit->setPlaceholderText(QString::fromUtf8(hint.data(), static_cast<qsizetype>(hint.size())));
  edit->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid %1; border-radius: 4px;"
                                     " padding: 0 24px 0 10px; color: #1F2329; font-size: 10pt; }")
                          .arg(QLatin1String(SignInStyle::kBorder)));
  applyIpAddressFilter(edit);
  clearIcon = iconButton(QStringLiteral("images/search_ic_delete.png"), kIspSearchClearIconSize, edit);
  // The icon is placed by hand inside the edit: x = 216 - 12 - 8 = 196 and y = (30 - 12) / 2 = 9.
  // The right padding of 24 in the style keeps typed text from running under it.
  clearIcon->move(kIpFieldWidth - kIspSearchClearIconSize.width() - 8, (kRowHeight - kIspSearchClearIconSize.height()) / 2);
  QPushButton* icon = clearIcon;
  watchWhileAlive<std::string>(edit, text, [edit, icon](const std::string& value) {
    const QString shown = QString::fromStdString(value);
    // While the user types, the edit already shows the value. Setting it again would move the
    // cursor to the end and disturb a change in the middle of an address.
    if (edit->text() != shown) edit->setText(shown);
    icon->setVisible(!value.empty());
  });
  connect(edit, &QLineEdit::textEdited, this, [this, &text](const QString& value) {
    text.set(value.toStdString());
    home_.searchViewModel.updateApiURL();
  });
  connect(icon, &QPushButton::clicked, this, [this, &text] {
    // The watcher above empties the edit and hides the icon. That raises no textEdited, so the
    // link has to be updated here as well.
    text.set("");
    home_.searchViewModel.updateApiURL();
  });
  return edit;
}

std::array<HomeSearchView*, HomeRightSearchView::kLevels> HomeRightSearchView::addDropDowns(QWidget* area) {
  HomeSearchViewModel& filter = home_.searchViewModel;
  std::array<HomeSearchView*, kLevels> views{};
  for (int each = 0; each < kLevels; ++each) {
    const auto level = static_cast<Level>(each);
    // Each handler takes the entry at the tapped position of the list as it stands then.
    views[level] = new HomeSearchView(area, fields_[level], levelParts()[level].open(filter), [&filter, level](int i) {
      // A negative position is dropped before the cast, which would turn -1 into a huge index.
      if (i >= 0) chooseShown(filter, level, static_cast<std::size_t>(i));
    });
  }
  // The lists hold different item types, so each one is attached by its own call outside the loop.
  views[country]->showItems(filter.countryModels, [](const CountryModel& item) { return searchCellText(item); });
  views[state]->showItems(filter.stateModels, [](const StateModel& item) { return searchCellText(item); });
  views[city]->showItems(filter.cityModels, [](const CityModel& item) { return searchCellText(item); });
  views[isp]->showItems(filter.ispModels, [](const IspModel& item) { return searchCellText(item); });
  views[zip]->showItems(filter.postalModels, [](const PostalModel& item) { return searchCellText(item); });
  return views;
}

void HomeRightSearchView::clear() {
  HomeSearchViewModel& filter = home_.searchViewModel;
  for (const LevelParts& parts : levelParts()) {
    // The text is emptied before the level's search runs with the same empty string, so the search
    // does not meet the old value in the model.
    parts.text(filter).set("");
    (filter.*parts.search)("");
  }
  filter.startIpController.set("");
  filter.endIpController.set("");
  // Called once, after the last value is empty, rather than per field with a half-cleared filter.
  filter.updateApiURL();
}

}  // namespace app
