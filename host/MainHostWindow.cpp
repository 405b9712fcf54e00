/*
 * Connects both native plug-ins to one messenger while the window is constructed, and empties
 * their two handlers in the destructor body, which runs before the plug-ins are destroyed.
 */
#include "MainHostWindow.h"

#include <QCoreApplication>

namespace host {

MainHostWindow::MainHostWindow(QWidget* parent)
    : QWidget(parent),
      messenger_(std::make_shared<app::MethodChannelMessenger>()),
      proxyPlugin_(std::make_unique<S5ProxyPlugin>()),
      openFilePlugin_(std::make_unique<S5OpenFilePlugin>()) {
  setWindowTitle(QCoreApplication::applicationName());
  S5ProxyPlugin::registerWith(*messenger_, *proxyPlugin_);
  S5OpenFilePlugin::registerWith(*messenger_, *openFilePlugin_);
}

MainHostWindow::~MainHostWindow() {
  // The handlers hold the plug-ins by reference, and another owner may keep the messenger alive
  // after the window.
  messenger_->setMethodCallHandler(app::kS5ProxyChannel, {});
  messenger_->setMethodCallHandler(kOpenFileChannel, {});
}

}  // namespace host
