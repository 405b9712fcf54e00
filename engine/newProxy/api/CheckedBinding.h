#pragma once
// A binding answered after its line check: the line replaces what the port relayed only once
// the check has passed, so a line that fails leaves the port as it was. A free of the port
// while its line is checked ends the check, and the line is not stored after it; so does a
// stop of the port's check, which leaves the port with the session it had. A check the caller
// named is stopped only by a stop that names it (or names none), so a stop meant for one
// binding never ends the next binding of the same port.
#include "newProxy/ApiReply.h"

#include "newProxy/Session.h"

#include <boost/asio/awaitable.hpp>

#include <optional>
#include <string>

namespace engine::api {

struct BindingContext;

inline constexpr const char* kFreedDuringCheck = "Binding cancelled: the port was freed";
inline constexpr const char* kStoppedDuringCheck = "Binding cancelled: the check was stopped";

// check: nullopt when the line passed, else the refusal to answer; checkId: the caller's name
// for it (may be empty). Returns nullopt once the session is stored, else the refusal (the
// check's, or code -1 kFreedDuringCheck or kStoppedDuringCheck).
boost::asio::awaitable<std::optional<ApiReply>> storeAfterCheck(const BindingContext& context, int port,
                                                                const std::string& checkId, Session session,
                                                                boost::asio::awaitable<std::optional<ApiReply>> check);

}  // namespace engine::api
