/*
 * Picks one of two field orders by Sn, chooses the last field by check, and joins the result in a
 * single pass.
 */
#include "struct/UpstreamUserName.h"

#include <initializer_list>
#include <string_view>

namespace engine::sps {

namespace {

std::string joinWithDashes(std::initializer_list<std::string_view> fields) {
  std::string joined;
  bool first = true;
  for (auto field : fields) {
    // The flag, not an empty joined, decides on the dash: an empty first field must still be
    // followed by its separator.
    if (!first) joined.push_back('-');
    joined.append(field);
    first = false;
  }
  return joined;
}

}  // namespace

std::string UpstreamUserName(const std::string& username, const UpstreamFields& fields, bool check) {
  // Only a view, valid because fields outlives the call.
  const std::string_view last = check ? std::string_view("AUTH") : std::string_view(fields.Deduction);
  if (fields.Sn == "static") {
    return joinWithDashes({username, "static", fields.Country, fields.SessionId, fields.IpTime, fields.Ip, last});
  }
  return joinWithDashes({username, fields.Country, fields.City, fields.Sn, fields.Server, fields.SessionId,
                         fields.IpTime, fields.Ip, last});
}

}  // namespace engine::sps
