/*
 * Plays the engine for tests, answering HTTP on a loopback port and method calls on a channel
 * while recording what it receives. Bytes from a socket gather in a buffer of that connection
 * until parseRequest yields a whole EngineCall. The call is recorded first; then held-back paths,
 * 503 refusals and scripts are consulted in that order. An answered connection is closed after its
 * one reply. The channel half answers at once from a table, except for "ApiRecord", whose results
 * queue until the test releases them in order of arrival.
 */
#include "pages/home/controller/HomeTestSupport.h"

#include <QTcpSocket>

#include <boost/json/serialize.hpp>

#include <algorithm>
#include <memory>

#include "CryptoUtils.h"

namespace app::testing {
namespace {

std::string lower(std::string text) {
  // The unsigned char parameter matters, since std::tolower is undefined for negative char values.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string percentDecoded(const std::string& text) {
  // Plus signs become blanks before percent decoding; the other way round an encoded plus would be
  // lost too. "a%2Bb+c" gives "a+b c".
  QByteArray bytes = QByteArray::fromStdString(text).replace('+', ' ');
  return QByteArray::fromPercentEncoding(bytes).toStdString();
}

// Order and duplicates are kept, so formKeys shows the fields as they were sent and formValue
// returns the first match. "a=1&&b" gives ("a", "1") and ("b", "").
std::vector<std::pair<std::string, std::string>> formPairs(const std::string& body) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& part : QByteArray::fromStdString(body).split('&')) {
    if (part.isEmpty()) continue;
    const auto eq = part.indexOf('=');
    const std::string key = part.left(eq < 0 ? part.size() : eq).toStdString();
    // The split is at the first '=' and comes before decoding, so "k=a=b" keeps the value "a=b"
    // and an encoded '&' or '=' stays inside its value.
    pairs.emplace_back(percentDecoded(key), eq < 0 ? std::string() : percentDecoded(part.mid(eq + 1).toStdString()));
  }
  return pairs;
}

// One whole request out of the bytes so far; nullopt while more are due.
std::optional<EngineCall> parseRequest(const QByteArray& bytes) {
  const auto headEnd = bytes.indexOf("\r\n\r\n");
  if (headEnd < 0) return std::nullopt;
  const auto lines = bytes.left(headEnd).split('\n');
  EngineCall call;
  const auto requestLine = lines.front().trimmed().split(' ');
  if (requestLine.size() > 1) call.path = requestLine[1].toStdString();
  qsizetype length = 0;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const auto colon = lines[i].indexOf(':');
    if (colon < 0) continue;
    const std::string name = lower(lines[i].left(colon).trimmed().toStdString());
    call.headers[name] = lines[i].mid(colon + 1).trimmed().toStdString();
    if (name == "content-length") length = lines[i].mid(colon + 1).trimmed().toLongLong();
  }
  // The 4 is the blank line that ends the head. With headEnd at 100 and a Content-Length of 20,
  // the request is whole at 124 bytes; without that header it is whole as soon as the head is.
  if (bytes.size() < headEnd + 4 + length) return std::nullopt;
  call.body = bytes.mid(headEnd + 4, length).toStdString();
  return call;
}

}  // namespace

std::vector<std::string> EngineCall::formKeys() const {
  std::vector<std::string> keys;
  for (const auto& [key, value] : formPairs(body)) keys.push_back(key);
  return keys;
}

std::string EngineCall::formValue(const std::string& key) const {
  for (const auto& [k, value] : formPairs(body)) {
    if (k == key) return value;
  }
  return {};
}

FakeEngineApi::FakeEngineApi() {
  // Port 0 lets the system pick a free port, which apiPort then reports, so several fakes can run
  // side by side.
  server_.listen(QHostAddress::LocalHost, 0);
  QObject::connect(&server_, &QTcpServer::newConnection, [this] { onConnection(); });
}

std::string FakeEngineApi::reply(int code, const std::string& msg, bool enciphered) {
  const std::string json = boost::json::serialize(boost::json::object{{"code", code}, {"data", boost::json::object{}}, {"msg", msg}});
  return enciphered ? CryptoUtils::brindleEncrypto(json) : json;
}

std::vector<EngineCall> FakeEngineApi::callsTo(const std::string& path) const {
  std::vector<EngineCall> found;
  std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(found), [&](const auto& c) { return c.path == path; });
  return found;
}

void FakeEngineApi::onConnection() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    // One request may arrive over several readyRead signals, so the handler holds a buffer that
    // outlives each of them and goes with the connection.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
      buffer->append(socket->readAll());
      auto call = parseRequest(*buffer);
      if (!call) return;
      buffer->clear();
      call->arrived = std::chrono::steady_clock::now();
      // Recording comes before any decision on the answer, so held-back, refused and dropped calls
      // also show up in callsTo.
      calls_.push_back(*call);
      // Nothing is written and the socket stays open, which leaves the caller waiting.
      if (heldBack_.count(call->path)) return;
      // Each refusal uses up one of the calls left: after turnAway(path, 2, "1") the first two
      // calls get 503 and the third goes on to the script.
      if (auto away = turnedAway_.find(call->path); away != turnedAway_.end() && away->second.first > 0) {
        --away->second.first;
        socket->write("HTTP/1.1 503 Service Unavailable\r\nRetry-After: " + QByteArray::fromStdString(away->second.second) +
                      "\r\nContent-Type: text/plain\r\nContent-Length: 19\r\nConnection: close\r\n\r\nService Unavailable");
        socket->disconnectFromHost();
        return;
      }
      const auto found = scripts_.find(call->path);
      // A path without a script gets a success reply; a script's own nullopt is kept apart from
      // that and means a dropped connection.
      std::optional<std::string> body = found != scripts_.end()
                                            ? found->second(*call)
                                            : std::optional<std::string>(reply(0, "OK", call->path == "/api/set_port_session"));
      // abort closes at once without a reply, so the client meets a network failure and not an
      // HTTP status. disconnectFromHost, used after the other replies, first lets the pending
      // bytes go out.
      if (!body) return socket->abort();
      socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                    QByteArray::number(static_cast<qsizetype>(body->size())) + "\r\nConnection: close\r\n\r\n" +
                    QByteArray::fromStdString(*body));
      socket->disconnectFromHost();
    });
  }
}

RecordingChannel::RecordingChannel(MethodChannelMessenger& messenger) {
  messenger.setMethodCallHandler(QStringLiteral("s5_proxy_plugin"), [this](const MethodCall& call, const MethodResult& result) {
    calls.push_back(call);
    // The result is kept uncalled, so a test can look at the state in between before it calls
    // answerApiRecord.
    if (call.method == QLatin1String("ApiRecord")) return waiting_.push_back(result);
    const QString answer = answers.count(call.method) ? answers.at(call.method) : QString();
    if (answer == QLatin1String("error")) return result.error(QStringLiteral("scripted failure"));
    result.success(answer);
  });
}

int RecordingChannel::count(const QString& method) const {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const auto& c) { return c.method == method; }));
}

bool RecordingChannel::answerApiRecord(const QString& json) {
  if (waiting_.empty()) return false;
  const MethodResult result = waiting_.front();
  // The result leaves the queue before it is answered, so an "ApiRecord" sent from within that
  // answer simply joins the end of the queue.
  waiting_.erase(waiting_.begin());
  result.success(json);
  return true;
}

}  // namespace app::testing
