#pragma once
// The device identifier sent as "union-id": a GUID-shaped text derived from the machine id.
// The machine id itself never leaves the machine: it is hashed with a name of this
// application, so other programs' identifiers of this machine cannot be matched with it.
#include <optional>
#include <string>
#include <vector>

namespace app {

// The machine id read from the first of the files that holds one (trimmed); nullopt when none.
std::optional<std::string> readMachineId(
    const std::vector<std::string>& paths = {"/etc/machine-id", "/var/lib/dbus/machine-id"});

// Upper-case hexadecimal in the 8-4-4-4-12 shape, the same for the same machine id.
std::string deviceIdentifierFor(const std::string& machineId);

}  // namespace app
