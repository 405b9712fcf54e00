#pragma once
// The JSON forms in which lines leave the service: a line of the line list, and an entry of a
// today list. ip, sn, server and forward travel as brindle text; keys keep one fixed order.
#include <boost/json/object.hpp>

#include "SandboxCipher.h"
#include "SandboxLine.h"
#include "TodayEntry.h"

namespace sandbox {

boost::json::object lineJson(const SandboxLine& line, const SandboxCipher& cipher,
                             const std::string& forwardAddress);
boost::json::object todayEntryJson(const TodayEntry& entry, const SandboxCipher& cipher,
                                   const std::string& forwardAddress);

}  // namespace sandbox
