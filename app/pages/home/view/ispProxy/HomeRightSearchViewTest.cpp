// The filter bar as the user works it: taps into fields and on arrows, typing, choosing a row
// of a drop-down, the IP range and Clear, over the real filter model of the home controller.
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QTest>

#include <algorithm>
#include <cctype>

#include "pages/home/controller/HomeControllerFixture.h"
#include "pages/home/view/ispProxy/HomeRightSearchView.h"
#include "pages/home/view/ispProxy/HomeSearchCell.h"
#include "pages/home/view/ispProxy/HomeSearchView.h"
#include "pages/home/view/ispProxy/SearchDropDownField.h"
#include "pages/home/view/ispProxy/IspViewTestSupport.h"
#include "utils/TestApplication.h"
#include "utils/TestTyping.h"
#include "utils/store/PreferenceKeys.h"

namespace app::testing {
namespace {

using Level = HomeRightSearchView::Level;

// Drives the bar and its drop-downs with mouse and key events inside a real, shown widget. Bases
// are built in the written order and before the members, so WidgetApplication is up before area_,
// and a QWidget cannot be made without an application object. On the way out area_ goes first, so
// its children are gone before the fixture base is.
class HomeRightSearchViewTest : private WidgetApplication, public HomeControllerFixture {
 protected:
  void SetUp() override {
    // The language outlives a single test, so it is set here instead of being taken as found.
    ispTranslations().setCurrentLocale("en");
    filter().getLocalJsonFile();
    area_.resize(1050, 420);
    bar_ = new HomeRightSearchView(
        controller(), ispTr, true,
        &area_);
    bar_->setFixedWidth(1050);
    // The lists are children of area_ and not of the bar, so they can reach below its 96 pixels.
    dropDowns_ = bar_->addDropDowns(&area_);
    area_.show();
    // Until the area is shown and its events have run, isVisible() is false for its children and
    // clicks may meet widgets without their final geometry.
    QApplication::processEvents();
  }

  HomeSearchViewModel& filter() { return controller().searchViewModel; }
  SearchDropDownField* field(Level level) { return bar_->field(level); }
  HomeSearchView* dropDown(Level level) { return dropDowns_[level]; }
  void tapInto(Level level) { QTest::mouseClick(field(level)->edit(), Qt::LeftButton); }
  void tapArrow(Level level) { QTest::mouseClick(field(level)->arrow(), Qt::LeftButton); }
  void typeInto(Level level, const QString& text) { typeText(field(level)->edit(), text); }
  // Clicks the row that shows text, as a user would, instead of calling the model. A failed
  // ASSERT_GE leaves only this helper, so the calling test still goes on to its next line.
  void chooseRow(Level level, const QString& text) {
    QListView* list = dropDown(level)->listView();
    const int row = static_cast<int>(dropDown(level)->texts().indexOf(text));
    ASSERT_GE(row, 0) << text.toStdString() << " is not listed";
    const QModelIndex index = list->model()->index(row, 0);
    // A row outside the viewport cannot be hit by a click, so it is scrolled into view first. The
    // click then goes to the viewport, because visualRect is given in its coordinates.
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
  }
  // Listed in Level order, so openFlags()[level] is the flag of that level.
  std::vector<bool> openFlags() {
    return {filter().showCountrySearch(), filter().showStateSearch(), filter().showCitySearch(),
            filter().showIspSearch(), filter().showPostalSearch()};
  }

  // Owns the bar and the lists as its children; the raw pointers below only refer to them.
  QWidget area_;
  HomeRightSearchView* bar_ = nullptr;
  std::array<HomeSearchView*, HomeRightSearchView::kLevels> dropDowns_{};
};

TEST_F(HomeRightSearchViewTest, ATapIntoAFieldOpensItAloneAnArrowTapFlipsOnlyItsOwn) {
  // Opens a list of another level first, so that the tap into the country field has something to
  // close.
  tapArrow(Level::city);
  // The outer parentheses keep the commas inside the braces from splitting the macro's arguments.
  ASSERT_EQ(openFlags(), (std::vector<bool>{false, false, true, false, false}));
  tapInto(Level::country);
  EXPECT_EQ(openFlags(), (std::vector<bool>{true, false, false, false, false})) << "the field's tap closes the rest";
  EXPECT_TRUE(dropDown(Level::country)->isVisible());
  EXPECT_FALSE(dropDown(Level::city)->isVisible());
  EXPECT_EQ(field(Level::country)->arrowImage(), QStringLiteral("images/up_gray.png"));

  tapArrow(Level::state);
  EXPECT_EQ(openFlags(), (std::vector<bool>{true, true, false, false, false})) << "an arrow leaves the others open";
  tapInto(Level::country);
  EXPECT_EQ(openFlags(), (std::vector<bool>{true, true, false, false, false})) << "a tap into an open field changes nothing";
  tapArrow(Level::country);
  EXPECT_EQ(openFlags(), (std::vector<bool>{false, true, false, false, false}));
  EXPECT_EQ(field(Level::country)->arrowImage(), QStringLiteral("images/down_gray.png"));

  // The events are sent directly, so the result does not depend on where the real pointer is. The
  // image combines two flags: open picks up or down, hover picks blue or gray. The state list is
  // still open, so its arrow goes from up_gray to up_blue and back.
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(field(Level::state)->arrow(), &enter);
  EXPECT_TRUE(filter().stateArrowHover());
  EXPECT_EQ(field(Level::state)->arrowImage(), QStringLiteral("images/up_blue.png"));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(field(Level::state)->arrow(), &leave);
  EXPECT_FALSE(filter().stateArrowHover());
  EXPECT_EQ(field(Level::state)->arrowImage(), QStringLiteral("images/up_gray.png"));

  // Each drop-down stands under its own field, as wide as it or as its longest item needs.
  for (Level level : {Level::country, Level::state}) {
    // The list's geometry is relative to area_, while the field sits deeper inside the bar; mapTo
    // brings both into the same coordinates.
    const QRect fieldRect(field(level)->mapTo(&area_, QPoint(0, 0)), field(level)->size());
    const QRect box = dropDown(level)->geometry();
    EXPECT_EQ(box.left(), fieldRect.left());
    EXPECT_GE(box.width(), fieldRect.width());
    QListView* items = dropDown(level)->listView();
    for (int row = 0; row < items->model()->rowCount(); ++row) {
      const QModelIndex item = items->model()->index(row, 0);
      // The text has to fit between the insets on both sides. With an inset of 10, a text 80 wide
      // needs an item of at least 100.
      EXPECT_LE(items->fontMetrics().horizontalAdvance(item.data().toString()),
                items->visualRect(item).width() - 2 * HomeSearchCell::kTextInset)
          << item.data().toString().toStdString();
    }
    // QRect::bottom() is the last line inside the rectangle: from y = 13 with a height of 30 it is
    // 42, so a list that starts directly below, at 43, passes.
    EXPECT_GT(box.top(), fieldRect.bottom());
    EXPECT_EQ(box.height(), HomeSearchView::kHeight);
  }
}

TEST_F(HomeRightSearchViewTest, TypedTextIsTheFilterValueAndARowChoiceCascades) {
  tapInto(Level::country);
  // The ideograph between the two letters is dropped while they stay, so the field ends up with
  // "us".
  typeInto(Level::country, QStringLiteral("u中s"));
  EXPECT_EQ(filter().countryController(), "us") << "ideographs are never taken";
  EXPECT_EQ(filter().lastApiValues.country(), "us") << "the typed text is already the link's value";
  ASSERT_TRUE(filter().showCountrySearch());
  const QStringList shown = dropDown(Level::country)->texts();
  ASSERT_FALSE(shown.isEmpty());
  // The typed text narrows the list without regard to case: "us" keeps US listed, which the next
  // step relies on.
  for (const QString& code : shown) EXPECT_TRUE(code.contains(QStringLiteral("us"), Qt::CaseInsensitive)) << code.toStdString();

  chooseRow(Level::country, QStringLiteral("US"));
  // The choice replaces the typed "us" with the code as it is listed.
  EXPECT_EQ(filter().countryController(), "US");
  EXPECT_EQ(field(Level::country)->edit()->text(), QStringLiteral("US"));
  EXPECT_FALSE(filter().showCountrySearch()) << "a choice closes its drop-down";
  EXPECT_FALSE(dropDown(Level::country)->isVisible());

  // The order matters: the country chosen above decides which states are listed, and the state
  // decides the cities, so each choice prepares the next list.
  tapInto(Level::state);
  chooseRow(Level::state, QStringLiteral("Ohio"));
  tapInto(Level::city);
  chooseRow(Level::city, QStringLiteral("Columbus"));
  EXPECT_EQ(filter().stateController(), "Ohio");
  EXPECT_EQ(filter().cityController(), "Columbus");
  EXPECT_EQ(field(Level::city)->edit()->text(), QStringLiteral("Columbus"));
  EXPECT_EQ(openFlags(), (std::vector<bool>(5, false)));
}

// Enter in a field takes the entry its text names, in any case, as a tap on that row does: the
// country's own states, the state's own cities. A text that names no entry stays the filter
// value as typed, and the options stay as they were.
TEST_F(HomeRightSearchViewTest, EnterChoosesTheEntryTheTypedTextNamesAsATapOnItsRowDoes) {
  // The area list's own states of a country and cities of a state.
  const auto listed = [&](const std::string& country, const std::string& state) {
    // Reads the full area list, so the expectation does not depend on how typed text narrowed the
    // shown options. listed("DE", "") gives the state codes of DE, and listed("US", "Ohio") gives
    // the city codes of Ohio.
    std::vector<std::string> codes;
    for (const CountryModel& each : filter().allCountryModels()) {
      if (each.code != country) continue;
      for (const StateModel& inside : each.states) {
        if (state.empty()) codes.push_back(inside.code);
        if (inside.code != state) continue;
        for (const CityModel& city : inside.citys) codes.push_back(city.code);
      }
    }
    return codes;
  };
  // Takes states and cities alike, since both have a code, and keeps their order, which the
  // comparison checks too.
  const auto codes = [](const auto& items) {
    std::vector<std::string> shown;
    for (const auto& item : items) shown.push_back(item.code);
    return shown;
  };
  const struct {
    const char* what;
    Level level;
    const char* typed;
    std::string text;  // the field's text after Enter
    bool chosen;       // Enter chose an entry, which closes the drop-down
    // The options then, where the case looks at them.
    std::vector<std::string> states, cities;
  } cases[] = {
      {"a country code", Level::country, "DE", "DE", true, listed("DE", ""), {}},
      {"a country code in lower case", Level::country, "de", "DE", true, listed("DE", ""), {}},
      {"a state of the chosen country", Level::state, "ohio", "Ohio", true, {}, listed("US", "Ohio")},
      {"a text that names no country", Level::country, "Qx", "Qx", false, listed("US", ""), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Together with the choice of US below, this gives each case the same start, whatever the case
    // before it chose.
    QTest::mouseClick(bar_->clearLink(), Qt::LeftButton);
    tapInto(Level::country);
    chooseRow(Level::country, QStringLiteral("US"));
    // Guards the starting point: the last case expects these states to be unchanged, which would
    // prove little if they had not been there.
    ASSERT_EQ(codes(filter().stateModels()), listed("US", ""));
    // In a country case this opens the list again, because choosing US has closed it.
    tapInto(c.level);
    QLineEdit* edit = field(c.level)->edit();
    // The country field holds US here. Without the selection the typed text would be added to it
    // instead of replacing it.
    edit->selectAll();
    typeInto(c.level, QString::fromLatin1(c.typed));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text().toStdString(), c.text);
    // An empty expectation means that the case does not look at these options, not that they
    // should be empty.
    if (!c.states.empty()) {
      EXPECT_EQ(codes(filter().stateModels()), c.states);
    }
    if (!c.cities.empty()) {
      EXPECT_EQ(codes(filter().cityModels()), c.cities);
    }
    EXPECT_EQ(openFlags()[c.level], !c.chosen);
    // A case that chooses nothing leaves its list open; closing it here lets the next case start
    // with closed lists.
    controller().closeAllPopupView();
  }
}

TEST_F(HomeRightSearchViewTest, OpeningTheEmptyCountryFieldAppliesTheCountryLimit) {
  // Has to be stored before the tap, because the limit takes effect when the empty field opens.
  config().preferences().setText(prefs::kLimitCountry, "US,GB");
  tapInto(Level::country);
  EXPECT_EQ(dropDown(Level::country)->texts(), (QStringList{"US", "GB"}));
  typeInto(Level::country, QStringLiteral("g"));
  tapInto(Level::country);
  EXPECT_EQ(filter().countryController(), "g") << "a tap into the open field changes nothing";
}

TEST_F(HomeRightSearchViewTest, IpFieldsTakeDigitsAndDotsAndClearEmptiesEverythingWithoutLoading) {
  QLineEdit* start = bar_->startIpEdit();
  // The letters are dropped and the rest is kept in order: 8a.8.x0.0 becomes 8.8.0.0.
  typeText(start, QStringLiteral("8a.8.x0.0"));
  EXPECT_EQ(filter().startIpController(), "8.8.0.0");
  EXPECT_EQ(filter().lastApiValues.start(), "8.8.0.0");
  EXPECT_TRUE(bar_->startIpClear()->isVisible());
  EXPECT_FALSE(bar_->endIpClear()->isVisible());
  QTest::mouseClick(bar_->startIpClear(), Qt::LeftButton);
  EXPECT_EQ(start->text(), QString());
  EXPECT_FALSE(bar_->startIpClear()->isVisible());

  // Chosen through the model and not by clicks, which is enough to give Clear two levels to empty.
  filter().selectCountry("US");
  filter().selectState("Ohio");
  typeText(start, QStringLiteral("8.8.0.0"));
  typeText(bar_->endIpEdit(), QStringLiteral("8.8.255.0"));
  // Gives Clear an open list to leave alone, which is checked below.
  tapArrow(Level::isp);
  // Counted beforehand, since earlier steps may already have asked for lines; the test looks only
  // for growth.
  const auto linesAsked = sandbox_.recordsOf("/api/v2/get_line_list").size();
  QTest::mouseClick(bar_->clearLink(), Qt::LeftButton);
  for (int level = 0; level < HomeRightSearchView::kLevels; ++level) {
    EXPECT_EQ(field(static_cast<Level>(level))->edit()->text(), QString()) << level;
  }
  EXPECT_EQ(start->text(), QString());
  EXPECT_EQ(bar_->endIpEdit()->text(), QString());
  EXPECT_FALSE(bar_->startIpClear()->isVisible());
  EXPECT_FALSE(bar_->endIpClear()->isVisible());
  EXPECT_EQ(dropDown(Level::country)->texts().size(), static_cast<qsizetype>(filter().allCountryModels().size()));
  // An empty level stands as "all" in the link's values.
  EXPECT_EQ(filter().lastApiValues.country(), "all");
  EXPECT_EQ(filter().lastApiValues.state(), "all");
  EXPECT_TRUE(filter().showIspSearch()) << "Clear leaves the drop-downs as they are";
  // Keeps the event loop running for 200 ms, so that a request sent with a delay would be recorded
  // too. An immediate comparison could pass too early.
  QTest::qWait(200);
  EXPECT_EQ(sandbox_.recordsOf("/api/v2/get_line_list").size(), linesAsked) << "Clear does not reload the list";
}

// A plain TEST without the fixture, since searchCellText is called directly on items. Each item
// gets just the field that is expected to show.
TEST(HomeSearchCellText, EachKindOfItemShowsItsOwnField) {
  CountryModel country;
  country.code = "US";
  StateModel state;
  state.code = "Ohio";
  CityModel city;
  city.code = "Columbus";
  IspModel isp;
  isp.name = "AT&T";
  PostalModel postal;
  postal.name = "43004";
  StaticIpInfoModel staticCountry;
  staticCountry.country = "JP";
  StaticIpInfoListModel package;
  package.pak_name = "30 days";
  SettingLanguageModel language;
  language.name = "ไทย";
  EXPECT_EQ(searchCellText(country), QStringLiteral("US"));
  EXPECT_EQ(searchCellText(state), QStringLiteral("Ohio"));
  EXPECT_EQ(searchCellText(city), QStringLiteral("Columbus"));
  EXPECT_EQ(searchCellText(isp), QStringLiteral("AT&T"));
  EXPECT_EQ(searchCellText(postal), QStringLiteral("43004"));
  EXPECT_EQ(searchCellText(staticCountry), QStringLiteral("JP"));
  EXPECT_EQ(searchCellText(package), QStringLiteral("30 days"));
  EXPECT_EQ(searchCellText(language), QStringLiteral("ไทย"));
  // In Thai the translation differs from its key, which gives the check against "all" its meaning.
  ispTranslations().setCurrentLocale("th");
  const auto tr = ispTr;
  EXPECT_EQ(searchCellText(std::string("all"), tr), QString::fromStdString(ispTranslations().tr("all")));
  EXPECT_NE(searchCellText(std::string("all"), tr), QStringLiteral("all")) << "a text item is a key";
  EXPECT_EQ(searchCellText(std::string("No such key"), tr), QStringLiteral("No such key"))
      << "a key in no table shows as written";
  // Puts the language back for tests that run later. A failed EXPECT does not end the test, so
  // this line is reached even then.
  ispTranslations().setCurrentLocale("en");
}

}  // namespace
}  // namespace app::testing
