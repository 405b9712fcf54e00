#pragma once
// The window tests' check that the window and the engine agree: for every port of a range,
// the port-forward list says "Used" with IP X exactly when curl through that port reaches the
// line with exit IP X (the stand-in exit names the line it answers through), and "Free"
// exactly when the port refuses.
#include <string>
#include <vector>

namespace app {
class HomePageController;
}

namespace app::testing {

// One line per port where they disagree ("port 30003: the list says Used 10.0.0.7, curl
// reached 10.0.0.9"); empty when they agree. Waits first until no binding or free is under
// way. probeHost: a host the stand-in exit answers itself.
std::vector<std::string> portDisagreements(HomePageController& home, int firstPort, int lastPort,
                                           const std::string& probeHost = "www.google.com");

// Joined for a test's failure message.
std::string described(const std::vector<std::string>& disagreements);

}  // namespace app::testing
