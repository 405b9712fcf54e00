/*
 * Looks up single form fields and headers in a recorded request and turns the whole record into
 * JSON. Lookups scan in stored order, stop at the first match and return a copy, with empty text
 * for a miss.
 */
#include "SandboxRecord.h"

#include <boost/json/array.hpp>

#include <strings.h>

namespace sandbox {

const char* serverName(ApiServer server) {
  switch (server) {
    case ApiServer::resource: return "resource";
    case ApiServer::pc: return "pc";
    case ApiServer::bitBrowser: return "bitbrowser";
    case ApiServer::adsPower: return "adspower";
  }
  return "";
}

std::string SandboxRecord::formValue(const std::string& name) const {
  for (const auto& field : form) {
    if (field.name == name) return field.value.value_or("");
  }
  return {};
}

std::string SandboxRecord::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (::strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  }
  return {};
}

boost::json::object recordJson(const SandboxRecord& record) {
  boost::json::array headers;
  // Each header becomes a two-element array rather than an object key, so repeated names and their
  // order survive.
  for (const auto& [name, value] : record.headers) headers.push_back(boost::json::array{name, value});
  boost::json::array form;
  for (const auto& field : record.form) {
    // Starts as null to keep a bare key apart from an empty value: the first gives ["a", null],
    // the second ["a", ""]. formValue returns empty text for both.
    boost::json::value value = nullptr;
    if (field.value) value = *field.value;
    form.push_back(boost::json::array{field.name, value});
  }
  return {
      {"server", serverName(record.server)},
      {"tls", record.tls},
      {"method", record.method},
      {"target", record.target},
      {"path", record.path},
      {"headers", std::move(headers)},
      {"form", std::move(form)},
      {"body", record.body},
      {"time_ms", record.timeMs},
  };
}

}  // namespace sandbox
