/*
 * Checks how a small record is read from JSON and written back as text. The rule tables start from
 * a minimal valid object, patch one key and compare the reader's answer, which is empty on success
 * and a complaint otherwise. The writer is judged by its final text, so field order, nulls and
 * number format show in one string. The last two tests feed the text writer directly, with no
 * record involved.
 */
#include "common/JsonFields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/JsonTestSupport.h"
#include "common/JsonText.h"

namespace app {
namespace {

using test::parseObject;
using test::patched;

// One field of every kind the helper knows, to test the rules apart from any real record.
struct Probe {
  std::int64_t integer = 0;
  std::optional<double> real;
  std::optional<bool> flag;
  std::optional<std::string> text;
  std::optional<std::vector<std::string>> texts;

  static JsonResult<Probe> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

// The order here is the order of the written keys, whatever order the members or the input have.
constexpr std::tuple kProbeFields{
    field("integer", &Probe::integer),
    field("real", &Probe::real),
    field("flag", &Probe::flag),
    field("text", &Probe::text),
    field("texts", &Probe::texts),
};

}  // namespace

APP_JSON_READER_WRITER(Probe, kProbeFields)

namespace {

// Holds just the one field that may not be missing or null, so a patch to another key is the only
// thing that can fail.
constexpr std::string_view kProbe = R"({"integer":1})";

struct RuleCase {
  std::string key;
  std::string json;
  std::string expected;  // "" when read, else the reader's complaint
};

// An integer field takes a real and cuts its fraction, but refuses a number outside int64:
// 18446744073709551615 is 2^64-1, above the limit of 2^63-1. A bad list element is named by its
// zero-based index, as in texts[1].
TEST(JsonFieldRules, EachTypeTakesOnlyItsJsonKind) {
  const std::vector<RuleCase> cases = {
      {"integer", "2", ""},
      {"integer", "2.0", ""},
      {"integer", "-3.9", ""},
      {"integer", "18446744073709551615", "integer: expected integer in range"},
      {"integer", "1e30", "integer: expected integer in range"},
      {"integer", R"("2")", "integer: expected integer"},
      {"integer", "true", "integer: expected integer"},
      {"integer", "null", "integer: null"},
      {"integer", std::string(test::kRemove), "integer: missing"},
      {"real", "5", ""},
      {"real", "null", ""},
      {"real", R"("5.0")", "real: expected real"},
      {"flag", "false", ""},
      {"flag", "0", "flag: expected bool"},
      {"flag", R"("false")", "flag: expected bool"},
      {"text", R"("x")", ""},
      {"text", "7", "text: expected text"},
      {"texts", R"(["a","b"])", ""},
      {"texts", R"(["a",1])", "texts[1]: expected text"},
      {"texts", R"({"a":1})", "texts: expected list"},
  };
  for (const auto& rule : cases) {
    SCOPED_TRACE(rule.key + " = " + rule.json);
    EXPECT_EQ(test::readOutcome<Probe>(patched(kProbe, {{rule.key, rule.json}})), rule.expected);
  }
}

TEST(JsonFieldRules, IntegersDropTheFractionTowardZero) {
  // INT64_MAX has no exact double, so the last case fails if the value passes through one on its
  // way. -3.9 must give -3, where rounding down would give -4.
  const std::vector<std::pair<std::string, std::int64_t>> cases = {
      {"2", 2}, {"2.0", 2}, {"3.9", 3}, {"-3.9", -3}, {"9223372036854775807", INT64_MAX}};
  for (const auto& [json, expected] : cases) {
    SCOPED_TRACE(json);
    auto probe = Probe::fromJson(patched(kProbe, {{"integer", json}}));
    // Ends the test on a failed read, since the result holds no model to look into.
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->integer, expected);
  }
}

TEST(JsonFieldRules, WriterKeepsTableOrderAndWritesEmptyAsNull) {
  // The input is out of order on purpose: the keys come back in table order, the unknown "extra"
  // is gone, and 5 returns as 5.0 because the field is a double. The list keeps its own order.
  auto probe = Probe::fromJson(parseObject(R"({"texts":["b","a"],"extra":1,"real":5,"integer":2})"));
  ASSERT_TRUE(probe);
  EXPECT_EQ(test::written(*probe),
            R"({"integer":2,"real":5.0,"flag":null,"text":null,"texts":["b","a"]})");
}

TEST(JsonText, RealsCarryAFraction) {
  // The ".0" goes before an exponent, so 1e+20 becomes 1.0e+20, while 1.5e+300 already has its
  // point. An int64 stays a plain 5.
  const std::vector<std::pair<boost::json::value, std::string>> cases = {
      {5.0, "5.0"},
      {12.5, "12.5"},
      {-0.0, "-0.0"},
      {0.1, "0.1"},
      {1e20, "1.0e+20"},
      {1.5e300, "1.5e+300"},
      {std::int64_t{5}, "5"},
      {"a\"b\n", R"("a\"b\n")"},
      {boost::json::array{1.0, nullptr, true}, "[1.0,null,true]"},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(expected);
    EXPECT_EQ(toJsonText(value), expected);
  }
}

TEST(JsonText, ObjectKeepsInsertionOrderAndReadsBackEqual) {
  boost::json::object object;
  // "z" goes in before "a", so a writer that sorted its keys would fail here.
  object["z"] = 1.0;
  object["a"] = boost::json::object{{"k\u00e9y", "v"}};
  object["m"] = boost::json::array{};
  const std::string text = toJsonText(object);
  EXPECT_EQ(text, "{\"z\":1.0,\"a\":{\"k\u00e9y\":\"v\"},\"m\":[]}");
  // Equality also needs the number kind to survive: 1.0 must come back as a double, not an
  // integer.
  EXPECT_EQ(parseObject(text), object);
}

}  // namespace
}  // namespace app
