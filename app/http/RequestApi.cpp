/*
 * Decides which base address a call goes to. configure() stores two hosts per server, and one flag
 * per server picks between them whenever baseUrlOf() is asked, so a switch affects later calls and
 * not those already sent. The flags and hosts are shared by the whole process. The remaining
 * functions supply the local browser addresses and compare origins.
 */
#include "http/RequestApi.h"

#include "utils/store/Config.h"

namespace app {
namespace {

ServiceHosts& configuredHosts() {
  // Loaded on first use, including a first use by configure(), which then overwrites it.
  static ServiceHosts hosts = ServiceHosts::load(nullptr);
  return hosts;
}

// Only the user-interface thread reads and writes these.
bool resourceSwitched = false;
bool pcSwitched = false;

}  // namespace

void RequestApi::configure(const ServiceHosts& hosts) { configuredHosts() = hosts; }
const ServiceHosts& RequestApi::hosts() { return configuredHosts(); }

std::string RequestApi::baseurl() { return baseUrlOf(ServiceServer::resource); }
std::string RequestApi::baseurlLogin() { return baseUrlOf(ServiceServer::pc); }

std::string RequestApi::baseUrlOf(ServiceServer server) {
  const ServiceHosts& h = hosts();
  if (server == ServiceServer::resource) return resourceSwitched ? h.resourceSecond : h.resourceFirst;
  return pcSwitched ? h.pcSecond : h.pcFirst;
}

bool RequestApi::resourceHostSwitched() { return resourceSwitched; }
bool RequestApi::pcHostSwitched() { return pcSwitched; }
bool RequestApi::hostSwitched(ServiceServer server) {
  return server == ServiceServer::resource ? resourceSwitched : pcSwitched;
}

bool RequestApi::switchHost(ServiceServer server) {
  bool& flag = server == ServiceServer::resource ? resourceSwitched : pcSwitched;
  // When two calls fail on the same server, the first gets true and may repeat, the second gets
  // false.
  if (flag) return false;
  flag = true;
  return true;
}

void RequestApi::restartRun() {
  resourceSwitched = false;
  pcSwitched = false;
}

std::string RequestApi::adsBrowserBaseurl(const Config& config) {
  const std::string saved = config.getAdsApiDomain();
  return saved.empty() ? kAdsPowerDefaultBaseurl : saved;
}

std::string RequestApi::bitBrowserBaseurl(const Config& config) {
  const std::string saved = config.getBitApiDomain();
  return saved.empty() ? kBitBrowserDefaultBaseurl : saved;
}

bool RequestApi::sameOrigin(const QUrl& a, const QUrl& b) {
  // A missing port counts as the scheme's default, so an https address without a port equals the
  // same address with 443. Paths play no part.
  return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
         a.port(a.scheme() == "https" ? 443 : 80) == b.port(b.scheme() == "https" ? 443 : 80);
}

bool RequestApi::isServiceOrigin(const QUrl& url) {
  const ServiceHosts& h = hosts();
  for (const std::string* host : {&h.resourceFirst, &h.resourceSecond, &h.pcFirst, &h.pcSecond}) {
    if (sameOrigin(url, QUrl(QString::fromStdString(*host)))) return true;
  }
  return false;
}

}  // namespace app
