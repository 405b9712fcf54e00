#pragma once
// Calls to the service's two API servers: a form POST through HttpRequest, the busy overlay,
// the error toast and the reply envelope {code, msg, data or ret_data}.
#include <boost/json/value.hpp>

#include <functional>
#include <optional>
#include <string>

#include "http/FormEncoding.h"
#include "http/HttpRequest.h"
#include "http/RequestUi.h"

namespace app {

class Request {
 public:
  using Fail = std::function<void(int code, const std::string& message)>;
  using Success = std::function<void(const boost::json::value& payload)>;
  // The awaited result: the payload for code 0 (null otherwise or after a failure).
  using Done = std::function<void(const boost::json::value& payload)>;

  struct Callbacks {
    Fail fail;  // absent: failures show nothing
    bool isLoading = false;
    Success success;
    Done done;
  };

  // ui must outlive this object; calls still in flight when it goes are aborted and call
  // back nothing.
  explicit Request(RequestUi& ui) : ui_(ui) {}

  void post(const std::string& path, const std::optional<FormData>& form, const std::string& baseUrl,
            Callbacks callbacks);

  // The envelope's verdict on a reply, running the callbacks it calls for; returns the payload
  // for code 0, else null.
  boost::json::value handleData(const std::optional<ReplyData>& data, const std::string& path, const Success& success,
                                const Fail& fail);

  // A reply that does not read as what the caller expects: code 1000 "Data parsing error!" to
  // the failure step, toasted like any other failure.
  void reportParsingFailure(const std::string& path, const Fail& fail);

 private:
  void failWith(const std::string& path, const Fail& fail, int code, const std::string& message);

  RequestUi& ui_;
  QObject calls_;  // the owner of the calls in flight
};

}  // namespace app
