#pragma once
// The native end of "s5_proxy_plugin": turns the application's method calls into calls of the
// engine's C entry points. "start", "ApiRecord" and "SetPortRange" run on the plug-in's own
// background threads; the others on the GUI thread. Destroying the plug-in ends the engine and waits for those
// threads, so the API port and the proxy ports are free afterwards.
#include <QThreadPool>

#include "plugin/MethodChannel.h"
#include "plugin/S5ProxyPlugin.h"

namespace host {

class S5ProxyPlugin {
 public:
  // The flavour code passed with every start.
  static inline const char* const kFlavour = "Quenby";

  S5ProxyPlugin();
  ~S5ProxyPlugin();
  S5ProxyPlugin(const S5ProxyPlugin&) = delete;
  S5ProxyPlugin& operator=(const S5ProxyPlugin&) = delete;

  static void registerWith(app::MethodChannelMessenger& messenger, S5ProxyPlugin& plugin);
  void handle(const app::MethodCall& call, const app::MethodResult& result);

 private:
  void start(const app::MethodArguments& arguments, const app::MethodResult& result);
  void restart(const app::MethodArguments& arguments, const app::MethodResult& result);
  void apiRecord(const app::MethodResult& result);
  void setPortRange(const app::MethodArguments& arguments, const app::MethodResult& result);
  void shutdownEngine();

  QThreadPool background_;
};

// The width of the primary screen's available area, "%f"; 1920 when there is no screen.
QString screenWidthText();

}  // namespace host
