/*
 * Pins the exact bytes of the plain reply body, and checks that the encoded reply decodes with the
 * same key to the body the plain writer would give.
 */
#include "newProxy/JsonReturn.h"

#include <gtest/gtest.h>

#include "BdCipher.h"
#include "CipherSettings.h"

namespace engine {
namespace {

// Takes key and value pairs, so a nested list in a case is an object and not an array.
boost::json::object object(std::initializer_list<std::pair<boost::json::string_view, boost::json::value_ref>> init) {
  return boost::json::object(init);
}

// One call and its whole expected body, so member order and spacing count too.
struct BodyCase {
  int code;
  std::string msg;
  std::optional<boost::json::object> data;
  std::string expected;
};

TEST(JsonReturn, BodiesAreByteExact) {
  // Covers data that is missing and data that is empty, markup characters, nested members given
  // out of key order, and a text with a control character, U+2028 and the invalid byte 0xff.
  const std::vector<BodyCase> cases = {
      {-1, "Port ERROR", std::nullopt, R"({"code":-1,"data":{},"msg":"Port ERROR"})"},
      {0, "OK", boost::json::object{}, R"({"code":0,"data":{},"msg":"OK"})"},
      {0, "OK", object({{"forward_ip", "abc"}}), R"({"code":0,"data":{"forward_ip":"abc"},"msg":"OK"})"},
      {0, "<a&b>", std::nullopt, R"({"code":0,"data":{},"msg":"\u003ca\u0026b\u003e"})"},
      {1, "x", object({{"z", 1}, {"a", object({{"y", true}, {"b", nullptr}})}, {"m", "q\"\\\n"}}),
       R"({"code":1,"data":{"a":{"b":null,"y":true},"m":"q\"\\\n","z":1},"msg":"x"})"},
      {2, "\x01\xE2\x80\xA8\xff", std::nullopt, R"({"code":2,"data":{},"msg":"\u0001\u2028\ufffd"})"},
      {3, "日本", std::nullopt, "{\"code\":3,\"data\":{},\"msg\":\"日本\"}"},
  };
  for (const auto& c : cases) {
    const ApiReply reply = JsonReturn(c.code, c.msg, c.data);
    EXPECT_EQ(reply.body, c.expected) << c.msg;
    EXPECT_EQ(reply.status, 200u);
    EXPECT_EQ(reply.contentType, "application/json; charset=utf-8");
  }
}

TEST(JsonReturn, BdBodyIsTheBrindleTextOfThePlainBody) {
  const std::string key = brindle::CipherSettings::developmentDefaults().key;
  const ApiReply reply = JsonReturnBd(0, "OK", object({{"forward_ip", "10.0.0.1"}}), key);
  EXPECT_EQ(reply.contentType, "text/plain; charset=utf-8");
  EXPECT_NE(reply.body.find("forward_ip"), 0u);
  EXPECT_EQ(brindle::BdDecode(reply.body, key), R"({"code":0,"data":{"forward_ip":"10.0.0.1"},"msg":"OK"})");
}

}  // namespace
}  // namespace engine
