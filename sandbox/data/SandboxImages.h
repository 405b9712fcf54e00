#pragma once
// The stand-in service's own artwork: the activity pop-up, its side image, the banners and the
// pictures inside notices, drawn from shapes (no text, no third-party marks) and encoded as
// PNG or SVG, so a client loads real images over loopback.
#include <optional>
#include <string>
#include <string_view>

namespace sandbox {

struct SandboxImages {
  // The PNG bytes of an image under "/static/", e.g. "popup.png"; nullopt for any other name.
  static std::optional<std::string> png(std::string_view name);
  // The SVG text of a drawing under "/static/", e.g. "notice-hours.svg"; nullopt otherwise.
  static std::optional<std::string> svg(std::string_view name);
};

}  // namespace sandbox
