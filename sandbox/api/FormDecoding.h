#pragma once
// application/x-www-form-urlencoded bodies and query strings, decoded in arrival order.
#include <string>
#include <string_view>
#include <vector>

#include "SandboxRecord.h"

namespace sandbox {

// "+" is a blank and %XX an escaped byte; a malformed escape stays as written.
std::string decodeFormComponent(std::string_view text);
std::vector<FormField> parseForm(std::string_view body);

}  // namespace sandbox
