#pragma once
// What binding a static IP sends to the engine's "/api/set_static_port", taken from the row
// the binding names: a line of the static list (source 1) or a used IP (source 2).
#include <cstdint>
#include <optional>
#include <string>

#include "http/FormEncoding.h"
#include "pages/home/model/LineModel.h"
#include "pages/home/model/UsedListModel.h"

namespace app {

struct StaticPortBindingForm {
  std::string area;     // the country without blanks: the engine's upstream names split at "-"
  std::string city;
  std::string ip;       // plain
  std::string forward;  // brindle text, as received
  // The take's isp_type comes from a static-list line alone (2 when it has none), so taking a
  // used IP again always sends 2.
  std::int64_t ispType = 2;
  FormData form;

  // userName plain (enciphered here); sessionId the sign-in session's id.
  static StaticPortBindingForm build(const std::string& port, int source, const std::optional<LineModel>& line,
                                     const std::optional<UsedListModel>& used, const std::string& userName,
                                     const std::string& sessionId);
};

}  // namespace app
