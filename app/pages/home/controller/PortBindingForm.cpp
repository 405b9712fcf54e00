/*
 * Turns a source row into the fields and the form of a binding request. build copies the row
 * through takeRow, which brings the IP to plain text, then derives the area and lays out the form
 * from the copied fields. reportableForm reduces such a form for error reports. The functions
 * share no state.
 */
#include "pages/home/controller/PortBindingForm.h"

#include <algorithm>
#include <cctype>

#include "CryptoUtils.h"

namespace app {

// Empty input returns before the cipher is tried, and a CipherError becomes the empty text, so
// callers cannot tell the two apart. Other exceptions pass through.
std::string decipheredOrEmpty(const std::string& brindleText) {
  if (brindleText.empty()) return {};
  try {
    return CryptoUtils::brindleDecrypto(brindleText);
  } catch (const CryptoUtils::CipherError&) {
    return {};
  }
}

std::string withoutBlanks(std::string text) {
  // Taking unsigned char keeps std::isspace defined for bytes above 127, as in UTF-8 place names.
  std::erase_if(text, [](unsigned char c) { return std::isspace(c) != 0; });
  return text;
}

std::string bindingArea(const std::string& country, const std::string& state, const std::string& city) {
  // "United States", "New York", "New York" gives "UnitedStates-NewYork-NewYork". Empty parts keep
  // their hyphens, so three empty names give "--".
  return withoutBlanks(country + "-" + state + "-" + city);
}

FormData reportableForm(const FormData& form) {
  FormData kept;
  for (const auto& field : form) {
    // Fields are matched by exact name, so a renaming in build has to be repeated here or the
    // field would reach the report.
    if (field.first != "session_id" && field.first != "user_session") kept.push_back(field);
  }
  return kept;
}

namespace {

// Just the first row present is used, and with none every field stays empty. Line and today rows
// hold an enciphered IP, which becomes empty if it does not decipher.
void takeRow(PortBindingForm& out, const BindingSource& source) {
  if (const auto& line = source.line) {
    out.sn = line->sn, out.server = line->server, out.forward = line->forward;
    out.ip = decipheredOrEmpty(line->ip);
    out.country = line->country, out.state = line->state, out.city = line->city;
    out.code = line->code, out.isp = line->isp.value_or(""), out.postal = line->postal.value_or("");
    out.reportArea = bindingArea(line->country, line->state, line->city);
  } else if (const auto& today = source.today) {
    out.sn = today->sn, out.server = today->server, out.forward = today->forward;
    out.ip = decipheredOrEmpty(today->ip);
    out.country = today->country, out.state = today->state, out.city = today->city;
    out.code = today->code, out.isp = today->isp, out.postal = today->postal;
    out.reportArea = today->area;
  } else if (const auto& favorite = source.favorite) {
    // A favourite keeps its IP plain and carries no country code.
    out.sn = favorite->sn, out.server = favorite->server, out.forward = favorite->forward;
    out.ip = favorite->ip;
    out.country = favorite->country, out.state = favorite->state, out.city = favorite->city;
    out.isp = favorite->isp, out.postal = favorite->postal;
    out.reportArea = favorite->area;
  }
}

}  // namespace

PortBindingForm PortBindingForm::build(const std::string& port, const BindingSource& source, const std::string& userName,
                                       const std::string& deviceId, const DetectionSettings& detection) {
  PortBindingForm out;
  takeRow(out, source);
  const bool anyRow = source.line || source.today || source.favorite;
  // Without a row the names are all empty and bindingArea would give "--", so the area is left
  // empty instead. For a listed row this area is rebuilt from the names, while reportArea keeps
  // the row's own text.
  out.area = anyRow ? bindingArea(out.country, out.state, out.city) : std::string();
  out.form = {{"user_session", userName.empty() ? std::string() : CryptoUtils::brindleEncrypto(userName)},
              {"session_id", deviceId},
              {"port", port},
              {"sn", out.sn},
              {"server", out.server},
              {"area", out.area},
              {"ip", out.ip},
              {"forward", out.forward},
              {"sync", "1"},
              {"check_type", std::to_string(detection.extractType)},
              {"protocol", detection.protocol},
              {"domain", detection.domain}};
  return out;
}

}  // namespace app
