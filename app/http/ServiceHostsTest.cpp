/*
 * Tests which service addresses are accepted and where the page settings come from. The host cases
 * alter one field of the development defaults, the next test compares those defaults with the
 * sandbox's own addresses, and the last takes ServicePages::load through its three sources in
 * rising precedence. That last test changes environment variables, which belong to the whole
 * process, so it clears them before and after.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>

#include "SandboxApiFlags.h"
#include "http/ServiceHosts.h"
#include "http/ServicePages.h"
#include "utils/store/PreferencesStore.h"

namespace app {
namespace {

TEST(ServiceHosts, OnlyHttpsOrLoopbackHttpIsAccepted) {
  const struct {
    std::string url;
    bool accepted;
  } cases[] = {
      {"https://pc.example.com", true},       {"https://203.0.113.9:8443", true},
      {"http://127.0.0.1:28611", true},       {"http://127.8.9.10", true},
      {"http://localhost:9", true},           {"http://LOCALHOST", true},
      {"http://[::1]:9", true},               {"http://pc.example.com", false},
      {"http://192.168.1.2:8080", false},     {"http://127.0.0.1.example.com", false},
      {"http://localhost.example.com", false}, {"ftp://127.0.0.1", false},
      {"HTTP://pc.example.com", false},       {"https://", false},
      {"pc.example.com", false},              {"", false},
  };
  for (const auto& c : cases) {
    ServiceHosts hosts = ServiceHosts::developmentDefaults();
    // The other three hosts stay at accepted loopback defaults, so a refusal can only be about
    // this case's url.
    hosts.pcSecond = c.url;
    const auto refused = hosts.refused();
    EXPECT_EQ(!refused, c.accepted) << c.url;
    if (refused) {
      EXPECT_EQ(refused->url, c.url);
      EXPECT_NE(refused->describe().find("service/pc_host2 or QUENBY_PC_HOST2"), std::string::npos);
    }
  }
  EXPECT_FALSE(ServiceHosts::developmentDefaults().refused());
}

// `sandbox --default-addresses` is how a new user gives an application with no service set
// the service it looks for.
TEST(ServiceHosts, TheStandInsDefaultAddressesAreTheApplicationsDefaults) {
  sandbox::SandboxApiOptions options;
  sandbox::listenOnApplicationDefaults(options);
  const auto at = [&options](std::optional<std::uint16_t> port) {
    // An unset port becomes 0, which matches none of the defaults, so it shows up as a failed
    // comparison.
    return "http://" + options.host + ":" + std::to_string(port.value_or(0));
  };
  const ServiceHosts hosts = ServiceHosts::developmentDefaults();
  EXPECT_EQ(at(options.resourcePort), hosts.resourceFirst);
  EXPECT_EQ(at(options.resourceSecondPort), hosts.resourceSecond);
  EXPECT_EQ(at(options.pcPort), hosts.pcFirst);
  EXPECT_EQ(at(options.pcSecondPort), hosts.pcSecond);
}

TEST(ServicePages, TheCountryCodePageIsTheSitesCountryHtmlUnlessASettingSaysOtherwise) {
  // Variables inherited from the shell would hide the fallback values expected below.
  unsetenv("QUENBY_COUNTRY_CODE_PAGE");
  unsetenv("QUENBY_WEBSITE_NAME");
  const std::string site = ServiceHosts::developmentDefaults().pcFirst;
  EXPECT_EQ(ServicePages::load(nullptr).countryCode, site + "/country.html");
  EXPECT_EQ(ServicePages::load(nullptr).websiteName, "www.quenby.test");

  setenv("QUENBY_COUNTRY_CODE_PAGE", "https://www.example.com/country.html", 1);
  setenv("QUENBY_WEBSITE_NAME", "www.example.com", 1);
  EXPECT_EQ(ServicePages::load(nullptr).countryCode, "https://www.example.com/country.html");
  EXPECT_EQ(ServicePages::load(nullptr).websiteName, "www.example.com");

  // Declared before the store, so the directory is removed only after the store is gone.
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  auto settings = PreferencesStore::open(home.filePath(QStringLiteral("preferences.ini")));
  ASSERT_TRUE(settings);
  // The variable set above stays in place, so the environment and the preferences both hold a page
  // when load is called.
  settings->setText("service/country_code_page", "https://shop.example.com/country.html");
  EXPECT_EQ(ServicePages::load(settings.get()).countryCode, "https://shop.example.com/country.html")
      << "the preferences win over the environment";
  unsetenv("QUENBY_COUNTRY_CODE_PAGE");
  unsetenv("QUENBY_WEBSITE_NAME");
}

}  // namespace
}  // namespace app
