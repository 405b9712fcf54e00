/*
 * Turns the arguments of one request into an HttpCall and that call's single result into
 * callbacks. The address and body are encoded up front, so data is not needed once request
 * returns, while the callbacks and extra headers move into the call, which lives on under its
 * owner. The settings are one object for the whole process.
 */
#include "http/HttpRequest.h"

#include <QUrlQuery>

#include "common/JsonText.h"
#include "http/HttpCall.h"

namespace app {
namespace {

QUrl targetUrl(const std::string& baseUrl, const std::string& path, const RequestOptions& options) {
  QUrl url(QString::fromStdString(baseUrl + path));
  if (!options.queryParameters.empty()) {
    // Built by hand for the same reason as form bodies: "+" must arrive as "+".
    QByteArray query;
    for (const auto& [key, value] : options.queryParameters) {
      if (!query.isEmpty()) query += '&';
      query += QUrl::toPercentEncoding(QString::fromStdString(key)) + '=' +
               QUrl::toPercentEncoding(QString::fromStdString(value));
    }
    // This replaces any query the path already had. The text is percent-encoded by now, so
    // StrictMode takes it as it stands.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
  }
  return url;
}

QByteArray bodyOf(const std::optional<FormData>& data, const RequestOptions& options) {
  // jsonBody wins even when data is given too; with neither, the body is empty.
  if (options.jsonBody) return QByteArray::fromStdString(toJsonText(*options.jsonBody));
  if (!data) return {};
  if (options.contentType.find("json") != std::string::npos) return encodeJsonForm(*data);
  return encodeForm(*data);
}

}  // namespace

HttpClientSettings& HttpRequest::settings() {
  static HttpClientSettings shared;
  return shared;
}

void HttpRequest::request(Method method, const std::string& path, const std::optional<FormData>& data,
                          const std::string& baseUrl, Fail fail, Success success, RequestOptions options, Done done) {
  HttpCall::Outgoing outgoing{method == Method::POST ? QByteArray("POST") : QByteArray("GET"),
                              targetUrl(baseUrl, path, options), bodyOf(data, options),
                              QByteArray::fromStdString(options.contentType),
                              options.timeoutMs.value_or(settings().timeoutMs), std::move(options.extraHeaders)};
  HttpCall::start(std::move(outgoing), options.owner, [fail = std::move(fail), success = std::move(success), done = std::move(done)](
                                           const std::optional<ReplyData>& reply, const NetError& error) {
    // An empty body still counts as a reply: the optional then holds monostate, so success runs
    // and not fail.
    if (reply) {
      if (success) success(*reply);
    } else if (fail) {
      fail(error.code, error.message);
    }
    if (done) done(reply);
  });
}

}  // namespace app
