// The pure rules of the extraction endpoints: which Host names are this machine's, which
// Referer is another site's, how "port" and "num" read, how the query keeps empty values, how
// the today list's filters compare.
#include <gtest/gtest.h>

#include "newProxy/extract/ExtractQuery.h"
#include "newProxy/extract/ExtractionGate.h"
#include "newProxy/extract/TodayList.h"
#include "newProxy/extract/folding/CaseFolding.h"

namespace engine::extract {
namespace {

TEST(ExtractRules, HostMustNameThisMachineAndThePort) {
  const std::vector<boost::asio::ip::address> own = {boost::asio::ip::make_address("192.168.7.20"),
                                                     boost::asio::ip::make_address("fd00::7")};
  struct Case {
    const char* host;
    bool allowed;
  } cases[] = {
      {"127.0.0.1:9049", true},     {"localhost:9049", true},        {"LOCALHOST:9049", true},
      {"[::1]:9049", true},         {"127.3.4.5:9049", true},        {"192.168.7.20:9049", true},
      {"[fd00::7]:9049", true},     {"192.168.7.21:9049", false},    {"evil.example:9049", false},
      {"127.0.0.1.nip.io:9049", false}, {"127.0.0.1:9050", false},   {"127.0.0.1", false},
      {"127.0.0.1:", false},        {"[::1]", false},                {"[::1:9049", false},
      {"", false},                  {"127.0.0.1:9049x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isOwnHost(c.host, 9049, own), c.allowed) << c.host;
  EXPECT_TRUE(isOwnHost("localhost", 80, own));
}

TEST(ExtractRules, ARefererOfAnotherSiteIsTold) {
  struct Case {
    const char* referer;
    const char* host;
    bool another;
  } cases[] = {
      {"http://127.0.0.1:9049/v1/ips", "127.0.0.1:9049", false},
      {"http://LOCALHOST:9049/", "localhost:9049", false},
      {"http://[::1]:9049/x?y", "[::1]:9049", false},
      {"http://user:pw@127.0.0.1:9049/", "127.0.0.1:9049", false},
      {"http://192.168.7.20/", "192.168.7.20:80", false},
      {"http://192.168.7.20/", "192.168.7.20", false},
      {"http://evil.example/", "127.0.0.1:9049", true},
      {"http://127.0.0.1:8080/", "127.0.0.1:9049", true},
      {"http://127.0.0.1/", "127.0.0.1:9049", true},
      {"https://127.0.0.1/", "127.0.0.1:80", true},
      {"http://localhost:9049/", "127.0.0.1:9049", true},
      {"/v1/ips", "127.0.0.1:9049", true},
      {"", "127.0.0.1:9049", true},
      {"not a url", "127.0.0.1:9049", true},
  };
  for (const auto& c : cases) EXPECT_EQ(refererNamesAnotherSite(c.referer, c.host), c.another) << c.referer;
}

TEST(ExtractRules, PortAndNumRanges) {
  struct Case {
    const char* port;
    const char* num;
    std::optional<std::pair<int, int>> expected;
  } cases[] = {
      {"30000", "1", std::make_pair(30000, 1)}, {"30000", "0", std::make_pair(30000, 1)},
      {"30000", "abc", std::make_pair(30000, 1)}, {"+30000", "2", std::make_pair(30000, 2)},
      {"65535", "1", std::make_pair(65535, 1)}, {"65000", "536", std::make_pair(65000, 536)},
      {"1", "1000", std::make_pair(1, 1000)},   {"65000", "537", std::nullopt},
      {"0", "1", std::nullopt},                 {"abc", "1", std::nullopt},
      {"", "1", std::nullopt},                  {"65536", "1", std::nullopt},
      {"-1", "1", std::nullopt},                {"30000", "-1", std::nullopt},
      {"30000", "1001", std::nullopt},          {"30000", "99999999999", std::make_pair(30000, 1)},
  };
  for (const auto& c : cases) {
    const auto range = portRange(c.port, c.num);
    ASSERT_EQ(range.has_value(), c.expected.has_value()) << c.port << " " << c.num;
    if (!range) continue;
    EXPECT_EQ(range->port, c.expected->first) << c.port << " " << c.num;
    EXPECT_EQ(range->num, c.expected->second) << c.port << " " << c.num;
  }
}

TEST(ExtractRules, QueryDefaultsOnlyWhenAbsent) {
  const ExtractQuery query("/v1/ips?city=new+york&isp=&t=json&t=txt&state=New%20York&flag");
  EXPECT_EQ(query.get("city", "all"), "new york");
  EXPECT_EQ(query.get("state", "all"), "New York");
  EXPECT_EQ(query.get("isp", "x"), "");
  EXPECT_EQ(query.get("flag", "x"), "");
  EXPECT_EQ(query.get("t", "txt"), "json");
  EXPECT_EQ(query.get("country", "all"), "all");
  EXPECT_EQ(ExtractQuery("/v1/ips").get("port", "30000"), "30000");
  const ExtractQuery broken("/v1/ips?port=30010&city=%zz&num=2");
  EXPECT_EQ(broken.get("port", "30000"), "30010");
  EXPECT_EQ(broken.get("num", "1"), "2");
  EXPECT_EQ(broken.get("city", "all"), "all");
}

// A script names a place as its customer writes it: case is ignored in every alphabet, the
// letters themselves are not.
TEST(ExtractRules, TodayFiltersIgnoreCaseInEveryAlphabet) {
  struct Case {
    const char* query;
    const char* city;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"city=new+york", "New York", true},
      {"city=NEWYORK", "New York", true},
      {"city=boston", "New York", false},
      {"city=%C4%91%C3%A0+n%E1%BA%B5ng", "Đà Nẵng", true},          // đà nẵng
      {"city=%C4%90%C3%80N%E1%BA%B4NG", "đà nẵng", true},           // ĐÀNẴNG
      {"city=da+nang", "Đà Nẵng", false},
      {"city=%D0%BC%D0%BE%D1%81%D0%BA%D0%B2%D0%B0", "Москва", true},  // москва
      {"city=%C3%AEle-de-france", "Île-de-France", true},             // île-de-france
      {"city=%CE%B1%CE%B8%CE%AE%CE%BD%CE%B1", "ΑΘΉΝΑ", true},         // αθήνα
      {"city=%CE%B1%CE%B8%CE%B7%CE%BD%CE%B1", "Αθήνα", false},        // αθηνα, no accent
      {"city=%E0%B8%81%E0%B8%A3%E0%B8%B8%E0%B8%87", "กรุง", true},     // Thai has no case
      // Decomposed (as macOS copies text and some input methods type it), marks in any order.
      {"city=%C4%91a%CC%80+na%CC%86%CC%83ng", "Đà Nẵng", true},     // đà nẵng decomposed
      {"city=%C4%91%C3%A0+n%E1%BA%B5ng", "Đa\u0300 Na\u0306\u0303ng", true},
      {"city=ha%CC%80no%CC%82%CC%A3i", "Hà Nội", true},             // circumflex before dot below
      {"city=hano%CC%A3%CC%82i", "Hà Nội", false},                 // the grave is missing
      {"city=%E0%B8%81%E0%B9%89%E0%B8%B8%E0%B8%87", "กุ้ง", true},   // tone mark before the vowel
      {"city=%CE%BF%CE%B4%CE%BF%CC%81%CF%82", "ΟΔΌΣ", true},        // οδός decomposed, final sigma
      // One letter that folds to two.
      {"city=STRASSE", "Straße", true},
      {"city=strasse", "STRAẞE", true},
      {"city=strase", "Straße", false},
      // Dotted and dotless i are one letter.
      {"city=%C4%B0stanbul", "istanbul", true},                      // İstanbul
      {"city=istanbul", "İstanbul", true},
      {"city=D%C4%B0YARBAKIR", "Diyarbakır", true},                 // DİYARBAKIR
  };
  for (const Case& c : cases) {
    const TodayFilters filters = TodayFilters::of(ExtractQuery(std::string("/v1/today_proxy_list?") + c.query));
    service::IpInfo line;
    line.city = c.city;
    EXPECT_EQ(filters.matches(line), c.matches) << c.query << " against " << c.city;
  }
}

TEST(ExtractRules, CaseChangesKeepWhatIsNotUtf8) {
  EXPECT_EQ(upperCase("ab\xff\xc3"), "AB\xff\xc3");      // a stray byte, a cut sequence
  EXPECT_EQ(upperCase("\xc0\xafx"), "\xc0\xafX");          // an overlong "/"
  EXPECT_EQ(upperCase("\xed\xa0\x80y"), "\xed\xa0\x80Y");  // a surrogate
  EXPECT_EQ(upperCase("\xf0\x9f\x98\x80z"), "\xf0\x9f\x98\x80Z");
  EXPECT_EQ(caseFolded("\xc3\x89\xff\xcc\x81\xc3"), "e\xcc\x81\xff\xcc\x81\xc3");  // marks after a stray byte stay there
  EXPECT_EQ(caseFolded("\xc0\xafX"), "\xc0\xafx");
  EXPECT_EQ(caseFolded("\xed\xa0\x80\xc3\x9f"), "\xed\xa0\x80ss");
  EXPECT_EQ(caseFolded("\xf0\x9f\x98\x80Z"), "\xf0\x9f\x98\x80z");
}

}  // namespace
}  // namespace engine::extract
