#pragma once
// The ping shown for a row: never measured, drawn anew at every load from 30 to 98 by the
// system's secure generator.
#include <QRandomGenerator>

#include <string>

namespace app {

inline std::string displayPing() { return std::to_string(30 + QRandomGenerator::system()->bounded(69)); }

}  // namespace app
