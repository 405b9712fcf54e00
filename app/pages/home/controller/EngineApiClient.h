#pragma once
// Calls of the in-process engine's local HTTP API over loopback. Each carries the per-run token
// that the host hands over in-process, and only the public common headers: the service's
// session headers never reach the engine.
#include <QNetworkAccessManager>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "http/FormEncoding.h"
#include "http/NetError.h"

namespace app {

class EngineApiAccess;

class EngineApiClient : public QObject {
  Q_OBJECT
 public:
  // The reply body as text, or the transport failure.
  using Done = std::function<void(const std::optional<std::string>& body, const NetError& error)>;

  // access may be null: every call then fails as with an engine that has not started.
  explicit EngineApiClient(const EngineApiAccess* access, QObject* parent = nullptr);

  // form empty: a POST without a body. A call without an answer after timeoutMs fails with
  // the time-out (1004). A call the engine turns away (503, when a crowd of other local
  // callers holds its connections) is made once more after the wait its Retry-After asks for,
  // when that fits in the time left; a second 503 is the answer.
  void post(const std::string& path, const std::optional<FormData>& form, Done done, int timeoutMs = kTimeoutMs);

  static constexpr const char* kTokenHeader = "X-Quenby-Token";
  static constexpr int kTimeoutMs = 20000;

 private:
  struct Call;
  void send(std::shared_ptr<Call> call, bool mayRetry);

  const EngineApiAccess* access_;
  QNetworkAccessManager manager_;
};

}  // namespace app
