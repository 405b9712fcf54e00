/*
 * Drives the "s5_proxy_plugin" channel of a real window and checks the effects on the process-wide
 * engine, on its ports and on its local HTTP API. A start is answered before the engine serves, so
 * tests that need a running engine poll for it first. Destroying the window shuts the engine down
 * and waits for the plug-in's threads, which is why several tests reset the window and then check
 * the state without polling. The ports come from a search for free ones, and curl and plain
 * sockets act as outside clients.
 */
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include "Engine.h"
#include "EntryPoints.h"
#include "HostTestSupport.h"
#include "MainHostWindow.h"
#include "ProcessEngineApiAccess.h"
#include "utils/TestApplication.h"

namespace host {
namespace {

using namespace host::testing;

// Spelled out instead of using app::kS5ProxyChannel, so a change of that constant makes these
// tests fail.
const QString kChannel = QStringLiteral("s5_proxy_plugin");

// Gives each test a window of its own. What the tests compare is read straight from the engine,
// not from the plug-in, so it shows what really arrived there.
class EngineChannelTest : public WidgetTest {
 protected:

  app::MethodReply send(const QString& method, app::MethodArguments arguments = {}) {
    return call(*window_->messenger(), kChannel, method, std::move(arguments));
  }
  engine::EngineAccount account() const { return engine::processEngine().state().account(); }

  // Held by pointer so that a test can end the window, and the engine with it, before its last
  // checks.
  std::unique_ptr<MainHostWindow> window_ = std::make_unique<MainHostWindow>();
};

// Tries one connection to loopback and waits at most a second; a refusal and a timeout both give
// false.
bool acceptsConnections(quint16 port) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  return socket.waitForConnected(1000);
}

// The status stays 0 when curl printed nothing or got no HTTP answer.
struct HttpAnswer {
  int status = 0;
  QByteArray body;
};

// curl as the outside client of the local API.
HttpAnswer postApi(quint16 port, const QString& path, const QString& token) {
  QProcess curl;
  curl.start(QStringLiteral("curl"), {"-s", "-X", "POST", "--max-time", "10", "-H", "X-Quenby-Token: " + token,
                                      "-w", "\n%{http_code}", QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)});
  curl.waitForFinished(20000);
  const QByteArray out = curl.readAllStandardOutput();
  // The -w option prints a newline and the status after the body, so the last newline is the
  // border even when the body has newlines of its own. For example, {"code":0} followed by a
  // newline and 200 gives status 200 and the body {"code":0}.
  const qsizetype cut = out.lastIndexOf('\n');
  return {out.mid(cut + 1).toInt(), out.left(cut)};
}

TEST_F(EngineChannelTest, StartAnswersAtOnceTheEngineServesAndQuitFreesItsPorts) {
  const quint16 apiPort = freeLowPort();
  const quint16 proxyPort = freeLowPort();
  ASSERT_NE(proxyPort, 0);
  const app::MethodArguments start{{"username", "user"},       {"password", "pw"},
                                   {"startPort", QString::number(proxyPort)},
                                   {"portNum", "1"},          {"apiPort", QString::number(apiPort)},
                                   {"server", "127.0.0.1"},   {"session", "sid"},
                                   {"resDomain", "http://127.0.0.1:9"}, {"loginDomain", "http://127.0.0.1:9"},
                                   {"debug", "false"}};
  const app::MethodReply started = send("start", start);
  // The empty answer only says that the start was queued; whether the engine came up is seen by
  // polling below.
  EXPECT_EQ(started.value, QString());
  EXPECT_FALSE(started.error.has_value());

  ASSERT_TRUE(spinUntil([&] { return engine::processEngine().running(); }));
  ASSERT_TRUE(acceptsConnections(apiPort));
  EXPECT_TRUE(acceptsConnections(proxyPort));
  // The plug-in passes the texts by position and in another order than its key list, so a mix-up
  // would show in these fields.
  const engine::EngineAccount stored = account();
  EXPECT_EQ(stored.flavourCode, "Quenby");
  EXPECT_EQ(stored.username, "user");
  EXPECT_EQ(stored.loginDomain, "http://127.0.0.1:9");

  const ProcessEngineApiAccess access;
  EXPECT_EQ(access.apiPort(), apiPort);
  ASSERT_FALSE(access.apiToken().isEmpty());
  // The token is read from the running engine, and the same request with a wrong one has to end in
  // 403.
  const HttpAnswer status = postApi(apiPort, "/api/get_server_status", access.apiToken());
  ASSERT_EQ(status.status, 200) << status.body.toStdString();
  const QJsonObject reply = QJsonDocument::fromJson(status.body).object();
  EXPECT_EQ(reply.value("code").toInt(-1), 0) << status.body.toStdString();
  EXPECT_EQ(postApi(apiPort, "/api/get_server_status", "wrong").status, 403);

  // The destructor returns after the engine's threads have left, so the ports can be checked at
  // once.
  window_.reset();
  EXPECT_FALSE(engine::processEngine().running());
  EXPECT_TRUE(portIsFree(apiPort, QHostAddress::LocalHost));
  EXPECT_TRUE(portIsFree(proxyPort));
}

// The engine takes a pointer and a byte count for each text. The user name has 5 characters but 15
// bytes in UTF-8, so passing the character count would cut it after the first 5 bytes, in the
// middle of the second character.
TEST_F(EngineChannelTest, RestartAndStopReachTheEngineWithWholeUtf8Texts) {
  const QString user = QStringLiteral("ユーザー名");
  const QString password = QStringLiteral("pässwörd");
  EXPECT_EQ(send("Restart", {{"username", user}, {"password", password}, {"session", "s1"}}).value, QString());
  EXPECT_EQ(account().username, user.toStdString());
  EXPECT_EQ(account().password, password.toStdString());
  EXPECT_EQ(account().session, "s1");

  // The session key is absent, and the key check comes before the engine call, so the earlier
  // account has to stay.
  const app::MethodReply incomplete = send("Restart", {{"username", "other"}, {"password", "x"}});
  EXPECT_TRUE(incomplete.error.has_value()) << "a call without a key never reaches the engine";
  EXPECT_EQ(account().username, user.toStdString());

  EXPECT_EQ(send("Stop").value, QString());
  // Stop empties the user name and puts the configured placeholder in place of the password,
  // rather than leaving it blank.
  EXPECT_EQ(account().username, "");
  EXPECT_EQ(account().password, engine::processEngine().settings().placeholderPassword);
}

TEST_F(EngineChannelTest, SetPortRangeMovesTheRunningEnginesListeners) {
  // A range change before any start is a normal answer with the value "-2", while a missing key
  // and a bad range come back as errors.
  EXPECT_EQ(send("SetPortRange", {{"startPort", "30000"}, {"portNum", "50"}}).value, "-2") << "not started yet";
  EXPECT_TRUE(send("SetPortRange", {{"startPort", "30000"}}).error.has_value());
  EXPECT_TRUE(send("SetPortRange", {{"startPort", "0"}, {"portNum", "50"}}).error.has_value());

  const quint16 oldPort = freeLowPort();
  ASSERT_NE(oldPort, 0);
  send("start", {{"username", "u"}, {"password", "p"}, {"startPort", QString::number(oldPort)}, {"portNum", "1"},
                 {"apiPort", QString::number(freeLowPort())}, {"server", "127.0.0.1"}, {"session", "s"},
                 {"resDomain", "http://127.0.0.1:9"}, {"loginDomain", "http://127.0.0.1:9"}, {"debug", "false"}});
  ASSERT_TRUE(spinUntil([&] { return engine::processEngine().running(); }));
  ASSERT_TRUE(acceptsConnections(oldPort));
  // The search starts just above the old port and passes over ports in use, so old and new range
  // cannot overlap.
  quint16 newPort = oldPort + 1;
  while (newPort < 32000 && !portIsFree(newPort)) ++newPort;

  // The answer counts ports of the new range that could not listen, so "0" means that the single
  // port asked for is open.
  EXPECT_EQ(send("SetPortRange", {{"startPort", QString::number(newPort)}, {"portNum", "1"}}).value, "0");
  EXPECT_TRUE(acceptsConnections(newPort));
  // The old listener must be closed by the time the answer arrives, since nothing polls here.
  EXPECT_FALSE(acceptsConnections(oldPort));
}

TEST_F(EngineChannelTest, StartWithoutAllKeysIsRefusedAndNothingStarts) {
  const app::MethodReply reply = send("start", {{"username", "u"}, {"password", "p"}});
  ASSERT_TRUE(reply.error.has_value());
  // The first absent key in the plug-in's own order is named: username and password are given, so
  // startPort is next.
  EXPECT_TRUE(reply.error->contains("startPort"));

  // All keys but values the engine refuses: the answer is still "" at once.
  const app::MethodReply refused = send("start", {{"username", "u"}, {"password", "p"}, {"startPort", "20000"},
                                                 {"portNum", "0"}, {"apiPort", QString::number(freeLowPort())},
                                                 {"server", "127.0.0.1"}, {"session", ""}, {"resDomain", ""},
                                                 {"loginDomain", ""}, {"debug", "false"}});
  // The engine's refusal comes later on the pool thread and goes to the log, so the caller sees
  // the same answer as for a good start.
  EXPECT_EQ(refused.value, QString());
  window_.reset();  // waits for the background start to have run
  EXPECT_FALSE(engine::processEngine().running());
}

TEST_F(EngineChannelTest, ScreenAndUnknownMethods) {
  // Six decimals come from "%f": a width of 1920 is sent as "1920.000000". A reply without a value
  // turns into "none" and fails the pattern.
  const QString width = send("screen").value.value_or("none");
  EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d{6}$").match(width).hasMatch()) << width.toStdString();
  EXPECT_EQ(width.toDouble(), QGuiApplication::primaryScreen()->availableGeometry().width());

  send("Restart", {{"username", "kept"}, {"password", "p"}, {"session", "s"}});
  // These differ from real method names by case or a suffix, or are empty. They must be answered
  // with an empty text and must not touch the account.
  for (const char* method : {"start2", "stop", "restart", "", "apiRecord"}) {
    const app::MethodReply reply = send(method, {{"username", "changed"}});
    EXPECT_EQ(reply.value, QString()) << method;
    EXPECT_FALSE(reply.error.has_value()) << method;
  }
  EXPECT_EQ(account().username, "kept");
}

TEST_F(EngineChannelTest, ApiRecordAnswersOnTheGuiThreadOnceRecordsExist) {
  std::optional<app::MethodReply> reply;
  QThread* answeredOn = nullptr;
  // Invoked directly instead of through send, because no answer comes until a record exists and
  // the test has to add that record itself.
  window_->messenger()->invokeMethod(kChannel, {"ApiRecord", {}}, [&](const app::MethodReply& r) {
    reply = r;
    answeredOn = QThread::currentThread();
  });
  EXPECT_FALSE(spinUntil([&] { return reply.has_value(); }, 200)) << "no records, no answer";

  // The appended record releases the pool thread that has been waiting inside the engine.
  engine::processEngine().state().appendForwardRecord({"30001", "1.2.3.4", "US", "Austin", "isp"}, 100);
  ASSERT_TRUE(spinUntil([&] { return reply.has_value(); }));
  // The answer is produced on a pool thread, yet the callback has to run on the application's
  // thread, where widgets may be used.
  EXPECT_EQ(answeredOn, QCoreApplication::instance()->thread());
  const QJsonArray records = QJsonDocument::fromJson(reply->value.value_or("").toUtf8()).array();
  ASSERT_EQ(records.size(), 1) << reply->value.value_or("").toStdString();
  EXPECT_EQ(records[0].toObject().value("port").toString(), "30001");
}

// A cancelled wait returns null from the engine, and the plug-in then drops the call without
// answering.
TEST_F(EngineChannelTest, AWaitingApiRecordIsCancelledAtQuit) {
  bool answered = false;
  window_->messenger()->invokeMethod(kChannel, {"ApiRecord", {}}, [&answered](const app::MethodReply&) { answered = true; });
  EXPECT_FALSE(spinUntil([&] { return answered; }, 100));
  window_.reset();  // returns only once the waiting thread has left the engine
  // Delivers events that are still queued, so an answer posted during shutdown would be noticed
  // here.
  QCoreApplication::processEvents();
  EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace host
