#pragma once
// What a binding request sends to the engine's "/api/set_port_session", taken from the source
// row: the line when one is given, else the today row, else the favourite.
#include <optional>
#include <string>

#include "http/FormEncoding.h"
#include "pages/home/model/FavoriteListModel.h"
#include "pages/home/model/LineModel.h"
#include "pages/home/model/TodayListModel.h"

namespace app {

// The origin of a binding request (never stored). formProxyList is spelt as the rest of the
// application knows it.
enum class SetPortType { formProxyList, fromTodayList, fromFavoriteList, other };

struct BindingSource {
  std::optional<LineModel> line;
  std::optional<TodayListModel> today;
  std::optional<FavoriteListModel> favorite;
};

// The detection settings as they stand when the binding is sent.
struct DetectionSettings {
  long long extractType = 1;
  std::string protocol;
  std::string domain;
};

struct PortBindingForm {
  std::string sn, server, ip, forward, country, state, city, area, code, isp, postal;
  // The area the today list records: a line's country-state-city, a listed row's own area.
  std::string reportArea;
  FormData form;

  // userName plain (enciphered here), deviceId the device identifier.
  static PortBindingForm build(const std::string& port, const BindingSource& source, const std::string& userName,
                               const std::string& deviceId, const DetectionSettings& detection);
};

// country-state-city with every blank removed, as the engine splits it at "-".
std::string bindingArea(const std::string& country, const std::string& state, const std::string& city);
// The text with every run of white space removed ("United States" -> "UnitedStates").
std::string withoutBlanks(std::string text);

// A binding form as an error report may carry it: the sign-in session id (or device
// identifier) and the enciphered user name stay on this machine.
FormData reportableForm(const FormData& form);

// The plain text of a brindle text; the empty text when it does not decipher.
std::string decipheredOrEmpty(const std::string& brindleText);

}  // namespace app
