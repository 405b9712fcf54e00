#pragma once
// The main window against a stand-in service whose lines route through a stand-in upstream
// exit, with the engine in-process: a binding really checks its line, so detection runs pass
// and fail as the exit decides. The exit answers the detection host kDetectHost itself, which
// nothing on the machine can reach directly: a rapid check passes through the exit, an
// accurate one (which first dials the host directly) fails.
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "ExitServer.h"
#include "pages/home/view/HomeWindowFixture.h"

namespace app {
class HomeRightProxyListView;
}

namespace app::testing {

inline constexpr const char* kDetectHost = "detect.quenby.invalid";

// Started before the window's stand-in service, which routes every line through it.
class DetectionExit {
 protected:
  DetectionExit();
  std::string address() const { return exit_ ? exit_->address() : std::string(); }

  std::unique_ptr<sandbox::ExitServer> exit_;
};

class DetectionWindowFixture : public DetectionExit, public HomeWindowFixture {
 protected:
  DetectionWindowFixture() : HomeWindowFixture(address()) {}

  // Signed in on a free range of ports ports, started, with the notice card closed.
  void startSignedIn(int ports);
  int beginPort() const { return beginPort_; }
  // One armed row per line of the proxy list, on consecutive ports from the first.
  void armRows(std::size_t count);
  // The proxy list's panel of the ISP page shown now.
  HomeRightProxyListView* proxyListPanel();
  static void typeInto(QWidget* edit, const QString& text);
  // The plain IP of a line as the row shows it once passed.
  static std::string plainIp(const LineModel& line);

  int beginPort_ = 0;
};

}  // namespace app::testing
