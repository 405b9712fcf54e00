/*
 * Checks the commands the plugin sends and the delivery rules of the channel below it. The
 * fixture's handler records each call and answers at once, while replies wait as posted events
 * until spinUntil turns the event loop. The channel tests use a messenger of their own to cover a
 * missing handler, repeated answers from another thread, and an answer that outlives the
 * messenger.
 */
#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

#include "plugin/S5ProxyPlugin.h"
#include "utils/TestApplication.h"

namespace app {
namespace {

// Runs the event loop until done is set; bounded by a number of turns, never by time.
template <class Done>
bool spinUntil(Done done) {
  for (int turn = 0; turn < 100000 && !done(); ++turn) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Gives another thread a chance to post its answer before the next turn.
    if (!done()) QThread::yieldCurrentThread();
  }
  // Asks once more, so a condition met on the last turn still counts.
  return done();
}

class S5ProxyPluginTest : public testing::Test {
 protected:
  void SetUp() override {
    testApplication<QCoreApplication>();
    messenger_.setMethodCallHandler(kS5ProxyChannel, [this](const MethodCall& call, const MethodResult& result) {
      calls_.push_back(call);
      // Answers inside the handler on purpose: if the reply is still late, the messenger itself
      // has deferred it.
      result.success(QStringLiteral("answer to ") + call.method);
    });
  }

  MethodChannelMessenger messenger_;
  std::vector<MethodCall> calls_;
  QString loginBase_ = QStringLiteral("http://127.0.0.1:1001");
  // Declared last because it is built from messenger_ and its second source reads loginBase_
  // through this, so a later change of the member is seen.
  S5ProxyPlugin plugin_{messenger_, {[] { return QStringLiteral("http://127.0.0.1:1000"); }, [this] { return loginBase_; }}};
};

TEST_F(S5ProxyPluginTest, EveryCommandSendsItsMethodAndKeys) {
  std::vector<MethodReply> replies;
  const auto record = [&replies](const MethodReply& reply) { replies.push_back(reply); };
  plugin_.startProxy(QStringLiteral("pässword"), QStringLiteral("50"), QStringLiteral("sid"), QStringLiteral("30000"),
                     QStringLiteral("user"), record);
  plugin_.restartUserInfo(QStringLiteral("pw2"), QStringLiteral("sid2"), QStringLiteral("user2"), record);
  plugin_.clearUserInfo(record);
  plugin_.apiRecord(record);
  plugin_.setPortRange(QStringLiteral("31000"), QStringLiteral("10"), record);
  // No event loop has run since the first command, so all five replies must still be queued.
  EXPECT_TRUE(replies.empty()) << "answers never arrive inside the call";
  ASSERT_TRUE(spinUntil([&] { return replies.size() == 5; }));

  const MethodArguments start{{"username", "user"},
                              {"password", "pässword"},
                              {"server", "127.0.0.1"},
                              {"startPort", "30000"},
                              {"portNum", "50"},
                              {"apiPort", "9049"},
                              {"session", "sid"},
                              {"resDomain", "http://127.0.0.1:1000"},
                              {"loginDomain", "http://127.0.0.1:1001"},
                              {"debug", "false"}};
  const MethodArguments restart{{"username", "user2"}, {"password", "pw2"}, {"session", "sid2"}};
  const struct {
    QString method;
    MethodArguments arguments;
  } expected[] = {{"start", start},
                  {"Restart", restart},
                  {"Stop", {}},
                  {"ApiRecord", {}},
                  {"SetPortRange", {{"startPort", "31000"}, {"portNum", "10"}}}};
  // Stops the test on a mismatch, because the loop indexes expected by the size of calls_.
  ASSERT_EQ(calls_.size(), std::size(expected));
  for (size_t i = 0; i < calls_.size(); ++i) {
    EXPECT_EQ(calls_[i].method, expected[i].method);
    EXPECT_EQ(calls_[i].arguments, expected[i].arguments) << expected[i].method.toStdString();
    // Events of equal priority posted to one receiver are delivered in posting order, so reply i
    // belongs to call i.
    EXPECT_EQ(replies[i].value, QStringLiteral("answer to ") + expected[i].method);
    EXPECT_FALSE(replies[i].error.has_value());
  }
}

TEST_F(S5ProxyPluginTest, StartReadsTheBaseAddressesAtTheMomentOfTheCall) {
  // Leaves out done, so this also passes through the empty callback.
  plugin_.startProxy("p", "1", "s", "30000", "u");
  loginBase_ = QStringLiteral("http://127.0.0.2:2001");
  plugin_.startProxy("p", "1", "s", "30000", "u");
  // No spinning is needed: invokeMethod runs the handler inside the call, and only the reply is
  // deferred.
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[0].arguments.value("loginDomain"), "http://127.0.0.1:1001");
  EXPECT_EQ(calls_[1].arguments.value("loginDomain"), "http://127.0.0.2:2001");
}

TEST(MethodChannel, ACallWithoutHandlerFails) {
  testApplication<QCoreApplication>();
  MethodChannelMessenger messenger;
  std::optional<MethodReply> reply;
  // No handler is registered, so the messenger answers itself, with an error that names the
  // channel.
  messenger.invokeMethod("nobody", {"x", {}}, [&reply](const MethodReply& r) { reply = r; });
  ASSERT_TRUE(spinUntil([&] { return reply.has_value(); }));
  EXPECT_FALSE(reply->value.has_value());
  ASSERT_TRUE(reply->error.has_value());
  EXPECT_TRUE(reply->error->contains("nobody"));
}

TEST(MethodChannel, AnswersFromAnotherThreadArriveOnTheMessengersThreadOnce) {
  testApplication<QCoreApplication>();
  MethodChannelMessenger messenger;
  std::thread worker;
  messenger.setMethodCallHandler("c", [&worker](const MethodCall&, const MethodResult& result) {
    // The copy of result shares its state with the original, including the answered flag, so it
    // stays usable after the handler returns. The first of the three answers sets the flag and the
    // other two return without posting.
    worker = std::thread([result] {
      result.success(QStringLiteral("first"));
      result.success(QStringLiteral("second"));
      result.error(QStringLiteral("third"));
    });
  });
  std::vector<MethodReply> replies;
  QThread* replyThread = nullptr;
  messenger.invokeMethod("c", {"m", {}}, [&](const MethodReply& r) {
    replies.push_back(r);
    replyThread = QThread::currentThread();
  });
  // After the join all three answers have been given, so a wrongly posted second reply would
  // already be in the queue. It also has to come before worker is destroyed, since destroying a
  // joinable thread ends the program.
  worker.join();
  ASSERT_TRUE(spinUntil([&] { return !replies.empty(); }));
  // One more turn lets any surplus reply arrive before the count is checked.
  QCoreApplication::processEvents();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].value, QStringLiteral("first"));
  EXPECT_EQ(replyThread, QCoreApplication::instance()->thread());
}

TEST(MethodChannel, AnswersAfterTheMessengerIsGoneAreDropped) {
  testApplication<QCoreApplication>();
  std::optional<MethodResult> kept;
  bool called = false;
  {
    MethodChannelMessenger messenger;
    // Keeps a copy of the result without answering; the copy holds the reply gate alive beyond the
    // messenger.
    messenger.setMethodCallHandler("c", [&kept](const MethodCall&, const MethodResult& result) { kept = result; });
    messenger.invokeMethod("c", {"m", {}}, [&called](const MethodReply&) { called = true; });
  }
  ASSERT_TRUE(kept.has_value());
  // The messenger's destructor has closed the gate, so the post finds a null receiver and drops
  // the answer.
  kept->success(QStringLiteral("late"));
  // Without this turn a wrongly queued reply would go unnoticed, as called could not have changed
  // yet.
  QCoreApplication::processEvents();
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace app
