/*
 * Support code that lets tests run the HTTP client against servers on the loopback interface.
 * SandboxFixture starts a sandbox service, points the process-wide RequestApi and HttpRequest
 * settings at it and puts both back when it ends. LoopbackPeer is a bare socket server that keeps
 * the request heads it receives and either stays quiet or redirects. waitFor() turns the Qt event
 * loop meanwhile, which the peer needs because it works through signals on that loop.
 */
#include "http/HttpTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <set>

#include "http/RequestApi.h"

namespace app::testing {

bool waitFor(const std::function<bool()>& done, int boundMs) {
  QDeadlineTimer deadline(boundMs);
  while (!done() && !deadline.hasExpired()) {
    // The limit of 20 ms per pass brings control back to done() and the deadline.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
  // Asked once more after the loop, so a condition met during the last pass still counts. done()
  // runs repeatedly and must bear that.
  return done();
}

LoopbackPeer::LoopbackPeer(Mode mode, std::string finalUrl) : mode_(mode), finalUrl_(std::move(finalUrl)) {
  // Port 0 lets the system pick a free port, which baseUrl() reads back.
  server_.listen(QHostAddress::LocalHost, 0);
  QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { onConnection(); });
}

std::string LoopbackPeer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()); }

void LoopbackPeer::onConnection() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // A head can arrive in several pieces, so each connection gathers its bytes here until the
    // blank line shows up.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
      buffer->append(socket->readAll());
      const auto end = buffer->indexOf("\r\n\r\n");
      if (end < 0) return;
      const QByteArray head = buffer->left(end);
      buffer->clear();
      ++requests_;
      heads_.push_back(head.toStdString());
      if (mode_ == Mode::silent) return;
      const QByteArray path = head.split(' ').value(1);
      // For "/hop/3", mid(5) leaves "3" and the answer points at "/hop/2". toInt() gives 0 for
      // text that is no number, so such a path is sent to finalUrl_.
      const int hop = path.startsWith("/hop/") ? path.mid(5).toInt() : 0;
      const std::string location = hop > 0 ? "/hop/" + std::to_string(hop - 1) : finalUrl_;
      socket->write("HTTP/1.1 302 Found\r\nLocation: " + QByteArray::fromStdString(location) +
                    "\r\nContent-Length: 0\r\n\r\n");
    });
  }
}

std::string closedBaseUrl() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  // Read before close(), since a server that no longer listens reports port 0.
  const auto port = probe.serverPort();
  probe.close();
  return "http://127.0.0.1:" + std::to_string(port);
}

std::vector<std::string> commonHeaderNames(const sandbox::SandboxRecord& record) {
  static const std::set<std::string> common = {"session-id", "platform", "language", "lang",    "channel", "uid",
                                               "username",   "union-id", "version",  "build",   "is-child"};
  std::vector<std::string> names;
  for (const auto& [name, value] : record.headers) {
    // The comparison is exact, so a name counts only in lower case.
    if (common.count(name)) names.push_back(name);
  }
  return names;
}

std::vector<std::string> formKeys(const sandbox::SandboxRecord& record) {
  std::vector<std::string> keys;
  for (const auto& field : record.form) keys.push_back(field.value ? field.name : field.name + "!");
  return keys;
}

SandboxFixture::SandboxFixture(bool tls, const std::string& exitAddress) {
  stores_ = openStores(home_, {home_.writeMachineId("fedcba9876543210fedcba9876543210")});
  sandbox::SandboxApiOptions options;
  if (tls) {
    options.resourceTlsPort = 0;
    options.pcTlsPort = 0;
    options.tlsCertOut = certificatePath();
  }
  options.accounts = sandbox::SandboxAccountSettings::developmentDefaults();
  if (!exitAddress.empty()) options.exitAddress = exitAddress;
  auto started = sandbox::SandboxApi::start(options);
  EXPECT_TRUE(started.api) << started.error;
  api_ = std::move(started.api);
  // The second host of both servers is a closed port, so a call repeated after a host switch finds
  // nobody listening.
  RequestApi::configure({base(sandbox::ApiServer::resource), closedBaseUrl(), base(sandbox::ApiServer::pc),
                         closedBaseUrl()});
  // The switch flags belong to the process; without this a switch in an earlier test would carry
  // over.
  RequestApi::restartRun();
  HttpClientSettings settings;
  settings.config = &stores_->config();
  HttpRequest::settings() = settings;
}

SandboxFixture::~SandboxFixture() {
  // The settings hold a pointer to the config inside stores_, so it is dropped here, before the
  // members are destroyed.
  HttpRequest::settings() = HttpClientSettings{};
  RequestApi::restartRun();
}

std::vector<sandbox::SandboxRecord> SandboxFixture::recordsOf(const std::string& path) const {
  std::vector<sandbox::SandboxRecord> matching;
  for (auto& record : api_->records()) {
    if (record.path == path) matching.push_back(std::move(record));
  }
  return matching;
}

}  // namespace app::testing
