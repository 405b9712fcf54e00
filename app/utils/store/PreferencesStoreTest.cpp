/*
 * Checks PreferencesStore against a real INI file in a temporary home. One test shows that writes
 * are visible in memory at once and reach the disk as one later save; the other shows that
 * quitting the event loop and destroying the store both save pending changes.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <functional>

#include "utils/store/StoreTestSupport.h"

namespace app {
namespace {

using testing::fileContent;
using testing::TemporaryHome;

// Processes events while polling, since the store's save timer fires only through the event loop.
// The last done() call lets a condition met right at the bound still count.
bool waitFor(const std::function<bool()>& done, int boundMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < boundMs) {
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  return done();
}

class PreferencesStoreTest : public ::testing::Test {
 protected:
  QString path() const { return home_.storeDirectory() + "/preferences.ini"; }
  std::unique_ptr<PreferencesStore> open() {
    auto store = PreferencesStore::open(path());
    EXPECT_TRUE(store);
    return store;
  }

  // Also creates the application object that the timer and the quit signal need. It outlives the
  // stores local to a test body, so their final flush still finds the directory.
  TemporaryHome home_;
};

TEST_F(PreferencesStoreTest, WritesAreReadAtOnceAndReachTheDiskTogetherALittleLater) {
  auto store = open();
  // A list the size of a few hundred port bindings, rewritten many times in a row.
  const std::string big(200 * 1024, 'x');
  for (int i = 0; i < 200; ++i) store->setText("PortForwardListData", big + std::to_string(i));
  store->setBool("IsLogin", true);
  store->setInt("staticDirectConnection_Format", 3);
  EXPECT_EQ(store->textValue("PortForwardListData"), big + "199");
  EXPECT_EQ(store->boolValue("IsLogin"), true);
  EXPECT_EQ(store->intValue("staticDirectConnection_Format"), 3);
  // No events have run since the writes, so the save timer cannot have fired yet.
  EXPECT_FALSE(fileContent(path()).contains("IsLogin")) << "a write waited for the disk";

  // The x before the number ties the match to the end of the big value, where only the last write
  // has 199.
  ASSERT_TRUE(waitFor([&] { return fileContent(path()).contains("x199"); }, 5000));
  const QByteArray saved = fileContent(path());
  EXPECT_FALSE(saved.contains("x198")) << "every write was saved on its own";
  EXPECT_TRUE(saved.contains("IsLogin=true"));
  EXPECT_EQ(testing::permissionBits(path()), 0600u);
}

TEST_F(PreferencesStoreTest, NothingIsLostAtANormalQuitOrWhenTheStoreGoes) {
  auto store = open();
  store->setText("Limit Country", "US,GB");
  store->setText("service/pc_host", "https://pc.example");
  // The event loop ends as it does when the last window closes, before any save was due.
  QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
  QCoreApplication::exec();
  EXPECT_TRUE(fileContent(path()).contains("US,GB"));

  store->setText("BeginPort", "31000");
  store->remove("Limit Country");
  // The destructor waits for the writer, so the reopened store reads a finished file.
  store.reset();
  auto reopened = open();
  EXPECT_EQ(reopened->textValue("BeginPort"), "31000");
  // The slash places this value in an INI group, so this also covers reading grouped keys back.
  EXPECT_EQ(reopened->textValue("service/pc_host"), "https://pc.example");
  EXPECT_FALSE(reopened->contains("Limit Country"));
}

}  // namespace
}  // namespace app
