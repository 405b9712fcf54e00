/*
 * Reads an engine answer by trying the body as plain JSON first and deciphering it only when that
 * fails. Both routes end in the same parser, so they accept the same replies.
 */
#include "pages/home/controller/EngineReply.h"

#include <boost/json/parse.hpp>

#include "CryptoUtils.h"

namespace app {
namespace {

std::optional<EngineReply> fromJson(const std::string& text) {
  boost::system::error_code error;
  const auto value = boost::json::parse(text, error);
  if (error || !value.is_object()) return std::nullopt;
  const auto& object = value.as_object();
  const auto* code = object.if_contains("code");
  // A missing code, a text such as "0" or a fraction such as 0.5 rejects the reply, whereas a
  // missing or non-text msg only leaves msg empty.
  if (!code || !code->is_int64()) return std::nullopt;
  EngineReply reply;
  reply.code = static_cast<int>(code->as_int64());
  if (const auto* msg = object.if_contains("msg"); msg && msg->is_string()) reply.msg = std::string(msg->as_string());
  return reply;
}

}  // namespace

std::optional<EngineReply> EngineReply::read(const std::string& body) {
  if (auto plain = fromJson(body)) return plain;
  try {
    return fromJson(CryptoUtils::brindleDecrypto(body));
  } catch (const CryptoUtils::CipherError&) {
    return std::nullopt;
  }
}

}  // namespace app
