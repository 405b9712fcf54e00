#pragma once
// The application's end of the engine channel "s5_proxy_plugin": the commands to the local
// proxy engine that the native host runs in-process.
#include <QString>

#include <functional>

#include "plugin/MethodChannel.h"

namespace app {

inline const QString kS5ProxyChannel = QStringLiteral("s5_proxy_plugin");
// The engine's local API port that the application asks for.
inline const QString kEngineApiPort = QStringLiteral("9049");

// The service's two base addresses, read at the moment of each start, so a start after a host
// switch names the second host.
struct ServiceBaseUrls {
  std::function<QString()> resource;
  std::function<QString()> login;
};

class S5ProxyPlugin {
 public:
  S5ProxyPlugin(MethodChannelMessenger& messenger, ServiceBaseUrls baseUrls);

  // Each completes when the native side has answered ("start" answers before the engine runs).
  void startProxy(const QString& password, const QString& portNum, const QString& session, const QString& startPort,
                  const QString& username, ReplyCallback done = {});
  void restartUserInfo(const QString& password, const QString& session, const QString& username,
                       ReplyCallback done = {});
  void clearUserInfo(ReplyCallback done = {});
  // Moves the running engine's listeners to the new range; the answer is the count of the
  // range's ports that cannot listen ("-2" before the engine has started).
  void setPortRange(const QString& startPort, const QString& portNum, ReplyCallback done);
  // Completes with the JSON array of the bindings the extraction endpoints made, once there is one.
  void apiRecord(ReplyCallback done);

 private:
  void send(const QString& method, MethodArguments arguments, ReplyCallback done);

  MethodChannelMessenger& messenger_;
  ServiceBaseUrls baseUrls_;
};

}  // namespace app
