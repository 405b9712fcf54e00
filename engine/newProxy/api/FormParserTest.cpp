/*
 * Feeds whole bodies through parseFormBody from one table and compares the fields, in order, and
 * whether an error was reported. Separate tests call the readers directly where a case needs its
 * own FormLimits, and cover FormValues and parseMediaType by themselves. The multipart cases share
 * the boundary XyZ between kMultipart and part(), so the two must change together.
 */
#include "FormParser.h"
#include "MediaType.h"

#include <gtest/gtest.h>

namespace engine::api {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// expected and expectError are independent: a urlencoded body with one bad escape keeps its other
// pairs and still reports an error.
struct BodyCase {
  const char* name;
  std::string contentType;
  std::string body;
  Fields expected;
  bool expectError;
};

class FormBody : public ::testing::TestWithParam<BodyCase> {};

TEST_P(FormBody, ReadsTheFields) {
  const auto& c = GetParam();
  auto parse = parseFormBody(c.contentType, c.body);
  EXPECT_EQ(parse.values.fields(), c.expected);
  // Compares presence of an error, not its wording; the text is printed when the comparison fails.
  EXPECT_EQ(!parse.error.empty(), c.expectError) << parse.error;
}

const std::string kUrl = "application/x-www-form-urlencoded";
const std::string kMultipart = "multipart/form-data; boundary=XyZ";

// One part with its opening delimiter. The closing "--XyZ--" is left to the caller, so that a case
// can leave the form unclosed. The line break after the value belongs to the next delimiter and is
// not part of the value.
std::string part(const std::string& name, const std::string& value) {
  return "--XyZ\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}

// Some inputs sit just beside a rule. "-XyZ" on its own line has one dash too few for a delimiter
// and stays in the value. The value ending in %00 is expected as a string of explicit length 4,
// since a plain literal would end at the zero byte. "a+b" keeps its plus in multipart, where no
// form decoding applies.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormBody,
    ::testing::Values(
        BodyCase{"Plain", kUrl, "sn=abc&port=10001", {{"sn", "abc"}, {"port", "10001"}}, false},
        BodyCase{"PlusIsBlank", kUrl, "sn=a+b%2Bc", {{"sn", "a b+c"}}, false},
        BodyCase{"EscapesInKeys", kUrl, "s%6E=1&a%20b=2", {{"sn", "1"}, {"a b", "2"}}, false},
        BodyCase{"FirstValueWins", kUrl, "port=1&port=2", {{"port", "1"}}, false},
        BodyCase{"KeyWithoutValue", kUrl, "sync&area=", {{"sync", ""}, {"area", ""}}, false},
        BodyCase{"EmptyPairsSkipped", kUrl, "&&a=1&", {{"a", "1"}}, false},
        BodyCase{"EqualsInValue", kUrl, "forward=a=b", {{"forward", "a=b"}}, false},
        BodyCase{"BadEscapeSkipsOnlyItsPair", kUrl, "a=%zz&b=2&c=%4", {{"b", "2"}}, true},
        BodyCase{"BytesKeptAsSent", kUrl, "a=%E4%BD%A0%00", {{"a", std::string("\xE4\xBD\xA0\0", 4)}}, false},
        BodyCase{"ContentTypeCaseAndCharset", "Application/X-WWW-Form-URLEncoded; charset=utf-8", "a=1", {{"a", "1"}},
                 false},
        BodyCase{"OtherTypeIsEmpty", "text/plain", "a=1", {}, false},
        BodyCase{"NoTypeIsEmpty", "", "a=1", {}, false},
        BodyCase{"MultipartFields", kMultipart, part("sn", "a+b") + part("port", "7") + "--XyZ--\r\n",
                 {{"sn", "a+b"}, {"port", "7"}}, false},
        BodyCase{"MultipartPreambleAndEpilogue", kMultipart, "ignored\r\n" + part("a", "1") + "--XyZ--\r\nafter",
                 {{"a", "1"}}, false},
        BodyCase{"MultipartValueWithLineBreaks", kMultipart, part("a", "x\r\ny\r\n-XyZ") + "--XyZ--",
                 {{"a", "x\r\ny\r\n-XyZ"}}, false},
        BodyCase{"MultipartFirstWins", kMultipart, part("a", "1") + part("a", "2") + "--XyZ--", {{"a", "1"}}, false},
        BodyCase{"MultipartSkipsFiles", kMultipart,
                 "--XyZ\r\nContent-Disposition: form-data; name=\"f\"; filename=\"x.txt\"\r\n"
                 "Content-Type: text/plain\r\n\r\nfile\r\n" +
                     part("a", "1") + "--XyZ--",
                 {{"a", "1"}}, false},
        BodyCase{"MultipartBareLineFeeds", kMultipart,
                 "--XyZ\ncontent-disposition: form-data; name=a\n\n1\n--XyZ--\n", {{"a", "1"}}, false},
        BodyCase{"MultipartQuotedBoundary", "multipart/form-data; boundary=\"a b\"",
                 "--a b\r\nContent-Disposition: form-data; name=\"k\"\r\n\r\nv\r\n--a b--", {{"k", "v"}}, false},
        BodyCase{"MultipartEmptyForm", kMultipart, "--XyZ--\r\n", {}, false},
        BodyCase{"MultipartUnclosedIsNothing", kMultipart, part("a", "1") + part("b", "2"), {}, true},
        BodyCase{"MultipartWithoutBoundaryInBody", kMultipart, "a=1", {}, true},
        BodyCase{"MultipartWithoutBoundaryParameter", "multipart/form-data", part("a", "1"), {}, true},
        BodyCase{"MultipartBrokenDelimiterLine", kMultipart, "--XyZ junk\r\n" + part("a", "1") + "--XyZ--", {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The same three fields against a limit of 2 end differently: the urlencoded form keeps a and b
// beside its error, the multipart form keeps nothing.
TEST(FormParser, StopsAtTheFieldLimit) {
  FormLimits limits;
  limits.maxFields = 2;
  auto url = parseUrlEncoded("a=1&b=2&c=3", limits);
  EXPECT_EQ(url.values.size(), 2u);
  EXPECT_FALSE(url.error.empty());
  auto multipart = parseMultipart(part("a", "1") + part("b", "2") + part("c", "3") + "--XyZ--", "XyZ", limits);
  EXPECT_EQ(multipart.values.size(), 0u);
  EXPECT_FALSE(multipart.error.empty());
}

TEST(FormParser, BoundsThePartHeaders) {
  FormLimits limits;
  limits.maxPartHeaderBytes = 64;
  // The first header line is 40 characters and would fit in 64; the 100 characters of padding
  // carry the headers over the limit.
  const std::string longHeader = "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\nX-Pad: " +
                                 std::string(100, 'p') + "\r\n\r\n1\r\n--XyZ--";
  EXPECT_FALSE(parseMultipart(longHeader, "XyZ", limits).error.empty());
}

TEST(FormValues, AbsentTakesTheDefaultAndEmptyStaysEmpty) {
  FormValues values;
  values.add("sync", "");
  EXPECT_EQ(values.get("sync", "1"), "");
  EXPECT_EQ(values.get("port", "0"), "0");
  EXPECT_TRUE(values.contains("sync"));
  EXPECT_FALSE(values.contains("port"));
}

// The escaped quote inside a quoted value is unescaped, and the parameter name is looked up in
// lower case. The rejected inputs are an empty text, no type before the semicolon, a parameter
// without a value, an unclosed quote, a repeated parameter and a blank inside the type.
TEST(MediaType, ReadsParameters) {
  auto media = parseMediaType("form-data; Name=\"a\\\"b\"; filename=x.txt");
  ASSERT_TRUE(media);
  EXPECT_EQ(media->value, "form-data");
  EXPECT_EQ(media->params.at("name"), "a\"b");
  EXPECT_EQ(media->params.at("filename"), "x.txt");
  for (const char* bad : {"", "; a=1", "form-data; a", "form-data; a=\"open", "form-data; a=1; a=2", "x y"}) {
    EXPECT_FALSE(parseMediaType(bad)) << bad;
  }
}

}  // namespace
}  // namespace engine::api
