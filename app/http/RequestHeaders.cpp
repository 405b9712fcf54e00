/*
 * Builds the list of headers that goes with a call. commonHeaders() collects the login, language
 * and device values from the config, then passes each header through add(), which appends it only
 * if it is allowed and has a value. The order of those calls is the sending order.
 */
#include "http/RequestHeaders.h"

#include <QLocale>

#include <array>

#include "utils/store/Config.h"

namespace app {
namespace {

// The same five names that commonHeaders() ties to serviceOrigin; the two places have to agree.
constexpr std::array<const char*, 5> kSessionHeaders = {"session-id", "uid", "username", "union-id", "is-child"};

void add(HeaderList& headers, const char* name, const std::optional<std::string>& value, bool allowed) {
  if (allowed && value) headers.emplace_back(name, *value);
}

}  // namespace

bool isSessionHeader(const std::string& name) {
  for (const char* session : kSessionHeaders) {
    if (name == session) return true;
  }
  return false;
}

std::string deviceLanguageCode() {
  std::string code = QLocale::languageToCode(QLocale::system().language()).toStdString();
  if (code == "in") return "id";
  if (code == "iw") return "he";
  if (code == "ji") return "yi";
  // "C" is the neutral locale and names no language, so English stands in for it.
  if (code.empty() || code == "C") return "en";
  return code;
}

HeaderList commonHeaders(Config* config, const ClientIdentity& identity, bool serviceOrigin) {
  std::optional<LoginModel> login;
  std::optional<SettingLanguageModel> language;
  std::optional<std::string> device;
  if (config) {
    login = config->getLoginModel();
    language = config->getLanguageModel();
    // The device identifier is asked for only when it will be sent.
    if (serviceOrigin) device = config->deviceIdentifier();
  }
  // Points into login, which therefore has to stay alive and unchanged until the headers are
  // built.
  const LoginInfoModel* account = login && login->info ? &*login->info : nullptr;
  // Without a saved language, or with an empty code, "en" is sent.
  const std::string lang = language && !language->code.empty() ? language->code : "en";

  HeaderList headers;
  add(headers, "session-id", login ? login->session_id : std::nullopt, serviceOrigin);
  add(headers, "platform", "mac", true);
  add(headers, "language", deviceLanguageCode(), true);
  add(headers, "lang", lang, true);
  add(headers, "channel", "normal", true);
  add(headers, "uid", account ? std::optional(std::to_string(account->uid)) : std::nullopt, serviceOrigin);
  add(headers, "username", account ? std::optional(account->username) : std::nullopt, serviceOrigin);
  add(headers, "union-id", device, serviceOrigin);
  add(headers, "version", identity.buildNumber, true);
  add(headers, "build", identity.versionName, true);
  add(headers, "is-child", login && login->is_child ? std::optional(std::to_string(*login->is_child)) : std::nullopt,
      serviceOrigin);
  return headers;
}

}  // namespace app
