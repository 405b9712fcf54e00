#pragma once
// The stand-in service's own artwork: the activity pop-up, its side image and the banners,
// drawn from shapes (no text, no third-party marks) and encoded as PNG, so a client loads real
// images over loopback.
#include <optional>
#include <string>
#include <string_view>

namespace sandbox {

struct SandboxImages {
  // The PNG bytes of an image under "/static/", e.g. "popup.png"; nullopt for any other name.
  static std::optional<std::string> png(std::string_view name);
};

}  // namespace sandbox
