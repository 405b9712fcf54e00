// The Detection Settings pane against the stand-in service and the in-process engine: what it
// picks is what the next binding of a line makes the engine do.
#include <QApplication>
#include <algorithm>
#include <QTest>

#include <gtest/gtest.h>

#include "pages/home/view/ispProxy/IspDetectionSearchView.h"
#include "pages/home/view/ispProxy/IspDetectionTargetFields.h"
#include "pages/home/view/ispProxy/IspDetectionTestFixture.h"
#include "pages/home/view/ispProxy/SearchDropDownField.h"
#include "pages/home/view/settings/HomeDetectionSettingRightView.h"
#include "pages/home/view/settings/HomeSettingsView.h"

namespace app {
namespace {

using testing::kDetectHost;
using testing::waitFor;

class DetectionSettingsPaneTest : public testing::DetectionWindowFixture,
                                  public ::testing::WithParamInterface<const char*> {
 protected:
  HomeDetectionSettingRightView& openPane() {
    click(topBar().tab(3));
    QApplication::processEvents();
    auto* settings = dynamic_cast<HomeSettingsView*>(page().modePanel());
    EXPECT_NE(settings, nullptr);
    click(settings->leftView()->paneButton(1));
    QApplication::processEvents();
    auto* pane = dynamic_cast<HomeDetectionSettingRightView*>(settings->pane());
    EXPECT_NE(pane, nullptr);
    return *pane;
  }
  // Binds the next line of the proxy list to the first port; true when the engine bound it.
  bool bindNextLine() {
    std::optional<bool> bound;
    const LineModel line = home().lineList().at(next_++);
    home().setPortSession(std::to_string(beginPort()), SetPortType::formProxyList, {line, {}, {}}, false,
                          [&bound](bool ok) { bound = ok; });
    EXPECT_TRUE(waitFor([&] { return bound.has_value(); }, 30000));
    return bound.value_or(false);
  }
  std::size_t next_ = 0;
};

TEST_P(DetectionSettingsPaneTest, RapidChosenHereMakesTheNextBindingARapidCheck) {
  storeLanguage(GetParam());
  startSignedIn(3);
  HomeDetectionSettingRightView& pane = openPane();
  ASSERT_FALSE(HasFailure());
  auto* host = pane.targetFields()->hostField()->edit();
  click(host);
  typeInto(host, QString::fromLatin1(kDetectHost));
  QTest::keyClick(host, Qt::Key_Return);
  EXPECT_EQ(home().detectUrlController(), kDetectHost);
  home().searchViewModel.showSettingDetectUrlSearch.set(false);

  // Accurate first dials the host itself, which only the exit knows: the engine refuses.
  const auto events = logged("DetectionMode");
  click(pane.modeRadio(1));
  EXPECT_EQ(home().extractType(), 1);
  EXPECT_FALSE(bindNextLine());
  // Rapid checks through the exit only: the engine got check_type "0" and binds.
  click(pane.modeRadio(0));
  EXPECT_EQ(home().extractType(), 0);
  EXPECT_TRUE(pane.modeLabel(0)->styleSheet().contains(QLatin1String("#0086FF")));
  EXPECT_TRUE(bindNextLine());
  QTest::qWait(200);
  EXPECT_EQ(logged("DetectionMode"), events) << "the pane's choice sends no usage event";
  shot("settings-detection");

  // The pane's host list has no "Search history" header; a recommended pick fills the field.
  auto* fields = pane.targetFields();
  auto& search = home().searchViewModel;
  search.showSettingDetectHttpSearch.set(true);
  click(fields->hostField()->edit());
  EXPECT_TRUE(search.showSettingDetectUrlSearch());
  EXPECT_FALSE(search.showSettingDetectHttpSearch());
  EXPECT_FALSE(search.showDetectUrlSearch()) << "the dialog's list is not the pane's";
  std::vector<std::string> urls;
  for (auto* cell : fields->hostList()->cells()) urls.push_back(cell->entry().url);
  const std::string first = HomePageController::kFirstDefaultHost;
  const std::string second = HomePageController::kSecondDefaultHost;
  EXPECT_EQ(urls, (std::vector<std::string>{kDetectHost, "Recommend", first, second}));
  shot("settings-detection-hostlist");
  click(fields->hostList()->cells()[3]);
  EXPECT_EQ(home().detectUrlController(), second);
  EXPECT_FALSE(search.showSettingDetectUrlSearch());
  EXPECT_EQ(home().detectUrlList().size(), 1u);

  // The protocol list through its arrow leaves the host list alone; a free tap closes both.
  click(fields->hostField()->arrow());
  click(fields->protocolField()->arrow());
  EXPECT_TRUE(search.showSettingDetectUrlSearch());
  EXPECT_TRUE(search.showSettingDetectHttpSearch());
  QTest::mouseClick(&pane, Qt::LeftButton, {}, QPoint(pane.width() - 10, pane.height() - 10));
  EXPECT_FALSE(search.showSettingDetectUrlSearch());
  EXPECT_FALSE(search.showSettingDetectHttpSearch());
}

INSTANTIATE_TEST_SUITE_P(Locales, DetectionSettingsPaneTest, ::testing::Values("en", "zh-tw", "th", "ru"),
                         [](const auto& info) {
                           std::string name = info.param;
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

}  // namespace
}  // namespace app
