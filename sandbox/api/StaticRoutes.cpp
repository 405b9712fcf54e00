/*
 * Answers the static IP requests of the resource and pc servers from the shared data_ object. A
 * request is matched by exact path, its user is found from the ciphered form field or from the
 * session, its numbers are parsed, and the stock does the work. Stock results are then wrapped as
 * success or failure replies. An empty optional from handle means that no route here matched,
 * which is different from a failure reply.
 */
#include "StaticRoutes.h"

#include <boost/json/array.hpp>

#include <charconv>
#include <chrono>

#include "StaticJson.h"

namespace sandbox {
namespace {

std::int64_t nowSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Accepts a decimal number only when it fills the whole text. "12" and "-5" parse; "", "12a", "
// 12", "+12" and values beyond 64 bits give an empty optional.
std::optional<std::int64_t> integer(const std::string& text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reports no error for "12a" but stops at the "a", so the end position has to be
  // compared as well.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<ApiReply> StaticRoutes::handle(const SandboxRecord& request) const {
  // Every server other than pc falls through to the resource paths.
  return request.server == ApiServer::pc ? pc(request) : resource(request);
}

std::optional<ApiReply> StaticRoutes::resource(const SandboxRecord& request) const {
  const std::string& path = request.path;
  if (path == "/api/v4/static_list") return staticList(request);
  if (path == "/api/static_used") return usedList(request);
  if (path == "/api/country_list") return success(staticCountriesJson());
  if (path == "/api/v3/put_static") return take(request);
  if (path == "/api/del_static_used") return deleteUsed(request);
  if (path == "/api/set_account") return setAccount(request);
  if (path == "/api/change_static") return changeStatic(request);
  if (path == "/api/static_renew") return renew(request);
  return std::nullopt;
}

std::optional<ApiReply> StaticRoutes::pc(const SandboxRecord& request) const {
  const std::string& path = request.path;
  // Paths are compared before the session is read, so an unknown path yields an empty optional
  // instead of a sign-in failure. A new pc route must be added to this condition as well as to the
  // dispatch below.
  if (path != "/v3/user/list_static_area" && path != "/v3/user/static_balance" && path != "/v2/user/set_static") {
    return std::nullopt;
  }
  const auto user = sessionUserOf(request);
  if (!user) return failure(2000, "Please sign in again");
  if (path == "/v3/user/list_static_area") return areaInfo(*user, request);
  if (path == "/v3/user/static_balance") return success(staticBalanceJson(data_.staticStock().packages(*user)));
  // The path check above leaves just "/v2/user/set_static" here.
  return setActive(*user, request);
}

// Gives the deciphered name only if an account exists for it. A missing field, undecipherable text
// and an unknown account can't be told apart by the caller.
std::optional<std::string> StaticRoutes::userOf(const SandboxRecord& request) const {
  const auto username = data_.cipher().decipher(request.formValue("user"));
  if (!username || !data_.account(*username)) return std::nullopt;
  return username;
}

std::optional<std::string> StaticRoutes::sessionUserOf(const SandboxRecord& request) const {
  std::string session = request.formValue("session-id");
  // The form field wins; the header is read when the field is absent, bare or empty.
  if (session.empty()) session = request.header("session-id");
  // With no sessionUser_ callback set, every request counts as signed out. Calling an empty
  // std::function would throw.
  return sessionUser_ ? sessionUser_(session) : std::nullopt;
}

// The change dialog asks without "user": the list itself is the same for everyone.
ApiReply StaticRoutes::staticList(const SandboxRecord& request) const {
  // An absent, bare or empty "user" skips the account check, but a non-empty one must name an
  // existing account.
  const bool named = !request.formValue("user").empty();
  if (named && !userOf(request)) return failure(1, kNoSuchUser);
  // A missing or malformed isp_type becomes 0 here, whereas areaInfo refuses it.
  const auto ispType = integer(request.formValue("isp_type")).value_or(0);
  boost::json::array lines;
  for (const auto& line : data_.staticStock().freeLines(static_cast<int>(ispType), request.formValue("country"))) {
    lines.push_back(staticLineJson(line, data_.cipher(), data_.forwardAddress()));
  }
  return success(std::move(lines));
}

ApiReply StaticRoutes::usedList(const SandboxRecord& request) const {
  const auto user = userOf(request);
  if (!user) return failure(1, kNoSuchUser);
  // Read once before the loop so that all rows are rendered against the same moment.
  const auto now = nowSeconds();
  boost::json::array rows;
  for (const auto& take : data_.staticStock().used(*user)) {
    rows.push_back(staticTakeJson(take, data_.cipher(), data_.forwardAddress(), now));
  }
  return success(std::move(rows));
}

ApiReply StaticRoutes::take(const SandboxRecord& request) const {
  const auto user = userOf(request);
  if (!user) return failure(1, kNoSuchUser);
  const auto useType = integer(request.formValue("use_type")).value_or(0);
  const auto now = nowSeconds();
  // The result holds either a refusal text or the StaticTake. The text is tested first, since
  // std::get would throw on the other alternative. The same now goes to the stock and to the
  // reply, so both work from one time.
  auto taken = data_.staticStock().take(*user, request.formValue("ip"), static_cast<int>(useType), now);
  if (const auto* refusal = std::get_if<std::string>(&taken)) return failure(1, *refusal);
  return success(staticTakeJson(std::get<StaticTake>(taken), data_.cipher(), data_.forwardAddress(), now));
}

ApiReply StaticRoutes::deleteUsed(const SandboxRecord& request) const {
  const auto user = userOf(request);
  if (!user) return failure(1, kNoSuchUser);
  const auto id = integer(request.formValue("id"));
  // The short circuit keeps an empty id from being dereferenced. A malformed id and a release the
  // stock turns down get the same answer.
  if (!id || !data_.staticStock().release(*user, *id)) return failure(1, "IP does not exist");
  return success();
}

// The edit names no account in its form: the session of the common headers says whose IP it is.
ApiReply StaticRoutes::setAccount(const SandboxRecord& request) const {
  const auto user = sessionUserOf(request);
  if (!user) return failure(2000, "Please sign in again");
  const auto id = integer(request.formValue("id"));
  if (!id) return failure(1, "IP does not exist");
  // Here a returned value means refusal and an empty optional means success. Absent form fields
  // arrive as empty text, just like fields sent empty.
  const auto refusal = data_.staticStock().setAccount(*user, *id, request.formValue("account"),
                                                      request.formValue("password"), request.formValue("remark"));
  if (refusal) return failure(1, *refusal);
  return success();
}

// sn comes as the candidate list gave it, brindle text.
ApiReply StaticRoutes::changeStatic(const SandboxRecord& request) const {
  const auto user = userOf(request);
  if (!user) return failure(1, kNoSuchUser);
  const auto id = integer(request.formValue("used_id"));
  if (!id) return failure(1, "IP does not exist");
  const auto sn = data_.cipher().decipher(request.formValue("sn"));
  // An sn that can't be deciphered is passed on as empty text, leaving the outcome to the stock.
  // As in take, the result is a refusal text or a StaticTake.
  auto changed = data_.staticStock().change(*user, *id, sn.value_or(""), request.formValue("type"));
  if (const auto* refusal = std::get_if<std::string>(&changed)) return failure(1, *refusal);
  return success(staticTakeJson(std::get<StaticTake>(changed), data_.cipher(), data_.forwardAddress(), nowSeconds()));
}

ApiReply StaticRoutes::renew(const SandboxRecord& request) const {
  const auto user = userOf(request);
  if (!user) return failure(1, kNoSuchUser);
  const auto id = integer(request.formValue("id"));
  const auto packageId = integer(request.formValue("static_id"));
  // With both numbers malformed, the IP message is the one returned, because id is tested first.
  if (!id) return failure(1, "IP does not exist");
  if (!packageId) return failure(1, "Package does not exist");
  const auto now = nowSeconds();
  auto renewed = data_.staticStock().renew(*user, *id, *packageId, now);
  if (const auto* refusal = std::get_if<std::string>(&renewed)) return failure(1, *refusal);
  return success(staticTakeJson(std::get<StaticTake>(renewed), data_.cipher(), data_.forwardAddress(), now));
}

ApiReply StaticRoutes::areaInfo(const std::string& user, const SandboxRecord& request) const {
  const auto ispType = integer(request.formValue("isp_type"));
  // There is no default here: the area summary is built for one explicit isp_type, and the user's
  // packages are not fetched without it.
  if (!ispType) return failure(1, "Invalid isp_type");
  return success(staticAreaInfoJson(data_.staticStock().packages(user), static_cast<int>(*ispType)));
}

ApiReply StaticRoutes::setActive(const std::string& user, const SandboxRecord& request) const {
  const auto id = integer(request.formValue("user_static_id"));
  // The user comes from the session checked in pc, so the form supplies just the package id. A
  // malformed id and one the stock rejects share one message.
  if (!id || !data_.staticStock().setActivePackage(user, *id)) return failure(1, "Package does not exist");
  return success();
}

}  // namespace sandbox
