#pragma once
// The translation and the toast of a key for objects that reach the application's services
// through the registry; before the translations or the toasts exist (in tests without them)
// the key reads as itself and nothing is shown.
#include <string>
#include <string_view>

#include "common/ObjectRegistry.h"
#include "common/Toaster.h"

namespace app {

std::string translated(ObjectRegistry& registry, std::string_view key);
void toast(ObjectRegistry& registry, ToastKind kind, std::string_view key,
           int milliseconds = Toaster::kToastMilliseconds);

}  // namespace app
