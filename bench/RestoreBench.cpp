// The restore after sign-in as the home controller runs it: ENTRIES stored bindings, a share of
// them still live (re-bound through the engine, which checks each line at the stand-in exit),
// the rest stale (freed in the list only), against an in-process engine, the stand-in service
// and its exit, all on 127.0.0.1. Prints the time the walk took, how often the list was
// written, and the process's CPU time and memory. Usage: restore-bench [ENTRIES] [LIVE_PERCENT]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CryptoUtils.h"
#include "Engine.h"
#include "ExitServer.h"
#include "SandboxApi.h"
#include "newProxy/client/LineCheck.h"
#include "common/KeyValueFile.h"
#include "common/ObjectRegistry.h"
#include "http/HttpRequest.h"
#include "http/RequestApi.h"
#include "http/RequestRepository.h"
#include "pages/home/controller/HomePageController.h"
#include "plugin/EngineApiAccess.h"
#include "utils/store/AppStores.h"

namespace {

constexpr const char* kSession = "bench-session";

// Does nothing for each prompt, but reports a signed-in user, as the restore belongs after a
// sign-in.
struct QuietUi : app::RequestUi {
  void showLoading() override {}
  void dismissLoading() override {}
  void showErrorToast(const std::string&) override {}
  void showLoginPage() override {}
  void showAccountException() override {}
  bool isSignedIn() const override { return true; }
  void logout() override {}
};

// The two authenticator pages drop their callback without calling it, so a sign-in that waited for
// one would never go on. The bench itself starts no sign-in.
struct QuietHooks : app::RepositoryHooks {
  void setLineListLoading(bool) override {}
  void clearLineList() override {}
  void setTodayListLoading(bool) override {}
  void clearTodayList() override {}
  void setFavoriteListLoading(bool) override {}
  void clearFavoriteList() override {}
  void closeDialog() override {}
  void resetSignedInState() override {}
  void showGoogleAuthenticatorPage(const std::string&, const app::LoginModel&, LoginCallback) override {}
  void showMailboxAuthenticatorPage(const std::string&, const app::LoginModel&, LoginCallback) override {}
  void showGoogleAuthenticatorReminderAlert() override {}
};

// Asks the engine afresh on each call and keeps no copy of the token, port or sharing setting. It
// holds only a reference, so the engine must outlive it.
class BenchEngineAccess : public app::EngineApiAccess {
 public:
  explicit BenchEngineAccess(const engine::Engine& engine) : engine_(engine) {}
  QString apiToken() const override { return QString::fromStdString(engine_.apiToken()); }
  int apiPort() const override { return engine_.apiPort(); }
  bool lanSharing() const override { return engine_.settings().lanSharing; }

 private:
  const engine::Engine& engine_;
};

// Port 0 lets the system choose. The probe stops listening on return, which leaves the port for
// the caller to bind.
int freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

// The first of count consecutive free ports from 22000 up, below the ephemeral range.
int freeRange(int count) {
  // Tries blocks that do not overlap and drops a whole block at its first busy port. For 500 ports
  // it tries 22000 to 22499, then 22500 to 22999, and so on; the last base is 32000. A count of
  // 10768 or more fits no block and gives 0.
  for (int base = 22000; base + count < 32768; base += count) {
    bool free = true;
    for (int port = base; port < base + count && free; ++port) {
      QTcpServer probe;
      // Each probe closes at the end of its pass, so the ports of the block found are free again
      // on return.
      free = probe.listen(QHostAddress::LocalHost, static_cast<quint16>(port));
    }
    if (free) return base;
  }
  return 0;
}

// User plus system time of the whole process, all threads together: 1.5 s user and 0.7 s system
// give 1 + 1200000 / 1e6 = 2.2.
double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// On Linux ru_maxrss is in kilobytes and is a high-water mark, so it covers the set-up as well as
// the restore.
long maxRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The engine logs every listen and every API call on stdout: the figures go to the original
// stdout, the engine's lines nowhere.
FILE* figuresStream() {
  // The copy must be made first, because freopen closes the descriptor behind stdout. If either
  // step fails, the figures go to stderr.
  const int figures = dup(STDOUT_FILENO);
  if (figures < 0 || !std::freopen("/dev/null", "w", stdout)) return stderr;
  return fdopen(figures, "w");
}

// Uses shared_ptr's aliasing constructor with an empty owner: the result points at object but
// never deletes it. The object must therefore outlive every copy of the pointer.
template <class T>
std::shared_ptr<T> borrowed(T& object) {
  return std::shared_ptr<T>(std::shared_ptr<T>(), &object);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const int entries = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
  const int livePercent = argc > 2 ? std::clamp(std::atoi(argv[2]), 0, 100) : 50;
  FILE* figures = figuresStream();
  QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", home.path().toUtf8());

  // The stand-in exit answers the line checks' probe host itself: nothing leaves the machine.
  const auto accounts = sandbox::SandboxAccountSettings::developmentDefaults();
  sandbox::ExitOptions exitOptions;
  for (const auto& a : accounts.accounts) exitOptions.accounts.push_back({a.username, a.proxyPassword});
  exitOptions.probeHosts = {engine::LineCheckSettings::fromEnvironment().probeHost};
  auto exit = sandbox::ExitServer::start(exitOptions);
  sandbox::SandboxApiOptions apiOptions;
  apiOptions.accounts = accounts;
  // A failed exit leaves no server to ask for an address; the check below reports that failure
  // together with the service's.
  apiOptions.exitAddress = exit.server ? exit.server->address() : "";
  auto service = sandbox::SandboxApi::start(apiOptions);
  if (!exit.server || !service.api) {
    std::fprintf(stderr, "stand-in not started: %s%s\n", exit.error.c_str(), service.error.c_str());
    return 1;
  }
  const std::string resource = service.api->baseUrl(sandbox::ApiServer::resource);
  const std::string pc = service.api->baseUrl(sandbox::ApiServer::pc);

  // This one range serves three places that must agree: the engine's ports, the BeginPort and
  // EndPort preferences, and the stored entries.
  const int firstPort = freeRange(entries);
  if (firstPort == 0) {
    std::fprintf(stderr, "no %d free ports in a row below 32768\n", entries);
    return 1;
  }
  engine::Engine engine;
  const auto& account = accounts.accounts.front();
  // start() returns something only on failure: a set value carries the error message.
  const auto started = engine.start({"Quenby", account.username, account.proxyPassword, std::to_string(freePort()),
                                     std::to_string(firstPort), std::to_string(entries), kSession, "127.0.0.1",
                                     resource, pc, "false"});
  if (started) {
    std::fprintf(stderr, "engine not started: %s\n", started->message.c_str());
    return 1;
  }

  auto preferences = app::PreferencesStore::open(home.path() + "/preferences.ini");
  app::AppStores::Options storeOptions;
  storeOptions.secretDirectory = home.path();
  storeOptions.tryKeychain = false;
  std::string why;
  auto stores = preferences ? app::AppStores::open(*preferences, storeOptions, why) : nullptr;
  if (!stores) {
    std::fprintf(stderr, "stores not opened: %s\n", why.c_str());
    return 1;
  }
  preferences->setText("BeginPort", std::to_string(firstPort));
  // The end is inclusive: 500 entries from 22000 end at 22499.
  preferences->setText("EndPort", std::to_string(firstPort + entries - 1));
  app::RequestApi::configure({resource, resource, pc, pc});
  app::HttpClientSettings settings;
  settings.config = &stores->config();
  app::HttpRequest::settings() = settings;

  QuietUi ui;
  QuietHooks hooks;
  app::RequestRepository repository(ui, hooks, stores->config());
  BenchEngineAccess access(engine);
  app::KeyValueFile fileStore(home.path() + "/file_store.json");
  app::ObjectRegistry registry;
  // The registry gets non-owning pointers, so the repository and the access object must stay alive
  // as long as the controller uses them.
  registry.put<app::RequestRepository>(borrowed(repository));
  registry.put<app::EngineApiAccess>(borrowed<app::EngineApiAccess>(access));
  auto controller = std::make_shared<app::HomePageController>(registry, *stores, fileStore);
  controller->request = registry.find<app::RequestRepository>();
  controller->extractType.set(0);  // rapid checks: a SOCKS5 connect through the line

  // The stored list: live lines spread among stale ones, each on its own port and IP.
  const auto& lines = service.api->data().catalog().lines();
  const auto& cipher = service.api->data().cipher();
  const std::string forward = cipher.encipher(service.api->data().forwardAddress());
  const auto now = static_cast<std::int64_t>(QDateTime::currentSecsSinceEpoch());
  std::vector<app::PortForwardModel> list;
  int live = 0;
  for (int i = 0; i < entries; ++i) {
    // With more entries than catalog lines the sn and server values repeat; the IP and port stay
    // distinct.
    const auto& source = lines[static_cast<std::size_t>(i) % lines.size()];
    // Spreads the index over the last three octets: entry 300 becomes 10.0.1.44.
    const std::string ip = "10." + std::to_string(i / 65536) + "." + std::to_string(i / 256 % 256) + "." +
                           std::to_string(i % 256);
    app::LineModel line;
    line.ip = CryptoUtils::brindleEncrypto(ip);
    line.sn = cipher.encipher(source.sn);
    line.server = cipher.encipher(source.server);
    line.forward = forward;
    line.country = "US", line.state = "Texas", line.city = "Austin";
    // An entry is live where the running share steps up to the next whole number, which spreads
    // the live ones evenly. At 30 percent, entry 3 is live since 90 / 100 = 0 but 120 / 100 = 1.
    // The total is entries * livePercent / 100, rounded down.
    const bool isLive = (i * livePercent) / 100 != ((i + 1) * livePercent) / 100;
    live += isLive ? 1 : 0;
    app::PortForwardModel entry = app::freePortEntry(std::to_string(firstPort + i));
    // Live and stale entries differ only in this time: 60 s ago against 30000 s ago, which is 8 h
    // 20 min.
    app::bindEntry(entry, {1, entry.port, ip, std::to_string(isLive ? now - 60 : now - 30000), "Austin", line, {}, {},
                           {}});
    list.push_back(std::move(entry));
  }
  // Filled before the watcher is attached, so this replace does not itself run the counter.
  controller->portForwards().replace(std::move(list));

  int writes = 0;
  controller->portForwardList.watch([&](const auto&) { ++writes; });
  // The CPU reading and the clock start only here, which keeps the engine's start and the building
  // of the list out of the figures.
  const double cpuBefore = cpuSeconds();
  QElapsedTimer clock;
  clock.start();
  // The callback ends the event loop, so exec() returns once the restore reports that it is done.
  // It has to come from within that loop, as quit() has no effect before exec().
  controller->setLastPortsSession({}, [] { QCoreApplication::quit(); });
  QCoreApplication::exec();
  const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  const double cpu = cpuSeconds() - cpuBefore;

  // Counts the result twice, from the controller's list and from the engine's own sessions, so
  // that a disagreement between them shows.
  int bound = 0, inEngine = 0;
  for (const auto& entry : controller->portForwardList()) bound += app::isBound(entry) ? 1 : 0;
  for (int port = firstPort; port < firstPort + entries; ++port) {
    const auto session = engine.session(port);
    // A session with an empty Sn counts as not bound.
    inEngine += session && !session->Sn.empty() ? 1 : 0;
  }
  std::fprintf(figures, "entries: %d (live %d, stale %d)\n", entries, live, entries - live);
  // Divides the whole wall time by the live entries, the stale ones' work included: 2 s for 250
  // live entries prints 8.00 ms. With no live entry it prints 0.
  std::fprintf(figures, "restore: %.3f s wall, %.3f s CPU (whole process: app, engine, stand-ins), %.2f ms per live entry\n",
               elapsed, cpu, live > 0 ? elapsed * 1000 / live : 0.0);
  std::fprintf(figures, "list writes during the restore: %d\n", writes);
  std::fprintf(figures, "bound afterwards: %d in the list, %d in the engine\n", bound, inEngine);
  std::fprintf(figures, "peak RSS: %ld MB\n", maxRssKb() / 1024);
  // Releases the controller while the engine it reaches through the registry is still running.
  controller.reset();
  engine.shutdown();
  // Succeeds only if exactly as many entries are bound as were made live, both in the list and in
  // the engine.
  return bound == live && inEngine == live ? 0 : 1;
}
