#pragma once
// What the today and favourite tables share about a row: the colour that follows from being
// online and bound (the port that holds its IP: boundPort of the port-forward model).
#include <QColor>

#include <optional>
#include <string>
#include <vector>

#include "pages/home/model/PortForwardModel.h"

namespace app::ListRowLook {

inline constexpr const char* kNormal = "#43556B";
inline constexpr const char* kAccent = "#0D86FF";
inline constexpr const char* kOffline = "#F5483B";
inline constexpr const char* kDark = "#333333";

// Red when offline, else blue when bound, else the normal text colour.
QColor rowColour(bool online, bool bound);

}  // namespace app::ListRowLook
