/*
 * Serves three generated lists from one table, which also supplies the configuration's addresses,
 * so an advertised name and a served name can't drift apart. The variants are derived from the
 * same generated text at request time.
 */
#include "LocationDownloads.h"

#include <boost/json/array.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "LocationDocuments.h"

namespace sandbox {
namespace {

constexpr const char* kPrefix = "/download/";

// The text is fetched through a function pointer when needed; isList decides how the variants take
// the parsed document apart.
struct Document {
  const char* name;
  const char* configKey;
  std::string_view (*text)();
  bool isList;  // the area list is an array, the ISP and zip lists objects of arrays
};

const Document kDocuments[] = {
    {"areaList.json", "area_json", areaListDocument, true},
    {"ispList.json", "isp_json", ispListDocument, false},
    {"postalList.json", "postal_json", postalListDocument, false},
};

ApiReply json(std::string body) { return {200, "application/json; charset=utf-8", std::move(body)}; }

// The area list wrapped in an object; an ISP or zip list as an array of its members.
std::string otherShape(const Document& document) {
  // This parse throws on bad input, so the generated text has to be valid JSON.
  const auto value = boost::json::parse(document.text());
  if (document.isList) return boost::json::serialize(boost::json::object{{"countries", value}});
  boost::json::array members;
  for (const auto& [code, list] : value.as_object()) members.push_back(boost::json::object{{"code", code}, {"list", list}});
  return boost::json::serialize(members);
}

// The first entry as generated, the second without the member every entry needs.
std::string halfValid(const Document& document) {
  // Needs at least one entry in the list, since the first is taken without a check for emptiness.
  const auto value = boost::json::parse(document.text());
  if (document.isList) {
    return boost::json::serialize(boost::json::array{value.as_array().at(0), boost::json::object{{"code", "XX"}}});
  }
  const auto& first = *value.as_object().begin();
  return boost::json::serialize(boost::json::object{{first.key(), first.value()}, {"XX", boost::json::object{}}});
}

}  // namespace

boost::json::object LocationDownloads::addresses(const SandboxRecord& request) {
  // Scheme and Host come from the request, so a client is sent back to the server and port it
  // already reached.
  const std::string base = std::string(request.tls ? "https://" : "http://") + request.header("Host") + kPrefix;
  boost::json::object members;
  for (const auto& document : kDocuments) members[document.configKey] = base + document.name;
  return members;
}

std::optional<ApiReply> LocationDownloads::handle(const SandboxRecord& request) {
  if (!request.path.starts_with(kPrefix)) return std::nullopt;
  const std::string rest = request.path.substr(std::string(kPrefix).size());
  // "/download/half/ispList.json" splits into variant "half" and name "ispList.json"; without a
  // slash the variant is empty and the plain list is served.
  const auto slash = rest.find('/');
  const std::string variant = slash == std::string::npos ? "" : rest.substr(0, slash);
  const std::string name = slash == std::string::npos ? rest : rest.substr(slash + 1);
  for (const auto& document : kDocuments) {
    if (name != document.name) continue;
    if (variant.empty()) return json(std::string(document.text()));
    if (variant == "text") return ApiReply{200, "text/plain; charset=utf-8", std::string(document.text())};
    if (variant == "shape") return json(otherShape(document));
    if (variant == "half") return json(halfValid(document));
  }
  // An unknown name or an unknown variant ends here.
  return std::nullopt;
}

}  // namespace sandbox
