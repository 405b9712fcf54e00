/*
 * Sends a form POST to the service and turns the reply into calls on the caller's steps. post()
 * gives HttpRequest three steps: a transport failure goes to failWith(), a reply goes to
 * handleData(), and the last one passes the stored payload to done. handleData() reads the
 * envelope and chooses between success, failure, the login page and the account notice. failWith()
 * logs a failure and, where a failure step was given, calls it and then shows the toast.
 */
#include "http/Request.h"

#include <boost/json/parse.hpp>

#include <memory>

#include "http/NetError.h"
#include "utils/Logger.h"

namespace app {
namespace {

const char* const kPopupPath = "/v1/popup";

// object points into the JSON value that was read, so that value has to outlive the envelope.
struct Envelope {
  std::int64_t code = 0;
  const boost::json::object* object = nullptr;
};

// The reply as the service's envelope; nullopt when it is not one.
std::optional<Envelope> envelopeOf(const boost::json::value& json) {
  const auto* object = json.if_object();
  if (!object) return std::nullopt;
  const auto* code = object->if_contains("code");
  if (!code || !code->is_int64()) return std::nullopt;
  return Envelope{code->as_int64(), object};
}

// A ret_data that is not null wins over data: {"code":0,"ret_data":null,"data":[1]} gives [1].
// With neither present the payload is null.
boost::json::value payloadOf(const boost::json::object& object) {
  if (const auto* ret = object.if_contains("ret_data"); ret && !ret->is_null()) return *ret;
  if (const auto* data = object.if_contains("data")) return *data;
  return nullptr;
}

// Replies that mean "nothing to give" rather than failure on these paths.
bool isEmptySuccess(std::int64_t code, const std::string& path) {
  return (code == 2 && path == "/v2/check_version") || (code == -1 && path == "/api/collect") ||
         (code == -1 && path == kPopupPath) || (code == 1 && path == "/v3/user/logout");
}

}  // namespace

void Request::post(const std::string& path, const std::optional<FormData>& form, const std::string& baseUrl,
                   Callbacks callbacks) {
  if (callbacks.isLoading) ui_.showLoading();
  // Three lambdas need the callbacks, so they share one copy.
  auto shared = std::make_shared<Callbacks>(std::move(callbacks));
  // Starts as null and is written by the reply step alone, so done gets null after a transport
  // failure.
  auto result = std::make_shared<boost::json::value>(nullptr);
  HttpRequest::request(
      Method::POST, path, form, baseUrl,
      [this, path, shared](int code, const std::string& message) {
        if (shared->isLoading) ui_.dismissLoading();
        failWith(path, shared->fail, code, message);
      },
      [this, path, shared, result](const ReplyData& data) {
        // The overlay goes first, so a toast or page raised by the reply does not appear beneath
        // it.
        if (shared->isLoading) ui_.dismissLoading();
        *result = handleData(data, path, shared->success, shared->fail);
      },
      RequestOptions{.owner = &calls_},
      [shared, result](const std::optional<ReplyData>&) {
        if (shared->done) shared->done(*result);
      });
}

boost::json::value Request::handleData(const std::optional<ReplyData>& data, const std::string& path,
                                       const Success& success, const Fail& fail) {
  // A reply without any body counts as success with a null payload.
  const bool empty = !data || std::holds_alternative<std::monostate>(*data);
  if (empty) {
    if (success) success(nullptr);
    return nullptr;
  }
  boost::json::value json;
  if (const auto* text = std::get_if<std::string>(&*data)) {
    // A text body on this path is accepted unparsed, whatever it says.
    if (path == "/api/put_tl") {
      if (success) success(nullptr);
      return nullptr;
    }
    boost::system::error_code error;
    // This overload reports errors through the code instead of throwing. Unreadable text becomes
    // null, which is no envelope and so ends as a parsing failure.
    json = boost::json::parse(*text, error);
    if (error) json = nullptr;
  } else {
    json = std::get<boost::json::value>(*data);
  }
  // A body that is not the envelope (an HTML error page, a proxy's notice) is a failure the
  // caller hears about, so loading flags clear and the user sees why.
  const auto envelope = envelopeOf(json);
  if (!envelope) {
    reportParsingFailure(path, fail);
    return nullptr;
  }
  if (envelope->code == 0) {
    boost::json::value payload = payloadOf(*envelope->object);
    if (success) success(payload);
    return payload;
  }
  if (isEmptySuccess(envelope->code, path)) {
    if (success) success(nullptr);
    return nullptr;
  }
  // Calls the failure step directly instead of through failWith(), so this answer is neither
  // logged nor toasted.
  if (envelope->code == -1 && path == "/v1/checkip") {
    if (fail) fail(-1, "");
    return nullptr;
  }
  // Neither success nor fail runs for this code; the login page takes their place, and done
  // receives null.
  if (envelope->code == 2000) {
    ui_.showLoginPage();
    if (ui_.isSignedIn()) ui_.logout();
    return nullptr;
  }
  if (envelope->code == 3000) {
    // Calls without a success step, such as the log posts, do not raise the notice.
    if (success) ui_.showAccountException();
    return nullptr;
  }
  const auto* msg = envelope->object->if_contains("msg");
  if (!msg || !msg->is_string()) {
    reportParsingFailure(path, fail);
    return nullptr;
  }
  failWith(path, fail, static_cast<int>(envelope->code), std::string(msg->as_string()));
  return nullptr;
}

void Request::reportParsingFailure(const std::string& path, const Fail& fail) {
  const NetError parsing = NetError::dataParsing();
  failWith(path, fail, parsing.code, parsing.message);
}

void Request::failWith(const std::string& path, const Fail& fail, int code, const std::string& message) {
  // The toast shows the service's message alone; the log says which call it answered.
  Logger::write(QStringLiteral("%1 failed: %2 %3")
                    .arg(QString::fromStdString(path))
                    .arg(code)
                    .arg(QString::fromStdString(message)),
                true);
  // Without a failure step the log entry is all that remains, so passing an empty function or one
  // that does nothing makes the difference between silence and a toast.
  if (!fail) return;
  fail(code, message);
  if (path != kPopupPath) ui_.showErrorToast(message);
}

}  // namespace app
