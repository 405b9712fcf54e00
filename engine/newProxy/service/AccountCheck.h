#pragma once
// Whether the service takes the account the engine was started with, asked once at start so
// that a wrong user name or password is told then, not later as a failed extraction. Nothing
// is spent: the balance call and one line of the line list (which carries the password).
#include <boost/asio/awaitable.hpp>

#include <string>

#include "newProxy/service/ServiceContext.h"

namespace engine::service {

enum class AccountVerdict { accepted, refused, unanswered };

struct AccountCheck {
  AccountVerdict verdict = AccountVerdict::unanswered;
  std::string message;  // the service's refusal, or why it did not answer
};

boost::asio::awaitable<AccountCheck> checkAccount(const ServiceContext& context);

}  // namespace engine::service
