/*
 * Builds the array by appending to a single string: the punctuation between items is written here,
 * while each key and value goes through appendJsonString.
 */
#include "newProxy/ForwardData.h"

#include "newProxy/JsonText.h"

namespace engine {

namespace {
void appendMember(std::string& out, std::string_view key, const std::string& value, bool first) {
  if (!first) out += ',';
  appendJsonString(out, key);
  out += ':';
  appendJsonString(out, value);
}
}  // namespace

std::string forwardRecordsJson(const std::vector<ForwardData>& records) {
  std::string out = "[";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const ForwardData& r = records[i];
    // The comma goes before every record but the first, so none trails; an empty list skips the
    // loop and gives "[]".
    if (i > 0) out += ',';
    out += '{';
    appendMember(out, "port", r.Port, true);
    appendMember(out, "bind_ip", r.BindIp, false);
    appendMember(out, "country", r.Country, false);
    appendMember(out, "city", r.City, false);
    appendMember(out, "Isp", r.Isp, false);
    out += '}';
  }
  out += ']';
  return out;
}

}  // namespace engine
