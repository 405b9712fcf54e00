#pragma once
// Replies scripted by tests, per path: a chosen envelope, a delay or a hold, a broken body or a
// connection closed without an answer. A script without code, body or close only delays or
// holds the real answer.
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <boost/json/value.hpp>

namespace sandbox {

struct ScriptedReply {
  std::optional<int> code;            // with msg and data: answer this envelope instead
  std::string msg;
  boost::json::value data = nullptr;
  std::optional<unsigned> status;     // HTTP status of the scripted answer (default 200)
  std::optional<std::string> body;    // answer exactly these bytes (e.g. not JSON)
  bool truncate = false;              // announce the whole body, send half of it, close
  bool close = false;                 // read the request, close without an answer
  std::chrono::milliseconds delay{0};  // wait this long before anything else
  // In-process only: after the delay, the answer waits until a test sets this.
  std::shared_ptr<const std::atomic<bool>> heldUntil;
  int times = -1;                     // how many requests it serves; -1 until cleared

  // Members: "code", "msg", "data", "status", "body", "truncate", "close", "delay_ms", "times".
  // Returns an error text for a member of the wrong type.
  static std::optional<std::string> fromJson(const boost::json::object& json, ScriptedReply& out);
  bool replacesAnswer() const { return code || body || close; }
};

class ReplyScripts {
 public:
  void set(const std::string& path, ScriptedReply reply);
  void clear();
  // The script for the path, counting one use of it.
  std::optional<ScriptedReply> take(const std::string& path);

 private:
  std::mutex mutex_;
  std::map<std::string, ScriptedReply> scripts_;
};

}  // namespace sandbox
