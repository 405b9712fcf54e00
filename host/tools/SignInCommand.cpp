// quenby-sign-in: signs an account in at the service the application is configured for and
// stores the sign-in in the application's profile, as a run of the application leaves it; the
// application's next start then signs in again by itself. The developer's run uses it to start
// the application signed in to the stand-in service.
//   QUENBY_SIGN_IN_PASSWORD=... quenby-sign-in --email ADDRESS [--ports FIRST-LAST] [--no-reminder]
// The password comes from the environment, never the command line. --ports stores the local
// port range the engine opens (the application's "BeginPort" and "EndPort"); --no-reminder
// stores "Don't remind again" for the two-step verification reminder that follows a sign-in.
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <string>

#include "common/StartupStores.h"
#include "http/RepositoryHooks.h"
#include "http/RequestHeaders.h"
#include "http/RequestRepository.h"
#include "http/RequestUi.h"
#include "QuenbyVersion.h"
#include "http/ServiceClientSetup.h"
#include "utils/store/AppStores.h"

namespace {

struct Flags {
  std::string email;
  std::optional<std::pair<int, int>> ports;
  bool noReminder = false;
  std::string error;
};

std::optional<std::pair<int, int>> portRangeOf(const std::string& text) {
  int first = 0, last = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%d-%d%c", &first, &last, &tail) != 2) return std::nullopt;
  if (first < 1 || last > 65535 || last < first) return std::nullopt;
  return std::make_pair(first, last);
}

Flags parseFlags(const QStringList& arguments) {
  Flags flags;
  for (qsizetype i = 1; i < arguments.size(); i += 2) {
    const QString& name = arguments[i];
    if (name == QLatin1String("--no-reminder")) {
      flags.noReminder = true;
      --i;
      continue;
    }
    if (i + 1 >= arguments.size()) {
      flags.error = name.toStdString() + " needs a value";
      return flags;
    }
    const std::string value = arguments[i + 1].toStdString();
    if (name == QLatin1String("--email")) {
      flags.email = value;
    } else if (name == QLatin1String("--ports")) {
      flags.ports = portRangeOf(value);
      if (!flags.ports) flags.error = "--ports wants FIRST-LAST within 1-65535, got \"" + value + "\"";
    } else {
      flags.error = "unknown flag " + name.toStdString();
    }
    if (!flags.error.empty()) return flags;
  }
  if (flags.email.empty()) flags.error = "--email is required";
  return flags;
}

void fail(const std::string& why) {
  std::fprintf(stderr, "quenby-sign-in: %s\n", why.c_str());
  QCoreApplication::exit(1);
}

// No window: what the application would show becomes a line on standard error.
struct CommandUi : app::RequestUi {
  void showLoading() override {}
  void dismissLoading() override {}
  void showErrorToast(const std::string& message) override { fail("the service refused the sign-in: " + message); }
  void showLoginPage() override {}
  void showAccountException() override { fail("the service reports an account exception"); }
  bool isSignedIn() const override { return false; }
  void logout() override {}
};

struct CommandHooks : app::RepositoryHooks {
  void setLineListLoading(bool) override {}
  void clearLineList() override {}
  void setTodayListLoading(bool) override {}
  void clearTodayList() override {}
  void setFavoriteListLoading(bool) override {}
  void clearFavoriteList() override {}
  void closeDialog() override {}
  void resetSignedInState() override {}
  void showGoogleAuthenticatorPage(const std::string&, const app::LoginModel&, LoginCallback) override {
    fail("the account asks for an authenticator code: sign in in the application");
  }
  void showMailboxAuthenticatorPage(const std::string&, const app::LoginModel&, LoginCallback) override {
    fail("the account asks for an e-mailed code: sign in in the application");
  }
  void showGoogleAuthenticatorReminderAlert() override {}
};

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  const Flags flags = parseFlags(QCoreApplication::arguments());
  if (!flags.error.empty()) {
    std::fprintf(stderr, "quenby-sign-in: %s\nusage: QUENBY_SIGN_IN_PASSWORD=... quenby-sign-in --email ADDRESS "
                         "[--ports FIRST-LAST] [--no-reminder]\n", flags.error.c_str());
    return 2;
  }
  const QByteArray password = qgetenv("QUENBY_SIGN_IN_PASSWORD");
  if (password.isEmpty()) {
    std::fprintf(stderr, "quenby-sign-in: QUENBY_SIGN_IN_PASSWORD is not set\n");
    return 2;
  }

  // The stores the application opens at its start, with its defaults.
  app::StartupStores startup(app::StorePaths::standard());
  if (const auto error = startup.open()) {
    std::fprintf(stderr, "quenby-sign-in: %s\n", qPrintable(*error));
    return 1;
  }
  std::string why;
  const auto stores = app::AppStores::open(startup.preferences(), app::AppStores::Options{}, why);
  if (!stores) {
    std::fprintf(stderr, "quenby-sign-in: the secret store cannot be opened: %s\n", why.c_str());
    return 1;
  }
  if (const auto refused = app::configureServiceClient(*stores, QUENBY_VERSION_NAME, app::ClientIdentity{}.buildNumber)) {
    std::fprintf(stderr, "quenby-sign-in: %s\n", refused->describe().c_str());
    return 1;
  }

  CommandUi ui;
  CommandHooks hooks;
  app::RequestRepository repository(ui, hooks, stores->config());
  repository.login(flags.email, password.toStdString(), [&](const app::LoginModel& model) {
    stores->config().saveLoginModel(model);
    stores->config().saveIsLogin(true);
    if (flags.noReminder) stores->config().saveNoRemindGoogleAuthenticator();
    if (flags.ports) {
      stores->preferences().setText("BeginPort", std::to_string(flags.ports->first));
      stores->preferences().setText("EndPort", std::to_string(flags.ports->second));
    }
    const std::string user = model.info ? model.info->username : flags.email;
    std::printf("signed in as %s; the application signs in again by itself at its next start\n", user.c_str());
    // The usage report of the sign-in is still on its way; it may go with the process.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  });
  return QCoreApplication::exec();
}
