#include <QGuiApplication>

#include <gtest/gtest.h>

#include "resources/AppImages.h"
#include "utils/TestApplication.h"

namespace app {
namespace {

struct NamedImage {
  const char* name;
  QSize size;
};

// Every image a screen names exists at its path with the size it is drawn at.
TEST(AppImagesTest, EveryNamedImageIsCompiledInAtItsSize) {
  testApplication<QGuiApplication>();
  const NamedImage images[] = {
      {"images/PortForwardList_close.png", {16, 16}},
      {"images/home_logo.png", {48, 48}},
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
  };
  for (const auto& image : images) {
    const QPixmap pixmap = AppImages::pixmap(QString::fromLatin1(image.name));
    ASSERT_FALSE(pixmap.isNull()) << image.name;
    EXPECT_EQ(pixmap.size(), image.size) << image.name;
    // Drawn, not blank.
    const QImage pixels = pixmap.toImage();
    bool anyInk = false;
    for (int y = 0; y < pixels.height() && !anyInk; ++y) {
      for (int x = 0; x < pixels.width() && !anyInk; ++x) anyInk = qAlpha(pixels.pixel(x, y)) > 0;
    }
    EXPECT_TRUE(anyInk) << image.name;
  }
  EXPECT_TRUE(AppImages::pixmap(QStringLiteral("images/no_such_image.png")).isNull());
}

}  // namespace
}  // namespace app
