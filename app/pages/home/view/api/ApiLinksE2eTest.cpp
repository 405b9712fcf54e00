// The links and code samples of the API page do what they say when a script uses them: each is
// fetched as shown against the host's in-process engine and the stand-in service, the port it
// names is bound, and a client reaches a loopback target through that port via the stand-in's
// exit. The Curl, JavaScript and PHP samples run in bash, Node.js and PHP.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <boost/json/parse.hpp>

#include <cstdlib>
#include <functional>

#include <unistd.h>

#include "Engine.h"
#include "EntryPoints.h"
#include "pages/home/controller/HomeEngineFixture.h"
#include "pages/home/view/api/ApiCodeSamples.h"
#include "pages/home/view/api/TodayListApiLink.h"

namespace app {
namespace {

using testing::curl;
using testing::freeRange;
using testing::programOutput;
using testing::TargetServer;
using testing::waitFor;

// An address of this process only, so tests that run side by side never share the probe.
std::string processLoopbackAddress() {
  const auto pid = static_cast<unsigned>(getpid());
  return "127." + std::to_string(1 + pid % 250) + "." + std::to_string((pid / 250) % 250) + ".7";
}

class ApiLinksE2eTest : public testing::HomeEngineFixture {
 protected:
  void SetUp() override {
    // The engine's line checks dial the probe host on 443.
    probe_ = std::make_unique<TargetServer>(443, probeHost_.c_str());
    if (!probe_->listening()) GTEST_SKIP() << "cannot listen on " << probeHost_ << ":443 (needs root)";
    setenv("QUENBY_ENGINE_PROBE_HOST", probeHost_.c_str(), 1);
    begin_ = freeRange(5, 23000);
    ASSERT_GT(begin_, 0);
    storePreviousRun(begin_, probeHost_.c_str(), 0);
  }

  HomePageController& signedIn() {
    auto& home = startApplication();
    EXPECT_TRUE(waitFor([&] { return signIn_.signedIn == 1; }, 30000));
    EXPECT_TRUE(waitFor([&] { return engine::processEngine().apiPort() == apiPort_; }, 30000));
    // The restore of stored bindings frees ports once the static used list has arrived: let it
    // pass before the links bind any.
    EXPECT_TRUE(waitFor([&] { return !records("/api/static_used").empty() && !home.isStaticUsedListLoading(); }, 30000));
    return home;
  }

  // A client through the local port reaches the loopback target via the stand-in's exit.
  std::string throughPort(int port) {
    return curl({"--socks5-hostname", QString::fromStdString("127.0.0.1:" + std::to_string(port)),
                 QString::fromStdString("http://127.0.0.1:" + std::to_string(target_.port()) + "/")});
  }

  std::string probeHost_ = processLoopbackAddress();
  std::unique_ptr<TargetServer> probe_;
  TargetServer target_{0};
  int begin_ = 0;
};

TEST_F(ApiLinksE2eTest, TheRandomProxyLinkBindsThePortItNamesForEveryFilter) {
  auto& home = signedIn();
  // The link draws onto the first port of the range, which the engine listens on.
  const int port = begin_;
  const std::string named = ":" + std::to_string(port) + "\r\n";
  auto& filter = home.searchViewModel;
  const auto& lines = sandbox_->data().catalog().lines();
  const auto withState = std::find_if(lines.begin(), lines.end(), [](const auto& l) {
    return l.online && l.state.find(' ') != std::string::npos;
  });
  const auto withAmpersand = std::find_if(lines.begin(), lines.end(), [](const auto& l) {
    return l.online && l.isp.find('&') != std::string::npos;
  });
  ASSERT_NE(withState, lines.end());
  ASSERT_NE(withAmpersand, lines.end());
  struct Case {
    std::string name;
    std::function<void()> set;
    std::string expectedIp;  // "" for any line
  };
  const std::vector<Case> cases{
      {"no filter", [] {}, ""},
      {"US", [&] { filter.countryController.set("US"); }, ""},
      {"a state with a blank: " + withState->state,
       [&] {
         filter.countryController.set(withState->country);
         filter.stateController.set(withState->state);
       },
       ""},
      {"an ISP with &: " + withAmpersand->isp,
       [&] {
         filter.countryController.set(withAmpersand->country);
         filter.ispController.set(withAmpersand->isp);
       },
       ""},
      {"an IP range of one line",
       [&] {
         filter.startIpController.set(withAmpersand->ip);
         filter.endIpController.set(withAmpersand->ip);
       },
       withAmpersand->ip},
  };
  for (const auto& c : cases) {
    for (auto* text : {&filter.countryController, &filter.stateController, &filter.cityController,
                       &filter.ispController, &filter.zipController, &filter.startIpController,
                       &filter.endIpController}) {
      text->set("");
    }
    c.set();
    filter.updateApiURL();
    const std::string link = filter.apiUrlController();
    ASSERT_TRUE(link.starts_with("http://127.0.0.1:" + std::to_string(apiPort_) + "/v1/ips?")) << link;
    EXPECT_NE(link.find("&port=" + std::to_string(port) + "&"), std::string::npos) << link;
    engine::processEngine().freePort(port);
    const std::string answer = curl({QString::fromStdString(link)});
    EXPECT_NE(answer.find(named), std::string::npos) << c.name << ": " << link << " -> " << answer;
    const auto session = engine::processEngine().session(port);
    ASSERT_TRUE(session.has_value()) << c.name;
    if (!c.expectedIp.empty()) {
      EXPECT_EQ(session->Ip, c.expectedIp) << c.name;
    }
    EXPECT_EQ(throughPort(port), "hello-e2e") << c.name;
  }
  engine::processEngine().freePort(port);
}

class TodayListLinksE2eTest : public ApiLinksE2eTest {
 protected:
  // Three IPs of the catalogue in the account's today list at the service.
  void putTodayList() {
    const auto& lines = sandbox_->data().catalog().lines();
    for (std::size_t i = 0; today_.size() < 3 && i < lines.size(); ++i) {
      if (!lines[i].online || lines[i].country != "US") continue;
      today_.push_back(lines[i]);
      sandbox_->data().putToday("demo", {lines[i], std::to_string(std::time(nullptr)), lines[i].country, "isp"});
    }
    ASSERT_EQ(today_.size(), 3u);
  }
  std::string link(HomePageController& home, const TodayListApiFilterValues& values) {
    return todayListApiLink({home.apiLinkHost(), home.searchViewModel.apiPort()}, values,
                            home.settingViewModel.beginPortInEffect());
  }

  std::vector<sandbox::SandboxLine> today_;
};

TEST_F(TodayListLinksE2eTest, EachTodayListLinkAnswersAndItsPortRelays) {
  putTodayList();
  auto& home = signedIn();
  ASSERT_TRUE(waitFor([&] { return home.allTodayList.size() == 3; }, 30000));
  const sandbox::SandboxLine& first = today_.front();

  TodayListApiFilterValues random(TodayListApiKind::randomIp);
  random.countryValue.set(first.country);
  random.stateValue.set(first.state);
  random.cityValue.set(first.city);
  random.ispValue.set(first.isp);
  const std::string randomLink = link(home, random);
  ASSERT_NE(randomLink.find("state=" + QUrl::toPercentEncoding(QString::fromStdString(first.state)).toStdString()),
            std::string::npos);
  const std::string randomAnswer = curl({QString::fromStdString(randomLink)});
  const auto bound = boost::json::parse(randomAnswer).as_object();
  EXPECT_EQ(bound.at("code").as_int64(), 1) << randomLink;
  ASSERT_TRUE(engine::processEngine().session(begin_).has_value()) << randomLink << " -> " << randomAnswer;
  EXPECT_EQ(throughPort(begin_), "hello-e2e");

  TodayListApiFilterValues list(TodayListApiKind::proxyList);
  list.ipCountValue.set(3);
  list.formatValue.set("txt");
  const std::string listed = curl({QString::fromStdString(link(home, list))});
  for (const auto& line : today_) EXPECT_NE(listed.find(":" + line.ip), std::string::npos) << listed;

  // The user puts a serial number of today's list in place of the placeholder.
  TodayListApiFilterValues custom(TodayListApiKind::customIp);
  custom.startPortValue.set(std::to_string(begin_ + 2));
  std::string customLink = link(home, custom);
  const std::string placeholder = "proxy_sn_from_today_list";
  customLink.replace(customLink.find(placeholder), placeholder.size(), today_.back().sn);
  const auto custom_bound = boost::json::parse(curl({QString::fromStdString(customLink)})).as_object();
  EXPECT_EQ(custom_bound.at("code").as_int64(), 1) << customLink;
  ASSERT_TRUE(engine::processEngine().session(begin_ + 2).has_value());
  EXPECT_EQ(engine::processEngine().session(begin_ + 2)->Ip, today_.back().ip);
  EXPECT_EQ(throughPort(begin_ + 2), "hello-e2e");
}

TEST_F(TodayListLinksE2eTest, TheCurlJavaScriptAndPhpSamplesPrintTheEnginesAnswer) {
  putTodayList();
  auto& home = signedIn();
  ASSERT_TRUE(waitFor([&] { return home.allTodayList.size() == 3; }, 30000));
  TodayListApiFilterValues values(TodayListApiKind::proxyList);
  values.ipCountValue.set(3);
  values.stateValue.set(today_.front().state);
  const std::string address = link(home, values);
  const std::string expected = curl({QString::fromStdString(address)});
  ASSERT_NE(expected.find(today_.front().ip), std::string::npos) << expected;

  QTemporaryDir directory;
  const auto run = [&](SampleLanguage language, const char* file, const QString& program) -> std::optional<std::string> {
    if (QStandardPaths::findExecutable(program).isEmpty()) return std::nullopt;
    const QString path = directory.filePath(QString::fromLatin1(file));
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QByteArray::fromStdString(copiedSample(language, address)));
    script.close();
    return programOutput(program, {path});
  };
  const struct {
    SampleLanguage language;
    const char* file;
    const char* program;
  } samples[]{{SampleLanguage::curl, "sample.sh", "bash"},
              {SampleLanguage::javascript, "sample.js", "node"},
              {SampleLanguage::php, "sample.php", "php"}};
  for (const auto& sample : samples) {
    const auto printed = run(sample.language, sample.file, QString::fromLatin1(sample.program));
    if (!printed) {
      ADD_FAILURE() << sample.program << " is not installed (./dev setup installs it)";
      continue;
    }
    // console.log ends the text with a line break of its own.
    std::string shown = *printed;
    if (sample.language == SampleLanguage::javascript && shown.ends_with('\n')) shown.pop_back();
    EXPECT_EQ(shown, expected) << sample.program;
  }
}

}  // namespace
}  // namespace app
