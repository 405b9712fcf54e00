/*
 * Turns the row a binding names into the engine's form. The source picks the row, its country,
 * city, forward address and IP are copied out with the IP made plain, and the form is then filled
 * from these. If the source and the given row do not match, those fields stay empty and the form
 * is still built.
 */
#include "pages/home/viewModel/StaticPortBindingForm.h"

#include "CryptoUtils.h"
#include "pages/home/controller/PortBindingForm.h"

namespace app {

StaticPortBindingForm StaticPortBindingForm::build(const std::string& port, int source,
                                                   const std::optional<LineModel>& line,
                                                   const std::optional<UsedListModel>& used,
                                                   const std::string& userName, const std::string& sessionId) {
  StaticPortBindingForm out;
  std::string country;
  if (source == 1 && line) {
    country = line->country, out.city = line->city, out.forward = line->forward;
    // A list line holds its IP enciphered, a used IP holds it plain, so this branch alone
    // deciphers.
    out.ip = decipheredOrEmpty(line->ip);
  } else if (source == 2 && used) {
    country = used->country, out.city = used->city, out.forward = used->forward;
    out.ip = used->ip;
  }
  out.area = withoutBlanks(country);
  // Depends on a line being given, not on the source.
  if (line) out.ispType = line->isp_type.value_or(2);
  out.form = {{"user_session", CryptoUtils::brindleEncrypto(userName)},
              {"session_id", sessionId},
              {"port", port},
              {"area", out.area},
              {"ip", out.ip},
              {"forward", out.forward},
              {"sync", "1"}};
  return out;
}

}  // namespace app
