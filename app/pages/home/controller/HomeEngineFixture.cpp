/*
 * Runs the home controller with the real engine against a service, an exit and HTTP targets that
 * all live in the test process. The constructor starts the exit first, then the service that hands
 * out its address, then fills the registry from which the controller takes its collaborators. A
 * test may store a previous run, start the application, end it and start it again on the same
 * stores. Because the servers share the test's event loop, waits must keep that loop turning.
 */
#include "pages/home/controller/HomeEngineFixture.h"

#include <QProcess>
#include <QTcpSocket>
#include <QTimer>

#include "CryptoUtils.h"
#include "ExitStaticStock.h"
#include "ProbeStandIn.h"
#include "ProcessEngineApiAccess.h"
#include "http/RequestApi.h"
#include "pages/home/controller/HomeControllerFixture.h"
#include "testing/PortReservation.h"

namespace app::testing {

TargetServer::TargetServer(quint16 port, const char* address, std::chrono::milliseconds delay) {
  server_.listen(QHostAddress(QString::fromLatin1(address)), port);
  QObject::connect(&server_, &QTcpServer::newConnection, [this, delay] {
    // One newConnection signal may stand for several pending sockets, so the queue is emptied.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, delay] {
        if (!socket->readAll().contains("\r\n\r\n")) return;
        // With the socket as context, the timer is dropped if the client leaves and the socket is
        // deleted before the delay ends.
        QTimer::singleShot(delay, socket, [socket] {
          // The Content-Length of 9 is the length of "hello-e2e"; change both together.
          socket->write("HTTP/1.1 200 OK\r\nContent-Length: 9\r\nConnection: close\r\n\r\nhello-e2e");
          socket->disconnectFromHost();
        });
      });
    }
  });
}

// Tries a block of count ports, then moves 97 further: for five ports, 21000 to 21004, then 21097
// to 21101. Each probe closes before the next port is tried, so a block found free must also be
// reserved before it is returned.
int freeRange(int count, int from) {
  for (int base = from; base < 32000; base += 97) {
    bool free = true;
    for (int port = base; port < base + count && free; ++port) {
      QTcpServer probe;
      free = probe.listen(QHostAddress::Any, static_cast<quint16>(port));
    }
    if (free && engine::testing::reservePorts(base, count)) return base;
  }
  return 0;
}

bool accepts(int port) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
  return socket.waitForConnected(1000);
}

int freePort() {
  QTcpServer probe;
  // Port 0 lets the system pick; the probe closes on return, leaving the port for the engine to
  // bind.
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

std::string programOutput(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  // Waiting in the event loop instead of blocking on the process lets the servers in this thread
  // answer the program. The 30 seconds exceed curl's own limit of 20, so a slow transfer normally
  // ends by itself before the kill.
  const bool done = waitFor([&] { return process.state() == QProcess::NotRunning; }, 30000);
  if (!done) process.kill();
  return process.readAllStandardOutput().toStdString();
}

std::string curl(const QStringList& arguments) {
  return programOutput(QStringLiteral("curl"), QStringList{"-s", "-m", "20"} + arguments);
}

void StoredSessionSignIn::signInAgain(const LoginModel&, const std::string& email, const std::string& password) {
  repository->login(email, password, [this](const LoginModel& model) {
    // The session is saved first, since the home requests that follow read the signed-in account
    // from the configuration.
    config->saveLoginModel(model);
    config->saveIsLogin(true);
    plugin->restartUserInfo(QString::fromStdString(CryptoUtils::brindleDecrypto(model.info->pwd)),
                            QString::fromStdString(model.session_id.value_or("")),
                            QString::fromStdString(model.info->username));
    if (!home->isProxyStarted()) home->startProxy();
    home->updateUserData();
    home->importantNoticeShow();
    // Counted last, so a test that waits for this number knows all the steps above have been
    // issued.
    ++signedIn;
  });
}

HomeEngineFixture::HomeEngineFixture() {
  stores_ = openStores(home_, {home_.writeMachineId("0123456789abcdef0123456789abcdef")});
  const auto accounts = sandbox::SandboxAccountSettings::developmentDefaults();
  sandbox::ExitOptions exitOptions;
  // The exit gets the same accounts as the service, so credentials from a sign-in are accepted
  // when a line is relayed.
  for (const auto& a : accounts.accounts) exitOptions.accounts.push_back({a.username, a.proxyPassword});
  // Line checks reach the engine's probe host through the exit, which answers it itself.
  exitOptions.probeHosts = sandbox::probeHostsFromEnvironment();
  sandbox::useStaticStock(exitOptions, staticStock_);
  auto exit = sandbox::ExitServer::start(exitOptions);
  EXPECT_TRUE(exit.server) << exit.error;
  exit_ = std::move(exit.server);
  sandbox::SandboxApiOptions options;
  options.accounts = accounts;
  options.exitAddress = exit_->address();
  options.staticStock = staticStock_;
  auto api = sandbox::SandboxApi::start(options);
  EXPECT_TRUE(api.api) << api.error;
  sandbox_ = std::move(api.api);
  // Each service address is paired with a closed one, so a request that turns to the second
  // address finds nothing there.
  RequestApi::configure({sandbox_->baseUrl(sandbox::ApiServer::resource), closedBaseUrl(),
                         sandbox_->baseUrl(sandbox::ApiServer::pc), closedBaseUrl()});
  RequestApi::restartRun();
  HttpClientSettings settings;
  settings.config = &stores_->config();
  HttpRequest::settings() = settings;
  fileStore_ = std::make_unique<KeyValueFile>(home_.path() + "/file_store.json");

  apiPort_ = freePort();
  // The engine listens where this test chose, not on the fixed port of a desktop run.
  messenger_.setMethodCallHandler(kS5ProxyChannel, [this](const MethodCall& call, const MethodResult& result) {
    // The call is const, so a copy carries the changed port; methods other than "start" pass
    // through unaltered.
    MethodCall changed = call;
    if (call.method == QLatin1String("start")) changed.arguments[QStringLiteral("apiPort")] = QString::number(apiPort_);
    engine_.handle(changed, result);
  });
  channel_ = std::make_shared<S5ProxyPlugin>(
      messenger_, ServiceBaseUrls{[] { return QString::fromStdString(RequestApi::baseurl()); },
                                  [] { return QString::fromStdString(RequestApi::baseurlLogin()); }});
  installRequestRepository();
  // Borrowed entries do not own their objects; the fixture's members must outlive every use
  // through the registry.
  registry_.put<RequestUi>(borrowed<RequestUi>(ui_));
  registry_.put<EngineApiAccess>(std::make_shared<host::ProcessEngineApiAccess>());
  registry_.put<MethodChannelMessenger>(borrowed(messenger_));
  registry_.put<S5ProxyPlugin>(channel_);
  registry_.put<HomeSignInFlow>(borrowed<HomeSignInFlow>(signIn_));
  registry_.put<Toaster>(borrowed<Toaster>(toaster_));
  signIn_.config = &stores_->config();
  signIn_.plugin = channel_.get();
}

HomeEngineFixture::~HomeEngineFixture() {
  // The controller goes while the request layer and settings it uses still exist. The shared
  // settings are then cleared because they point at this fixture's configuration.
  home_controller_.reset();
  HttpRequest::settings() = HttpClientSettings{};
  RequestApi::restartRun();
}

void HomeEngineFixture::storePreviousRun(int beginPort, const char* detectionHost, int extractType) {
  std::optional<LoginModel> model;
  // A real login gives the stored session an identity that the service knows.
  repository_->login("demo", "demo-pass-26", [&](const LoginModel& m) { model = m; });
  ASSERT_TRUE(waitFor([&] { return model.has_value(); }));
  stores_->config().saveLoginModel(model);
  stores_->config().saveIsLogin(true);
  stores_->preferences().setText("BeginPort", std::to_string(beginPort));
  // Both ends belong to the range: a beginPort of 21000 stores 21000 and 21004.
  stores_->preferences().setText("EndPort", std::to_string(beginPort + 4));
  fileStore_->setValue("extract_type", extractType);
  fileStore_->setValue("detect_HTTP", "http://");
  fileStore_->setValue("detect_URL", detectionHost);
}

HomePageController& HomeEngineFixture::startApplication() {
  home_controller_ = std::make_shared<HomePageController>(registry_, *stores_.stores, *fileStore_);
  // Set before onInit, because a stored session can start the sign-in flow, which uses this
  // pointer.
  signIn_.home = home_controller_.get();
  signIn_.signedIn = 0;
  home_controller_->onInit();
  return *home_controller_;
}

void HomeEngineFixture::endApplication() {
  home_controller_.reset();
  installRequestRepository();
}

void HomeEngineFixture::installRequestRepository() {
  auto next = std::make_unique<RequestRepository>(ui_, hooks_, stores_->config());
  // The registry and the sign-in flow are switched to the new repository before the move below
  // destroys the old one, so neither is left with a dangling pointer.
  registry_.put<RequestRepository>(borrowed(*next));
  signIn_.repository = next.get();
  repository_ = std::move(next);
}

std::vector<sandbox::SandboxRecord> HomeEngineFixture::records(const std::string& path) const {
  std::vector<sandbox::SandboxRecord> found;
  for (auto& r : sandbox_->records()) {
    if (r.path == path) found.push_back(r);
  }
  return found;
}

}  // namespace app::testing
