#pragma once
// The long-lived objects of the application, registered once at start: each is created on its
// first lookup and found by type from then on.
#include "common/ObjectRegistry.h"

namespace app {

struct InitialBinding {
  static void dependencies(ObjectRegistry& registry);
};

}  // namespace app
