/*
 * Checks each port of a range from two sides: what the port-forward list shows for it, and which
 * line a curl through it reaches. It waits until bindings and frees have settled, reads the list
 * once, runs the curls side by side and returns one line of text per mismatch.
 */
#include "pages/home/view/PortAgreement.h"

#include <QProcess>

#include <map>
#include <memory>

#include "http/HttpTestSupport.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/ispProxy/PortForwardTableModel.h"

namespace app::testing {
namespace {

// What the list shows for a port: "" for Free, else the bound IP.
std::map<int, std::string> listedIps(HomePageController& home) {
  // The translator returns each key unchanged, so the state cell can be compared with "Used"
  // whatever language the window speaks.
  PortForwardTableModel shown(home.portForwardList, home.deviceIp, [] { return std::string("127.0.0.1"); },
                              [](std::string_view key) { return QString::fromUtf8(key.data(), int(key.size())); });
  std::map<int, std::string> ips;
  for (int row = 0; row < shown.rowCount(); ++row) {
    const int port = shown.index(row, PortForwardTableModel::port).data().toInt();
    const bool used = shown.index(row, PortForwardTableModel::state).data().toString() == QLatin1String("Used");
    ips[port] = used ? shown.index(row, PortForwardTableModel::bindIp).data().toString().toStdString() : "";
  }
  return ips;
}

// The exit's page ends "... exit IP 10.0.0.7.\n" (or "static IP 10.0.0.7.\n"): the line's IP,
// "" when curl reached nothing.
std::string reachedIp(const std::string& page) {
  for (const char* marker : {"exit IP ", "static IP "}) {
    const auto at = page.rfind(marker);
    if (at == std::string::npos) continue;
    // For "exit IP 10.0.0.7.\n" the text after the marker is "10.0.0.7.\n"; the loop below drops
    // the line end and the full stop and leaves 10.0.0.7.
    std::string ip = page.substr(at + std::string(marker).size());
    while (!ip.empty() && (ip.back() == '\n' || ip.back() == '.')) ip.pop_back();
    return ip;
  }
  // This text can equal neither an IP nor the empty string, so such an answer is always reported.
  return page.empty() ? "" : "(an answer naming no line: " + page + ")";
}

}  // namespace

std::vector<std::string> portDisagreements(HomePageController& home, int firstPort, int lastPort,
                                           const std::string& probeHost) {
  // A port caught halfway through a change could differ for a moment only. If things never settle,
  // the one line returned makes the result non-empty.
  if (!waitFor([&] { return home.engineFrees().idle() && !home.isDetecting(); }, 60000)) {
    return {"bindings or frees still under way after a minute"};
  }
  const auto listed = listedIps(home);
  // One curl per port, all at once: the ports answer independently.
  std::map<int, std::unique_ptr<QProcess>> curls;
  for (int port = firstPort; port <= lastPort; ++port) {
    auto& curl = curls[port];
    curl = std::make_unique<QProcess>();
    // With --socks5-hostname the host name is resolved behind the port, not on this machine. Each
    // curl gives up after 15 seconds, well within the wait below.
    curl->start(QStringLiteral("curl"),
                {QStringLiteral("-s"), QStringLiteral("-m"), QStringLiteral("15"), QStringLiteral("--socks5-hostname"),
                 QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("http://%1/").arg(QString::fromStdString(probeHost))});
  }
  waitFor([&] {
    for (const auto& [port, curl] : curls) {
      if (curl->state() != QProcess::NotRunning) return false;
    }
    return true;
  }, 60000);
  std::vector<std::string> disagreements;
  for (const auto& [port, curl] : curls) {
    const std::string reached = reachedIp(curl->readAllStandardOutput().toStdString());
    // A port the list has no row for shows nothing bound: it must refuse like a free one.
    const auto found = listed.find(port);
    const std::string shown = found == listed.end() ? "" : found->second;
    // Two empty strings agree as well: the list says Free and nothing was reached.
    if (shown == reached) continue;
    const std::string says = shown.empty() ? "says Free" : "says Used " + shown;
    const std::string got = reached.empty() ? "curl was refused" : "curl reached " + reached;
    disagreements.push_back("port " + std::to_string(port) + ": the list " + says + ", " + got);
  }
  return disagreements;
}

std::string described(const std::vector<std::string>& disagreements) {
  std::string text;
  for (const auto& line : disagreements) text += "\n  " + line;
  return text;
}

}  // namespace app::testing
