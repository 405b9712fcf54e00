#pragma once
// Form bodies built by hand: QUrlQuery leaves "+" as it is, which every form reader takes for
// a blank, so brindle texts ("+", "/", "=") would arrive changed.
#include <QByteArray>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

// Keys in sending order; an empty optional is sent as the bare key, without "=".
using FormData = std::vector<std::pair<std::string, std::optional<std::string>>>;

// key=value pairs joined by "&", percent-encoded, a blank as "+".
QByteArray encodeForm(const FormData& form);

// The same pairs as a JSON object (null for an absent value), for local APIs that read JSON.
QByteArray encodeJsonForm(const FormData& form);

}  // namespace app
