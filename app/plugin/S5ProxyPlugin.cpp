/*
 * Turns each engine command into a method name and a map of texts and sends it over the messenger.
 * Every command goes through send, which fixes the channel, and the caller's callback gets the
 * reply later from the messenger's event loop. The base addresses are not stored as texts but
 * fetched through functions while a start is being put together.
 */
#include "plugin/S5ProxyPlugin.h"

namespace app {

namespace {

// Calling an empty std::function throws, so an unset source gives an empty address instead.
QString current(const std::function<QString()>& source) { return source ? source() : QString(); }

}  // namespace

S5ProxyPlugin::S5ProxyPlugin(MethodChannelMessenger& messenger, ServiceBaseUrls baseUrls)
    : messenger_(messenger), baseUrls_(std::move(baseUrls)) {}

// All the parameters are strings, so the compiler accepts them in a wrong order. Here portNum
// comes before startPort, while setPortRange takes startPort first.
void S5ProxyPlugin::startProxy(const QString& password, const QString& portNum, const QString& session,
                               const QString& startPort, const QString& username, ReplyCallback done) {
  send(QStringLiteral("start"),
       {{QStringLiteral("username"), username},
        {QStringLiteral("password"), password},
        {QStringLiteral("server"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("startPort"), startPort},
        {QStringLiteral("portNum"), portNum},
        {QStringLiteral("apiPort"), kEngineApiPort},
        {QStringLiteral("session"), session},
        {QStringLiteral("resDomain"), current(baseUrls_.resource)},
        {QStringLiteral("loginDomain"), current(baseUrls_.login)},
        {QStringLiteral("debug"), QStringLiteral("false")}},
       std::move(done));
}

void S5ProxyPlugin::restartUserInfo(const QString& password, const QString& session, const QString& username,
                                    ReplyCallback done) {
  // The method names differ in case: "start" is lower case, the others begin with a capital. The
  // handler gets them exactly as written.
  send(QStringLiteral("Restart"),
       {{QStringLiteral("username"), username}, {QStringLiteral("password"), password}, {QStringLiteral("session"), session}},
       std::move(done));
}

void S5ProxyPlugin::clearUserInfo(ReplyCallback done) { send(QStringLiteral("Stop"), {}, std::move(done)); }

void S5ProxyPlugin::setPortRange(const QString& startPort, const QString& portNum, ReplyCallback done) {
  send(QStringLiteral("SetPortRange"), {{QStringLiteral("startPort"), startPort}, {QStringLiteral("portNum"), portNum}},
       std::move(done));
}

void S5ProxyPlugin::apiRecord(ReplyCallback done) { send(QStringLiteral("ApiRecord"), {}, std::move(done)); }

// An empty done is allowed: the reply event checks the callback before it runs it.
void S5ProxyPlugin::send(const QString& method, MethodArguments arguments, ReplyCallback done) {
  messenger_.invokeMethod(kS5ProxyChannel, MethodCall{method, std::move(arguments)}, std::move(done));
}

}  // namespace app
