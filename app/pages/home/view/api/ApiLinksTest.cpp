// The API page's links and code samples: what a customer copies must work when pasted.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "pages/home/view/api/ApiCodeSamples.h"
#include "pages/home/view/api/HomeApiSearchViewModel.h"
#include "pages/home/view/api/TodayListApiLink.h"
#include "pages/home/view/ispProxy/HomeSearchViewModel.h"
#include "utils/TestAlphabets.h"

namespace app {
namespace {

// Most cases share this base; the first test ends with another host and port to show that both
// parts of a link come from the base.
const ApiLinkBase kBase{"192.168.1.20", 9049};

// A line break at the very end adds no empty last entry, while blank lines in the middle stay as
// empty strings. The language samples below can therefore be listed line by line, with "" for
// their blank lines.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Each case starts from fresh values, changes some of them and compares the complete link, so the
// order of the parameters is checked as well. A location or ISP left blank reads "all", and a
// blank start port takes the "30000" passed as the last argument. The list link carries no port,
// and the custom link carries only sn, t and port.
TEST(TodayListApiLink, EachViewBuildsItsLinkFromItsValues) {
  using Kind = TodayListApiKind;
  struct Case {
    const char* name;
    Kind kind;
    std::function<void(TodayListApiFilterValues&)> set;
    std::string link;
  };
  const std::vector<Case> cases{
      {"random, no value", Kind::randomIp, [](auto&) {},
       "http://192.168.1.20:9049/v1/today_random_ip?num=1&country=all&state=all&city=all&t=json&port=30000&isp=all"},
      {"list, no value", Kind::proxyList, [](auto&) {},
       "http://192.168.1.20:9049/v1/today_proxy_list?num=1&country=all&state=all&city=all&t=json&isp=all"},
      {"custom, no value", Kind::customIp, [](auto&) {},
       "http://192.168.1.20:9049/v1/today_custom_ip?sn=proxy_sn_from_today_list&t=json&port=30000"},
      {"blanks and & are encoded", Kind::randomIp,
       [](auto& v) {
         // A blank must become %20 and & must become %26. Left as it is, the & in "AT&T Services"
         // would end the isp parameter after "AT" and start a new one.
         v.countryValue.set("US");
         v.stateValue.set("New York");
         v.cityValue.set("New York City");
         v.ispValue.set("AT&T Services");
       },
       "http://192.168.1.20:9049/v1/today_random_ip?num=1&country=US&state=New%20York&city=New%20York%20City&t=json"
       "&port=30000&isp=AT%26T%20Services"},
      {"quotes, $ and backticks cannot leave the value", Kind::proxyList,
       [](auto& v) { v.cityValue.set("a\"b'$(x)`y`\\=#"); },
       "http://192.168.1.20:9049/v1/today_proxy_list?num=1&country=all&state=all"
       "&city=a%22b%27%24%28x%29%60y%60%5C%3D%23&t=json&isp=all"},
      {"count, format and port", Kind::randomIp,
       [](auto& v) {
         // All three override a default: 7 replaces the count 1, txt replaces json, and 30012 wins
         // over the 30000 handed to the link builder.
         v.ipCountValue.set(7);
         v.formatValue.set("txt");
         v.startPortValue.set("30012");
       },
       "http://192.168.1.20:9049/v1/today_random_ip?num=7&country=all&state=all&city=all&t=txt&port=30012&isp=all"},
      {"a count of 0 stays 0", Kind::proxyList, [](auto& v) { v.ipCountValue.set(0); },
       "http://192.168.1.20:9049/v1/today_proxy_list?num=0&country=all&state=all&city=all&t=json&isp=all"},
      {"the custom link keeps its placeholder", Kind::customIp,
       [](auto& v) {
         // The country leaves no trace, since the custom link has no such parameter, while the
         // format set beside it does show up as t=txt.
         v.countryValue.set("US");
         v.formatValue.set("txt");
       },
       "http://192.168.1.20:9049/v1/today_custom_ip?sn=proxy_sn_from_today_list&t=txt&port=30000"},
  };
  for (const auto& c : cases) {
    TodayListApiFilterValues values(c.kind);
    c.set(values);
    EXPECT_EQ(todayListApiLink(kBase, values, "30000"), c.link) << c.name;
    // After clear the link must equal that of a new object of the same kind, which also shows that
    // clear keeps the kind.
    values.clear();
    EXPECT_EQ(todayListApiLink(kBase, values, "30000"), todayListApiLink(kBase, TodayListApiFilterValues(c.kind), "30000"))
        << c.name << ": clear brings the defaults back";
  }
  // With another base and another fallback port, 39017 lands in the address and 31000 in the port
  // parameter, so the two ports are not mixed up.
  EXPECT_EQ(todayListApiLink({"127.0.0.1", 39017}, TodayListApiFilterValues(Kind::customIp), "31000"),
            "http://127.0.0.1:39017/v1/today_custom_ip?sn=proxy_sn_from_today_list&t=json&port=31000");
}

// A segment's highlight is the index of the check box that colours it. The expected pieces are in
// check-box order, which differs from the order in the link: isp is box 4 although it closes the
// random link, and in the custom link sn comes first but belongs to box 2.
TEST(TodayListApiLink, EachCheckBoxColoursExactlyItsParameter) {
  struct Case {
    TodayListApiKind kind;
    std::vector<std::string> pieceOfBox;  // by check-box index
  };
  const std::vector<Case> cases{
      {TodayListApiKind::randomIp,
       {"num=1", "country=US", "state=all", "city=all", "isp=all", "t=json", "port=30000"}},
      {TodayListApiKind::proxyList, {"num=1", "country=US", "state=all", "city=all", "isp=all", "t=json"}},
      {TodayListApiKind::customIp, {"t=json", "port=30000", "sn=proxy_sn_from_today_list"}},
  };
  for (const auto& c : cases) {
    TodayListApiFilterValues values(c.kind);
    values.countryValue.set("US");
    const auto segments = todayListApiSegments(kBase, values, "30000");
    // The coloured pieces put together must give the very link that is built in one go, or the
    // customer would see one link and copy another.
    EXPECT_EQ(joinedSegments(segments), todayListApiLink(kBase, values, "30000"));
    // This has to stop the test on a mismatch, because the loop below uses the same index for the
    // labels and the expected pieces.
    ASSERT_EQ(todayListApiCheckBoxes(c.kind).size(), c.pieceOfBox.size());
    for (std::size_t box = 0; box < c.pieceOfBox.size(); ++box) {
      std::vector<std::string> coloured;
      for (const auto& s : segments) {
        if (s.highlight == static_cast<int>(box)) coloured.push_back(s.text);
      }
      // Comparing with a list of exactly one piece fails both when a box colours nothing and when
      // it colours a second segment.
      EXPECT_EQ(coloured, std::vector<std::string>{c.pieceOfBox[box]}) << todayListApiCheckBoxes(c.kind)[box];
    }
    // A separator stands in a segment of its own and belongs to no box, so it keeps the plain
    // colour even between two highlighted parameters.
    for (const auto& s : segments) {
      if (s.text == "&") {
        EXPECT_EQ(s.highlight, ApiLinkSegment::kNoHighlight);
      }
    }
  }
}

TEST(RandomApiExample, SwitchesColourTheirSegmentsAndTheValuesAreEncoded) {
  LastApiValues values;
  values.country.set("US");
  values.city.set("New York");
  values.start.set("8.8.0.0");
  values.end.set("");
  const auto segments = randomApiExampleSegments({"", 9049}, values, 31000);
  ASSERT_EQ(segments.size(), 15u);
  EXPECT_EQ(joinedSegments(segments),
            "http://:9049/v1/ips?num=1&country=US&state=all&city=New%20York&zip=all&t=txt&port=31000&isp=all"
            "&start=8.8.0.0&end=");
  const std::vector<std::string> bySwitch{"num=1", "country=US", "state=all", "city=New%20York", "zip=all", "t=txt",
                                          "port=31000"};
  ASSERT_EQ(randomApiExampleSwitches().size(), bySwitch.size());
  for (const auto& s : segments) {
    // Such a segment has no switch, so its highlight must not be used as an index into bySwitch.
    if (s.highlight == ApiLinkSegment::kNoHighlight) continue;
    EXPECT_EQ(s.text, bySwitch[s.highlight]);
  }
}

// Leading zeros are dropped and "0" is a real count, not a missing one. 9223372036854775807 is the
// largest value of a signed 64-bit integer; one more no longer fits and gives 1, as an empty text
// does.
TEST(HomeApiSearchViewModel, IpCountReadsDigitsAndFallsBackToOne) {
  const std::vector<std::pair<std::string, std::int64_t>> cases{
      {"007", 7}, {"0", 0}, {"", 1}, {"12", 12}, {"9223372036854775807", 9223372036854775807LL},
      {"9223372036854775808", 1}, {"99999999999999999999999", 1}};
  for (const auto& [text, count] : cases) EXPECT_EQ(HomeApiSearchViewModel::ipCountFromText(text), count) << text;
}

// An empty search keeps the whole list in its order. Case is ignored beyond ASCII too: "îLE" finds
// "Île-de-France", which a comparison of ASCII letters alone would miss.
TEST(HomeApiSearchViewModel, SearchBoxesKeepOptionsContainingTheTextInAnyCase) {
  const std::vector<std::string> options{"New York", "Newark", "Texas", "Île-de-France"};
  EXPECT_EQ(HomeApiSearchViewModel::matching(options, ""), options);
  EXPECT_EQ(HomeApiSearchViewModel::matching(options, "NEW"), (std::vector<std::string>{"New York", "Newark"}));
  EXPECT_EQ(HomeApiSearchViewModel::matching(options, "îLE"), std::vector<std::string>{"Île-de-France"});
  EXPECT_TRUE(HomeApiSearchViewModel::matching(options, "zz").empty());
  // Each search runs against a list of one stored option, so the result has size 1 when it should
  // be found and 0 when not.
  for (const auto& search : testing::alphabetSearches()) {
    EXPECT_EQ(HomeApiSearchViewModel::matching({search.stored}, search.typed).size(), search.found ? 1u : 0u)
        << search.alphabet << ": " << search.typed << " in " << search.stored;
  }
}

// The text holds both quotes, a dollar sign, a backtick and a backslash, and each language may
// escape only what its own literal needs. Curl's link stands in double quotes in a shell, where $
// and backticks still expand, so both get a backslash. PHP's stands in single quotes, so only the
// single quote and the backslash change.
TEST(ApiCodeSamples, EachLanguageEscapesWhatWouldEndOrExpandItsLiteral) {
  const std::string hostile = "a\"b'c$d`e\\f";
  const std::vector<std::pair<SampleLanguage, std::string>> cases{
      {SampleLanguage::csharp, "a\\\"b'c$d`e\\\\f"},
      {SampleLanguage::curl, "a\\\"b'c\\$d\\`e\\\\f"},
      {SampleLanguage::go, "a\\\"b'c$d`e\\\\f"},
      {SampleLanguage::javascript, "a\\\"b'c$d`e\\\\f"},
      {SampleLanguage::php, "a\"b\\'c$d`e\\\\f"},
  };
  for (const auto& [language, literal] : cases) {
    EXPECT_EQ(escapedForLiteral(language, hostile), literal) << static_cast<int>(language);
    const CodeSample sample = codeSample(language, hostile);
    EXPECT_EQ(sample.literal, literal);
    EXPECT_EQ(sample.shown(), sample.before + literal + sample.after);
  }
  // A raw line break may not stand inside a double-quoted Go string, so it turns into the two
  // characters backslash and n.
  EXPECT_EQ(escapedForLiteral(SampleLanguage::go, "a\nb"), "a\\nb");
}

// This link has nothing to escape, so it appears unchanged in each sample, and the expected lines
// pin down the code around it.
TEST(ApiCodeSamples, TheSamplesReadLineByLineAsTheirLanguageWritesThem) {
  const std::string link = "http://192.168.1.20:9049/v1/today_proxy_list?num=1&country=all";
  const std::vector<std::pair<SampleLanguage, std::vector<std::string>>> cases{
      {SampleLanguage::csharp,
       {"var client = new HttpClient();",
        "var request = new HttpRequestMessage(HttpMethod.Get, \"" + link + "\");",
        "var response = await client.SendAsync(request);", "response.EnsureSuccessStatusCode();",
        "Console.WriteLine(await response.Content.ReadAsStringAsync());"}},
      {SampleLanguage::curl, {"curl --location \"" + link + "\""}},
      {SampleLanguage::go,
       {"package main", "", "import (", "    \"fmt\"", "    \"net/http\"", "    \"io\"", ")", "", "func main() {",
        "    url := \"" + link + "\"", "    method := \"GET\"", "", "    client := &http.Client{}",
        "    req, err := http.NewRequest(method, url, nil)", "    if err != nil {", "        fmt.Println(err)",
        "        return", "    }", "    res, err := client.Do(req)", "    if err != nil {", "        fmt.Println(err)",
        "        return", "    }", "    defer res.Body.Close()", "", "    body, err := io.ReadAll(res.Body)",
        "    if err != nil {", "        fmt.Println(err)", "        return", "    }", "    fmt.Println(string(body))",
        "}"}},
      {SampleLanguage::javascript,
       {"const requestOptions = {", "    method: \"GET\",", "    redirect: \"follow\"", "};", "",
        "fetch(\"" + link + "\", requestOptions)", "    .then((response) => response.text())",
        "    .then((result) => console.log(result))", "    .catch((error) => console.error(error));"}},
      {SampleLanguage::php,
       {"$curl = curl_init();", "", "curl_setopt_array($curl, array(", "    CURLOPT_URL => '" + link + "',",
        "    CURLOPT_RETURNTRANSFER => true,", "    CURLOPT_ENCODING => '',", "    CURLOPT_MAXREDIRS => 10,",
        "    CURLOPT_TIMEOUT => 0,", "    CURLOPT_FOLLOWLOCATION => true,",
        "    CURLOPT_HTTP_VERSION => CURL_HTTP_VERSION_1_1,", "    CURLOPT_CUSTOMREQUEST => 'GET',", "));", "",
        "$response = curl_exec($curl);", "", "curl_close($curl);", "echo $response;"}},
  };
  // The labels are looked up by the number of the language, so their order has to follow that of
  // the enum.
  ASSERT_EQ(sampleLanguageLabels(), (std::vector<std::string>{"C#", "Curl", "GO", "JavaScript", "PHP"}));
  for (const auto& [language, expected] : cases) {
    EXPECT_EQ(lines(codeSample(language, link).shown()), expected) << sampleLanguageLabels()[int(language)];
    const std::string copied = copiedSample(language, link);
    // PHP prints whatever stands outside its opening tag instead of running it, so the copied text
    // gets the tag and a blank line in front. In the other languages the copied text is what is
    // shown.
    if (language == SampleLanguage::php) {
      EXPECT_EQ(copied, "<?php\n\n" + codeSample(language, link).shown());
    } else {
      EXPECT_EQ(copied, codeSample(language, link).shown());
    }
  }
}

}  // namespace
}  // namespace app
