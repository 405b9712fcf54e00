#pragma once
// Helpers of the host's tests: free loopback ports, a bounded event-loop spin, and calls over
// the messenger that wait for their answer.
#include <QApplication>
#include <QCoreApplication>
#include <QTcpServer>
#include <QThread>

#include <optional>

#include <gtest/gtest.h>

#include "plugin/MethodChannel.h"
#include "testing/PortReservation.h"
#include "utils/TestApplication.h"

namespace host::testing {

// The application object exists before any member of a derived fixture is made.
class WidgetTest : public ::testing::Test {
 protected:
  WidgetTest() { app::testApplication<QApplication>(); }
};

// Runs the event loop until done() holds; bounded by a count of turns, never by a clock.
template <class Done>
bool spinUntil(Done done, int turns = 200000) {
  for (int turn = 0; turn < turns && !done(); ++turn) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (!done()) QThread::usleep(50);
  }
  return done();
}

inline bool portIsFree(quint16 port, const QHostAddress& address = QHostAddress::Any) {
  QTcpServer probe;
  return probe.listen(address, port);
}

// The first of count consecutive ports below the ephemeral range that are free now and
// reserved for this program (PortReservation.h); 0 when there are none. from: where the
// search starts, spread by the program's pid when not given.
inline int freeLowRange(int count, int from = 0) {
  if (from == 0) from = 20000 + static_cast<int>(QCoreApplication::applicationPid() % 5000);
  for (int base = from; base + count < 32000; base += count + 1) {
    bool free = true;
    for (int port = base; port < base + count && free; ++port) free = portIsFree(static_cast<quint16>(port));
    if (free && engine::testing::reservePorts(base, count)) return base;
  }
  return 0;
}

// A free port below the ephemeral range, reserved for this program: one the system handed out
// could be taken by another program's outgoing connection before the engine binds it.
inline quint16 freeLowPort() { return static_cast<quint16>(freeLowRange(1)); }

inline app::MethodReply call(app::MethodChannelMessenger& messenger, const QString& channel, const QString& method,
                             app::MethodArguments arguments = {}) {
  std::optional<app::MethodReply> reply;
  messenger.invokeMethod(channel, {method, std::move(arguments)}, [&reply](const app::MethodReply& r) { reply = r; });
  spinUntil([&reply] { return reply.has_value(); });
  return reply.value_or(app::MethodReply::failure(QStringLiteral("no answer")));
}

}  // namespace host::testing
