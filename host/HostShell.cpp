#include "HostShell.h"

#include <QCoreApplication>

#include "ProcessEngineApiAccess.h"
#include "QuenbyVersion.h"
#include "http/HttpRequest.h"

namespace host {

namespace {

const QString kApplicationName = QStringLiteral("Quenby S5 Proxy");

}  // namespace

HostShell::HostShell() {
  QCoreApplication::setApplicationName(kApplicationName);
  QCoreApplication::setApplicationVersion(QStringLiteral(QUENBY_VERSION_NAME));
  window_ = std::make_unique<MainHostWindow>();
  registry_.put<app::MethodChannelMessenger>(window_->messenger());
  registry_.put<app::EngineApiAccess>(std::make_shared<ProcessEngineApiAccess>());
}

HostShell::~HostShell() {
  // The window (and with it the engine) ends before the registry lets go of what it found.
  window_.reset();
  // The common headers read the registry's settings store, which goes with the registry.
  app::HttpRequest::settings() = app::HttpClientSettings{};
}

bool HostShell::start(const app::StartupOptions& options, app::StartupError& error) {
  root_ = app::AppStartup::run(*window_, registry_, options, error);
  return root_ != nullptr;
}

app::StartupOptions HostShell::defaultOptions() {
  app::StartupOptions options;
  const QByteArray email = qgetenv("QUENBY_SUPPORT_EMAIL");
  options.supportEmail = email.isEmpty() ? QStringLiteral("help@quenby.test") : QString::fromUtf8(email);
  return options;
}

}  // namespace host
