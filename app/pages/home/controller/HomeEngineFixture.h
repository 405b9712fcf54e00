#pragma once
// The application's home controller with the real engine of the host, against the stand-in
// service and its upstream exit, in a temporary home: the fixture of the end-to-end tests,
// with a loopback HTTP target and curl as the client program.
#include <gtest/gtest.h>

#include <QStringList>
#include <QTcpServer>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ExitServer.h"
#include "S5ProxyPlugin.h"
#include "SandboxApi.h"
#include "StaticStock.h"
#include "common/KeyValueFile.h"
#include "common/ObjectRegistry.h"
#include "http/HttpTestSupport.h"
#include "http/RequestRepository.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/controller/HomeSignInFlow.h"
#include "pages/home/controller/HomeTestSupport.h"
#include "plugin/MethodChannel.h"
#include "plugin/S5ProxyPlugin.h"

namespace app::testing {

// A loopback HTTP target that names itself in every answer ("hello-e2e"), given after delay.
// Tests that run side by side each take an address of their own on the port a line check dials.
class TargetServer {
 public:
  explicit TargetServer(quint16 port, const char* address = "127.0.0.1",
                        std::chrono::milliseconds delay = std::chrono::milliseconds(0));
  int port() const { return server_.serverPort(); }
  bool listening() const { return server_.isListening(); }

 private:
  QTcpServer server_;
};

// The first of count consecutive ports from `from` up, below 32768, that nothing holds (0 when
// none is found). Each test starts its search elsewhere, so tests that run at once do not pick
// the same ports.
int freeRange(int count, int from = 21000);
int freePort();
// Something accepts connections on the loopback port.
bool accepts(int port);
// A program's standard output, run while the event loop serves the target and the stand-in;
// empty when it failed to start.
std::string programOutput(const QString& program, const QStringList& arguments);
// curl's output, run while the event loop serves the target; empty when it failed.
std::string curl(const QStringList& arguments);

// Signs in again as the sign-in flow does after a stored session: the login, then the
// engine's new account, "start" once, the user's data and the notices.
struct StoredSessionSignIn : HomeSignInFlow {
  RequestRepository* repository = nullptr;
  Config* config = nullptr;
  app::S5ProxyPlugin* plugin = nullptr;
  HomePageController* home = nullptr;
  int signedIn = 0;
  void signInAgain(const LoginModel&, const std::string& email, const std::string& password) override;
  void showSignedOut() override {}
};

class HomeEngineFixture : public ::testing::Test {
 protected:
  HomeEngineFixture();
  ~HomeEngineFixture() override;

  // A previous run's sign-in, port range (five ports from beginPort) and detection target
  // (accurate checks by default).
  void storePreviousRun(int beginPort, const char* detectionHost = "127.0.0.1", int extractType = 1);
  HomePageController& startApplication();
  // Ends the run as a quit does: the controller goes, and with the request layer every call it
  // has in flight, unanswered; the next startApplication() is a new run.
  void endApplication();
  // A new request layer, in the registry and for the stored sign-in.
  void installRequestRepository();
  std::vector<sandbox::SandboxRecord> records(const std::string& path) const;
  std::optional<PortForwardModel> entry(const std::string& port) { return home_controller_->portForwards().entry(port); }

  TemporaryHome home_;
  TestStores stores_;
  // Shared by the service and the exit, which relays a static IP only for its holder.
  std::shared_ptr<sandbox::StaticStock> staticStock_ = std::make_shared<sandbox::StaticStock>();
  std::unique_ptr<sandbox::ExitServer> exit_;
  std::unique_ptr<sandbox::SandboxApi> sandbox_;
  RecordingUi ui_;
  RecordingHooks hooks_;
  std::unique_ptr<RequestRepository> repository_;
  std::unique_ptr<KeyValueFile> fileStore_;
  MethodChannelMessenger messenger_;
  host::S5ProxyPlugin engine_;
  int apiPort_ = 0;
  std::shared_ptr<S5ProxyPlugin> channel_;
  StoredSessionSignIn signIn_;
  RecordingToaster toaster_;
  ObjectRegistry registry_;
  std::shared_ptr<HomePageController> home_controller_;
};

}  // namespace app::testing
