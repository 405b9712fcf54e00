#pragma once
// The main window of the executable. It owns the messenger and both native plug-ins and
// registers the two channels before the application starts and before the window shows;
// closing it ends the application, and the engine with it.
#include <QWidget>

#include <memory>

#include "S5OpenFilePlugin.h"
#include "S5ProxyPlugin.h"
#include "plugin/MethodChannel.h"

namespace host {

class MainHostWindow : public QWidget {
  Q_OBJECT
 public:
  explicit MainHostWindow(QWidget* parent = nullptr);
  ~MainHostWindow() override;

  // Shared so the application's registry can hold it too; the window keeps it alive.
  std::shared_ptr<app::MethodChannelMessenger> messenger() const { return messenger_; }

 private:
  std::shared_ptr<app::MethodChannelMessenger> messenger_;
  // Declared after the messenger: they go first, so their last answers still find it.
  std::unique_ptr<S5ProxyPlugin> proxyPlugin_;
  std::unique_ptr<S5OpenFilePlugin> openFilePlugin_;
};

}  // namespace host
