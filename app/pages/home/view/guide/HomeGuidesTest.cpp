// The first-run guides in the window as the executable runs it: a fresh profile is walked
// through both, their holes stand over the real controls at any window size, presses outside
// their buttons change nothing, and once seen they never show again. The same for the
// detection dialog's guide.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "pages/home/view/HomeWindowFixture.h"
#include "pages/home/view/guide/GuideTestRecordStartTip.h"
#include "pages/home/view/guide/WindowGuide.h"
#include "pages/home/view/ispProxy/HomeIspProxyLeftView.h"
#include "pages/home/view/ispProxy/HomeIspProxyView.h"
#include "pages/home/view/ispProxy/HomeRightProxyListView.h"
#include "pages/home/view/ispProxy/IspDetectionView.h"

namespace app::testing {
namespace {

using Layer = HomePage::Layer;

class HomeGuidesTest : public HomeWindowFixture {
 protected:
  HomeIspProxyView* ispPage() { return dynamic_cast<HomeIspProxyView*>(page().modePanel()); }
  WindowGuide* guide(Layer layer) { return dynamic_cast<WindowGuide*>(page().layer(layer)); }

  // The hole stands over the control: its pixels are those of the window without the guide,
  // a point beside it is darker.
  void expectHoleOver(WindowGuide* shown, QWidget* control) {
    QApplication::processEvents();
    const QRect expected = QRect(shown->mapFromGlobal(control->mapToGlobal(QPoint(0, 0))), control->size());
    EXPECT_EQ(shown->hole().toRect(), expected.adjusted(-4, -4, 4, 4));
    const QImage with = window().grab().toImage();
    shown->hide();
    const QImage without = window().grab().toImage();
    shown->show();
    const qreal ratio = with.devicePixelRatio();
    const auto pixel = [ratio](const QImage& image, QPoint at) { return image.pixel((QPointF(at) * ratio).toPoint()); };
    const QPoint inside = window().mapFromGlobal(control->mapToGlobal(control->rect().center()));
    const QPoint beside = window().mapFromGlobal(shown->mapToGlobal(QPoint(shown->hole().toRect().left() - 8, expected.center().y())));
    EXPECT_EQ(pixel(with, inside), pixel(without, inside)) << "the control shows through";
    EXPECT_LT(qGray(pixel(with, beside)), qGray(pixel(without, beside)) - 40) << "the rest is dimmed";
  }
};

TEST_F(HomeGuidesTest, AFreshProfileSeesBothGuidesOverTheRealControlsAndTheLastStoresTheEnd) {
  sandbox_.stores_->preferences().remove("first_guide");
  storeSignIn();
  start();
  ASSERT_TRUE(waitFor([&] { return home().showImportantNotice(); }));
  home().showImportantNotice.set(false);
  ASSERT_TRUE(waitFor([&] { return ispPage() && ispPage()->proxyListPanel() && guide(Layer::portForwardGuide); }));
  EXPECT_EQ(guide(Layer::testRecordGuide), nullptr);
  HomeRightProxyListView* panel = ispPage()->proxyListPanel();

  for (const QSize size : {QSize(1250, 810), QSize(1600, 1000)}) {
    SCOPED_TRACE(size.width());
    window().resize(size);
    QApplication::processEvents();
    expectHoleOver(guide(Layer::portForwardGuide), panel->portForwardListButton());
  }
  shot("guide-port-forward");

  // A press anywhere but the button leaves the window as it was.
  WindowGuide* first = guide(Layer::portForwardGuide);
  QWidget* todayEntry = ispPage()->leftView()->entry(1);
  QTest::mouseClick(first, Qt::LeftButton, {}, first->mapFromGlobal(todayEntry->mapToGlobal(todayEntry->rect().center())));
  EXPECT_EQ(home().leftNavigationViewModel.selectedEntry, 1);
  EXPECT_TRUE(home().showPortForwardGuide());

  click(first->button());
  EXPECT_FALSE(home().showPortForwardGuide());
  ASSERT_NE(guide(Layer::testRecordGuide), nullptr);
  EXPECT_FALSE(appConfig().getFirstGuide()) << "stored only at the end";
  for (const QSize size : {QSize(1600, 1000), QSize(1250, 810)}) {
    SCOPED_TRACE(size.width());
    window().resize(size);
    QApplication::processEvents();
    expectHoleOver(guide(Layer::testRecordGuide), panel->testRecordsLink());
  }
  shot("guide-test-record");
  click(guide(Layer::testRecordGuide)->button());
  EXPECT_FALSE(home().showTestRecordGuide());
  EXPECT_EQ(guide(Layer::testRecordGuide), nullptr);
  EXPECT_TRUE(appConfig().getFirstGuide());
}

TEST_F(HomeGuidesTest, WithTheGuidesSeenNoneShows) {
  start();
  ASSERT_TRUE(waitFor([&] { return ispPage() && ispPage()->proxyListPanel(); }));
  EXPECT_EQ(guide(Layer::portForwardGuide), nullptr);
  EXPECT_EQ(guide(Layer::testRecordGuide), nullptr);
}

class DetectionGuideTest : public HomeGuidesTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // The dialog armed with one line, as a row menu opens it.
  IspDetectionView* openDetection() {
    const std::string port = home().portForwardList().front().port;
    EXPECT_TRUE(home().armDetection({LastIspLineModel(port, home().lineList().front())}));
    QApplication::processEvents();
    return top<IspDetectionView>();
  }
  void closeDetection() {
    dialogs().close(dialogs().top());
    QApplication::processEvents();
  }
};

TEST_P(DetectionGuideTest, ShowsAtEveryOpeningUntilItsOkAndTakesEveryOtherPress) {
  storeLanguage(GetParam());
  sandbox_.stores_->preferences().remove("test_first_guide");
  storeSignIn();
  start();
  ASSERT_TRUE(waitFor([&] { return home().showImportantNotice(); }));
  home().showImportantNotice.set(false);
  ASSERT_TRUE(waitFor([&] { return !home().lineList().empty() && !home().isLineListLoading(); }));

  IspDetectionView* dialog = openDetection();
  ASSERT_NE(dialog, nullptr);
  GuideTestRecordStartTip* guide = dialog->guideLayer();
  ASSERT_TRUE(guide->isVisible());
  EXPECT_EQ(guide->geometry(), dialog->rect());
  EXPECT_EQ(guide->card()->geometry().right() + 1, dialog->width() - GuideTestRecordStartTip::kCardFromRight);
  EXPECT_EQ(guide->card()->y(), GuideTestRecordStartTip::kCardTop);
  // The dialog shows through at half its brightness (in the dialog's own picture: a toast
  // over the window meanwhile would dim it too).
  const QPoint beside(40, dialog->height() - 40);
  const auto gray = [&] {
    const QImage image = dialog->grab().toImage();
    return qGray(image.pixel((QPointF(beside) * image.devicePixelRatio()).toPoint()));
  };
  const int dimmed = gray();
  guide->hide();
  const int plain = gray();
  guide->show();
  EXPECT_NEAR(dimmed, plain / 2, 3);
  ASSERT_TRUE(waitFor([&] { return !overlay().isVisible(); }));
  shot("detection-guide");

  // The controls under the layer take nothing: the layer is what stands there.
  const int mode = home().extractType();
  for (QWidget* control : {static_cast<QWidget*>(dialog->rapidRadio()), static_cast<QWidget*>(dialog->accurateRadio()),
                           static_cast<QWidget*>(dialog->startButton()), static_cast<QWidget*>(guide->card())}) {
    QWidget* shown = QApplication::widgetAt(control->mapToGlobal(control->rect().center()));
    EXPECT_TRUE(shown == guide || guide->isAncestorOf(shown));
    clickOnScreen(control);
  }
  EXPECT_EQ(home().extractType(), mode);
  EXPECT_TRUE(home().startEnabled());
  EXPECT_FALSE(home().isDetecting());
  EXPECT_EQ(top<IspDetectionView>(), dialog);
  EXPECT_TRUE(guide->isVisible());

  // Closed without "OK": the next opening shows it again.
  closeDetection();
  dialog = openDetection();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->guideLayer()->isVisible());
  EXPECT_FALSE(appConfig().getTestFirstGuide());

  clickOnScreen(dialog->guideLayer()->button());
  EXPECT_FALSE(home().showTestStartGuide());
  EXPECT_FALSE(dialog->guideLayer()->isVisible());
  EXPECT_TRUE(appConfig().getTestFirstGuide());
  const int other = mode == 1 ? 0 : 1;
  clickOnScreen(other == 0 ? dialog->rapidRadio() : dialog->accurateRadio());
  EXPECT_EQ(home().extractType(), other) << "the dialog answers again";

  closeDetection();
  dialog = openDetection();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(home().showTestStartGuide());
  EXPECT_FALSE(dialog->guideLayer()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Locales, DetectionGuideTest, ::testing::Values("en", "th"));

}  // namespace
}  // namespace app::testing
