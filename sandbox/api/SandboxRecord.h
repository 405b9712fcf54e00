#pragma once
// One request as the stand-in service received it, for tests to read back.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/json/object.hpp>

namespace sandbox {

// The service's two servers, and the local APIs of the two anti-detect browsers.
enum class ApiServer { resource, pc, bitBrowser, adsPower };
const char* serverName(ApiServer server);

struct FormField {
  std::string name;
  std::optional<std::string> value;  // empty optional: the key came bare, without "="
};

struct SandboxRecord {
  ApiServer server = ApiServer::resource;
  bool tls = false;
  std::string method;
  std::string target;  // path and query as sent
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;  // names as sent, arrival order
  std::vector<FormField> form;                               // arrival order
  std::string body;
  std::int64_t timeMs = 0;  // Unix time in milliseconds at arrival

  // The first value of the form field, or the empty text when the key is absent or bare.
  std::string formValue(const std::string& name) const;
  // The first header of that name regardless of case; empty when absent.
  std::string header(const std::string& name) const;
};

boost::json::object recordJson(const SandboxRecord& record);

}  // namespace sandbox
