#pragma once
// The pieces the client tests share: the sandbox on loopback, recording stand-ins for the
// user interface and the controllers, a raw loopback peer (silent, or redirecting), and a
// bounded wait on the Qt event loop.
#include <QTcpServer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SandboxApi.h"
#include "http/HttpRequest.h"
#include "http/RepositoryHooks.h"
#include "http/RequestUi.h"
#include "utils/store/StoreTestSupport.h"

namespace app::testing {

// Runs the event loop until done() holds or the bound passes; returns done().
bool waitFor(const std::function<bool()>& done, int boundMs = 15000);

struct RecordingUi : RequestUi {
  std::vector<std::string> events;  // "loading", "dismiss", "toast:MSG", "login", "exception", "logout"
  bool signedIn = false;
  void showLoading() override { events.push_back("loading"); }
  void dismissLoading() override { events.push_back("dismiss"); }
  void showErrorToast(const std::string& message) override { events.push_back("toast:" + message); }
  void showLoginPage() override { events.push_back("login"); }
  void showAccountException() override { events.push_back("exception"); }
  bool isSignedIn() const override { return signedIn; }
  void logout() override {
    events.push_back("logout");
    signedIn = false;
  }
};

struct RecordingHooks : RepositoryHooks {
  std::vector<std::string> events;
  void setLineListLoading(bool on) override { events.push_back(on ? "line:loading" : "line:loaded"); }
  void clearLineList() override { events.push_back("line:clear"); }
  void setTodayListLoading(bool on) override { events.push_back(on ? "today:loading" : "today:loaded"); }
  void clearTodayList() override { events.push_back("today:clear"); }
  void setFavoriteListLoading(bool on) override { events.push_back(on ? "favorite:loading" : "favorite:loaded"); }
  void clearFavoriteList() override { events.push_back("favorite:clear"); }
  void closeDialog() override { events.push_back("close"); }
  void resetSignedInState() override { events.push_back("reset"); }
  void showGoogleAuthenticatorPage(const std::string& email, const LoginModel&, LoginCallback) override {
    events.push_back("google:" + email);
  }
  void showMailboxAuthenticatorPage(const std::string& email, const LoginModel&, LoginCallback) override {
    events.push_back("mailbox:" + email);
  }
  void showGoogleAuthenticatorReminderAlert() override { events.push_back("reminder"); }
};

// A raw HTTP/1.1 peer on 127.0.0.1: silent (reads, never answers), or answering every
// "/hop/N" with a 302 to "/hop/N-1" and "/hop/0" with a 302 to finalUrl.
class LoopbackPeer {
 public:
  enum class Mode { silent, redirect };
  LoopbackPeer(Mode mode, std::string finalUrl = {});
  std::string baseUrl() const;
  int requestCount() const { return requests_; }
  std::vector<std::string> requestHeads() const { return heads_; }

 private:
  void onConnection();
  Mode mode_;
  std::string finalUrl_;
  QTcpServer server_;
  int requests_ = 0;
  std::vector<std::string> heads_;
};

// A base URL on which nothing listens (a port that was bound and released).
std::string closedBaseUrl();

// The names of the common headers in the order they arrived (other headers left out).
std::vector<std::string> commonHeaderNames(const sandbox::SandboxRecord& record);

// The form keys as they arrived, a bare key written with a trailing "!".
std::vector<std::string> formKeys(const sandbox::SandboxRecord& record);

class SandboxFixture {
 public:
  // exitAddress: the upstream exit every line routes through, when a test runs one.
  explicit SandboxFixture(bool tls = false, const std::string& exitAddress = {});
  ~SandboxFixture();

  sandbox::SandboxApi& api() { return *api_; }
  std::string base(sandbox::ApiServer server, bool tls = false) const { return api_->baseUrl(server, tls); }
  // Records of this path, in arrival order.
  std::vector<sandbox::SandboxRecord> recordsOf(const std::string& path) const;
  std::string certificatePath() const { return home_.path().toStdString() + "/sandbox-cert.pem"; }

  TemporaryHome home_;
  TestStores stores_;
  std::unique_ptr<sandbox::SandboxApi> api_;
};

}  // namespace app::testing
