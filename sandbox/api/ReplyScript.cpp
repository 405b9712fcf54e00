/*
 * Turns a script's JSON into a ScriptedReply and keeps one script per request path until its uses
 * run out. Parsing fills a local reply, checks its ranges and hands it over only when every check
 * passed. The stored scripts sit in a map behind one mutex, so a test can set or clear them while
 * requests take them.
 */
#include "ReplyScript.h"

#include <boost/json/object.hpp>

#include <type_traits>
#include <utility>

namespace sandbox {
namespace {

// An absent or null member is no error and leaves out untouched, so the caller's default stands.
template <class T>
std::optional<std::string> readMember(const boost::json::object& json, const char* name, T& out) {
  const boost::json::value* value = json.if_contains(name);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if constexpr (std::is_same_v<T, bool>) {
    if (!value->is_bool()) return std::string(name) + " must be true or false";
    out = value->as_bool();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!value->is_string()) return std::string(name) + " must be a string";
    out = std::string(value->as_string());
  } else {
    // A JSON number written 5.0 is stored as a double, so it is refused here.
    if (!value->is_int64()) return std::string(name) + " must be an integer";
    out = static_cast<T>(value->as_int64());
  }
  return std::nullopt;
}

template <class T>
std::optional<std::string> readOptional(const boost::json::object& json, const char* name, std::optional<T>& out) {
  // Null must be caught here too: readMember would accept it, and out would then hold a zero value
  // instead of staying empty.
  if (!json.contains(name) || json.at(name).is_null()) return std::nullopt;
  T value{};
  if (auto error = readMember(json, name, value)) return error;
  out = std::move(value);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ScriptedReply::fromJson(const boost::json::object& json, ScriptedReply& out) {
  ScriptedReply reply;
  long long delayMs = 0;
  std::optional<std::string> error;
  if (!error) error = readOptional(json, "code", reply.code);
  if (!error) error = readMember(json, "msg", reply.msg);
  if (!error) error = readOptional(json, "status", reply.status);
  if (!error) error = readOptional(json, "body", reply.body);
  if (!error) error = readMember(json, "truncate", reply.truncate);
  if (!error) error = readMember(json, "close", reply.close);
  if (!error) error = readMember(json, "delay_ms", delayMs);
  if (!error) error = readMember(json, "times", reply.times);
  if (error) return error;
  // A negative status fails as well: -1 wraps to 4294967295 when made unsigned.
  if (reply.status && (*reply.status < 100 || *reply.status > 999)) return std::string("status must be 100 to 999");
  if (delayMs < 0) return std::string("delay_ms must not be negative");
  // Zero is refused because take() counts down only positive values, so it would never expire.
  if (reply.times == 0 || reply.times < -1) return std::string("times must be -1 or at least 1");
  if (const boost::json::value* data = json.if_contains("data")) reply.data = *data;
  reply.delay = std::chrono::milliseconds(delayMs);
  out = std::move(reply);
  return std::nullopt;
}

void ReplyScripts::set(const std::string& path, ScriptedReply reply) {
  std::lock_guard lock(mutex_);
  scripts_[path] = std::move(reply);
}

void ReplyScripts::clear() {
  std::lock_guard lock(mutex_);
  scripts_.clear();
}

std::optional<ScriptedReply> ReplyScripts::take(const std::string& path) {
  std::lock_guard lock(mutex_);
  auto found = scripts_.find(path);
  if (found == scripts_.end()) return std::nullopt;
  ScriptedReply reply = found->second;
  // The stored count drops, not the copy's: with times 2 the first take leaves 1 and the second
  // erases the script. -1 is never counted down.
  if (found->second.times > 0 && --found->second.times == 0) scripts_.erase(found);
  return reply;
}

}  // namespace sandbox
