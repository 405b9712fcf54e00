/*
 * Loads each listed image through AppImages and checks that it exists, has the expected pixel size
 * and shows at least one pixel that is not fully transparent. It then asks for a name that is not
 * compiled in and expects a null pixmap, which shows that the null check can tell a missing image
 * from a present one.
 */
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "resources/AppImages.h"
#include "utils/TestApplication.h"

namespace app {
namespace {

struct NamedImage {
  // The name as screens pass it, without the resource prefix: "images/home_logo.png" is looked up
  // as ":/images/home_logo.png".
  const char* name;
  QSize size;
};

// Every image a screen names exists at its path with the size it is drawn at.
TEST(AppImagesTest, EveryNamedImageIsCompiledInAtItsSize) {
  // QPixmap needs a QGuiApplication; a QCoreApplication would not do here.
  testApplication<QGuiApplication>();
  // A row ties a name to its exact size, so an image redrawn at another size needs its row changed
  // as well.
  const NamedImage images[] = {
      {"images/PortForwardList_close.png", {16, 16}},
      {"images/home_logo.png", {48, 48}},
      {"images/launch_select_nor.png", {40, 22}},
      {"images/launch_select_hov.png", {40, 22}},
      {"images/launch_unselect_nor.png", {40, 22}},
      {"images/launch_unselect_hov.png", {40, 22}},
      {"images/setting_marker.png", {4, 16}},
      {"images/hide_password.png", {20, 20}},
      {"images/show_password.png", {20, 20}},
      {"images/login/passwordPass.png", {16, 16}},
      {"images/login/passwordNotPass.png", {16, 16}},
      {"images/login/rulePass.png", {14, 14}},
      {"images/login/ruleNotPass.png", {14, 14}},
      {"images/login/left_arrows.png", {8, 16}},
      {"images/googleAuthenticator/googleAuthenticator_close.png", {24, 24}},
      {"images/googleAuthenticator/googleAuthenticatorReminder_top_bg.png", {460, 120}},
      {"images/googleAuthenticator/googleAuthenticatorReminder_icon.png", {80, 80}},
      {"images/home_type_select_line.png", {76, 4}},
      {"images/up_blue.png", {12, 12}},
      {"images/down_gray.png", {12, 12}},
      {"images/cdk_nor.png", {24, 24}},
      {"images/cdk_hov.png", {24, 24}},
      {"images/home_tip_icon.png", {16, 16}},
      {"images/home_tip_close.png", {12, 12}},
      {"images/still_have.png", {24, 24}},
      {"images/local_ip.png", {24, 24}},
      {"images/ic_back_ip.png", {16, 16}},
      {"images/ips_refresh_nor.png", {16, 16}},
      {"images/ips_refresh_hov.png", {16, 16}},
      {"images/isp/alert_tip_icon.png", {56, 56}},
      {"images/isp/alert_close_15.png", {15, 15}},
      {"images/isp/alert_close.png", {16, 16}},
      {"images/tip_left.png", {40, 40}},
      {"images/delete_selected.png", {16, 16}},
      {"images/delete_unselected.png", {16, 16}},
      {"images/accountException/accountException_top_bg.png", {450, 110}},
      {"images/accountException/accountException_top_icon.png", {88, 88}},
      {"images/popup_close_nor.png", {30, 30}},
      {"images/popup_close_hov.png", {30, 30}},
      {"images/popup_placeholder.png", {420, 608}},
      {"images/messageCenter/importantNotice_bg.png", {300, 160}},
      {"images/messageCenter/importantNotice_icon.png", {20, 20}},
      {"images/update/update_logo.png", {120, 32}},
      {"images/update/update_close.png", {20, 20}},
      {"images/update/update_icon.png", {200, 120}},
  };
  for (const auto& image : images) {
    const QPixmap pixmap = AppImages::pixmap(QString::fromLatin1(image.name));
    // Ends the test at the first missing image, since size and pixels of a null pixmap mean
    // nothing. The later checks use EXPECT, so a wrong size in one image does not hide faults in
    // the next.
    ASSERT_FALSE(pixmap.isNull()) << image.name;
    EXPECT_EQ(pixmap.size(), image.size) << image.name;
    // Drawn, not blank.
    const QImage pixels = pixmap.toImage();
    bool anyInk = false;
    // Both loops also test anyInk, so the scan ends at the first visible pixel and only a blank
    // image is read in full.
    for (int y = 0; y < pixels.height() && !anyInk; ++y) {
      // Looks at alpha alone: a white opaque pixel counts as drawn, a fully transparent one does
      // not, whatever its colour.
      for (int x = 0; x < pixels.width() && !anyInk; ++x) anyInk = qAlpha(pixels.pixel(x, y)) > 0;
    }
    EXPECT_TRUE(anyInk) << image.name;
  }
  EXPECT_TRUE(AppImages::pixmap(QStringLiteral("images/no_such_image.png")).isNull());
}

}  // namespace
}  // namespace app
