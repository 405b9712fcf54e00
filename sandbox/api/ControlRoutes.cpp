/*
 * Matches a control request by exact path and method and turns it into calls on the recorder, the
 * reply scripts or the sandbox data. Those three are held by reference, so the const methods here
 * still change shared state. Bodies pass through parseJson and the query through parseForm before
 * a route looks at them. The account and scenario routes check the whole body before their single
 * write, so a rejected request leaves the data as it was.
 */
#include "ControlRoutes.h"

#include <boost/json/array.hpp>
#include <boost/json/parse.hpp>

#include "FormDecoding.h"

namespace sandbox {
namespace {

// The first field of that name wins. A missing query, a missing field, a bare name and an empty
// value all give "", so "?path" and "?path=" both mean no filter.
std::string queryValue(const SandboxRecord& request, const std::string& name) {
  auto question = request.target.find('?');
  if (question == std::string::npos) return {};
  for (const auto& field : parseForm(std::string_view(request.target).substr(question + 1))) {
    if (field.name == name) return field.value.value_or("");
  }
  return {};
}

// The error_code overload turns malformed or empty text into nullopt, where the plain overload
// would throw.
std::optional<boost::json::value> parseJson(const std::string& body) {
  boost::system::error_code error;
  boost::json::value value = boost::json::parse(body, error);
  if (error) return std::nullopt;
  return value;
}

std::optional<std::string> scriptOne(ReplyScripts& scripts, const boost::json::value& item) {
  if (!item.is_object()) return std::string("each script must be an object");
  const auto& object = item.as_object();
  const boost::json::value* path = object.if_contains("path");
  if (path == nullptr || !path->is_string() || path->as_string().empty()) {
    return std::string("path must be a non-empty string");
  }
  ScriptedReply reply;
  // The reply is read completely before the store is touched, so a script with an error never
  // reaches set().
  if (auto error = ScriptedReply::fromJson(object, reply)) return error;
  scripts.set(std::string(path->as_string()), std::move(reply));
  return std::nullopt;
}

ApiReply badRequest(const std::string& msg) {
  ApiReply reply = failure(400, msg);
  // The HTTP status is set apart from the 400 handed to failure().
  reply.status = 400;
  return reply;
}

}  // namespace

// A known path with the wrong method falls through to the 404, just like an unknown path.
ApiReply ControlRoutes::handle(const SandboxRecord& request) const {
  const std::string& path = request.path;
  if (path == "/__sandbox/records" && request.method == "GET") return records(request);
  if (path == "/__sandbox/records/clear" && request.method == "POST") {
    recorder_.clear();
    return success();
  }
  if (path == "/__sandbox/script" && request.method == "POST") return script(request);
  if (path == "/__sandbox/script/clear" && request.method == "POST") {
    scripts_.clear();
    return success();
  }
  if (path == "/__sandbox/account" && request.method == "POST") return account(request);
  if (path == "/__sandbox/scenario" && request.method == "POST") return scenario(request);
  if (path == "/__sandbox/reset" && request.method == "POST") return reset();
  ApiReply reply = failure(404, "Not Found");
  reply.status = 404;
  return reply;
}

// ?path=P keeps only the requests to P.
ApiReply ControlRoutes::records(const SandboxRecord& request) const {
  const std::string only = queryValue(request, "path");
  boost::json::array list;
  for (const auto& record : recorder_.records()) {
    if (only.empty() || record.path == only) list.push_back(recordJson(record));
  }
  return success(std::move(list));
}

// One script object, or an array of them.
ApiReply ControlRoutes::script(const SandboxRecord& request) const {
  auto json = parseJson(request.body);
  if (!json) return badRequest("body must be JSON");
  if (json->is_array()) {
    for (const auto& item : json->as_array()) {
      // Scripts are stored one by one, so those ahead of a rejected item are already in effect. An
      // empty array succeeds and stores nothing.
      if (auto error = scriptOne(scripts_, item)) return badRequest(*error);
    }
    return success();
  }
  if (auto error = scriptOne(scripts_, *json)) return badRequest(*error);
  return success();
}

// {"username": .., "ip_num": .., "balance": ..}; a missing count keeps its value.
ApiReply ControlRoutes::account(const SandboxRecord& request) const {
  auto json = parseJson(request.body);
  if (!json || !json->is_object()) return badRequest("body must be a JSON object");
  const auto& object = json->as_object();
  const boost::json::value* username = object.if_contains("username");
  if (username == nullptr || !username->is_string()) return badRequest("username must be a string");
  auto current = data_.account(std::string(username->as_string()));
  if (!current) return badRequest("no such account");
  // Starting from the current counts is what lets {"username": "u", "ip_num": 5} change one count
  // and write the other back unchanged.
  std::int64_t ipNum = current->ipNum;
  std::int64_t balance = current->balance;
  if (const auto* value = object.if_contains("ip_num")) {
    // A number written as 5.0 is parsed as a double and refused, as is an integer above the int64
    // range.
    if (!value->is_int64()) return badRequest("ip_num must be an integer");
    ipNum = value->as_int64();
  }
  if (const auto* value = object.if_contains("balance")) {
    if (!value->is_int64()) return badRequest("balance must be an integer");
    balance = value->as_int64();
  }
  data_.setBalance(current->username, ipNum, balance);
  return success(boost::json::object{{"ip_num", ipNum}, {"balance", balance}});
}

// {"popup": bool, "mainland": bool, "update": name}; a missing member keeps its value.
ApiReply ControlRoutes::scenario(const SandboxRecord& request) const {
  auto json = parseJson(request.body);
  if (!json || !json->is_object()) return badRequest("body must be a JSON object");
  const auto& object = json->as_object();
  // Changes go into a copy, so a bad "update" after a good "popup" changes nothing.
  SandboxScenario next = data_.scenario();
  for (const auto& [name, flag] : {std::pair{"popup", &next.popup}, std::pair{"mainland", &next.mainlandAddress}}) {
    if (const auto* value = object.if_contains(name)) {
      if (!value->is_bool()) return badRequest(std::string(name) + " must be true or false");
      *flag = value->as_bool();
    }
  }
  if (const auto* value = object.if_contains("update")) {
    // A value that is no string and an unknown name both end as nullopt and share one message.
    const auto update = value->is_string() ? SandboxScenario::updateNamed(value->as_string()) : std::nullopt;
    if (!update) return badRequest("update must be none, optional, forced, forced-1, unspecified or no-download");
    next.update = *update;
  }
  data_.setScenario(next);
  return success();
}

// Does the work of both clear routes and also resets the data, so a test can start afresh with one
// call.
ApiReply ControlRoutes::reset() const {
  recorder_.clear();
  scripts_.clear();
  data_.reset();
  return success();
}

}  // namespace sandbox
