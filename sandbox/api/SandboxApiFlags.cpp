/*
 * Turns command-line flags into fields of SandboxApiOptions and prints the addresses of a running
 * API. A flag is matched by name first, so a foreign one is handed back before its value is looked
 * at. A listen value is then split into host and port, and the options change only once the whole
 * value has parsed. The listen flags write one shared host field, so the last flag that names a
 * host decides it for every listener.
 */
#include "SandboxApiFlags.h"

#include <charconv>
#include <cstdint>
#include <optional>

namespace sandbox {
namespace {

struct Listen {
  std::string host;  // empty: keep the current host
  std::uint16_t port = 0;
};

// The whole text must be digits: the end check refuses "80x", and empty text fails in from_chars.
// Parsing into a wider type lets 70000 be refused instead of wrapping to 4464.
std::optional<std::uint16_t> portOf(std::string_view text) {
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

std::optional<Listen> listenOf(std::string_view text) {
  // Splitting at the last colon keeps the colons of "[::1]:0" in the host, which then loses its
  // brackets.
  std::size_t colon = text.rfind(':');
  Listen listen;
  if (colon != std::string_view::npos) {
    std::string_view host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty()) return std::nullopt;
    listen.host = std::string(host);
    text = text.substr(colon + 1);
  }
  auto port = portOf(text);
  if (!port) return std::nullopt;
  listen.port = *port;
  return listen;
}

void printOne(std::ostream& out, const char* name, const std::string& url) {
  if (!url.empty()) out << name << ": " << url << '\n';
}

}  // namespace

FlagResult applySandboxApiFlag(SandboxApiOptions& options, std::string_view flag, std::string_view value,
                               std::string& error) {
  if (flag == "--tls-cert-out" || flag == "--records-out") {
    if (value.empty()) {
      error = std::string(flag) + " needs a path";
      return FlagResult::invalid;
    }
    (flag == "--tls-cert-out" ? options.tlsCertOut : options.recordsFile) = std::string(value);
    return FlagResult::applied;
  }
  std::uint16_t* plainPort = nullptr;
  std::optional<std::uint16_t>* tlsPort = nullptr;
  if (flag == "--resource-listen") plainPort = &options.resourcePort;
  else if (flag == "--pc-listen") plainPort = &options.pcPort;
  else if (flag == "--resource-tls-listen") tlsPort = &options.resourceTlsPort;
  else if (flag == "--pc-tls-listen") tlsPort = &options.pcTlsPort;
  else return FlagResult::notMine;
  auto listen = listenOf(value);
  if (!listen) {
    error = std::string(flag) + " wants [HOST:]PORT, got \"" + std::string(value) + "\"";
    return FlagResult::invalid;
  }
  if (!listen->host.empty()) options.host = listen->host;
  if (plainPort) *plainPort = listen->port;
  else *tlsPort = listen->port;
  return FlagResult::applied;
}

void listenOnApplicationDefaults(SandboxApiOptions& options) {
  options.host = "127.0.0.1";
  options.resourcePort = 28601;
  options.resourceSecondPort = 28602;
  options.pcPort = 28611;
  options.pcSecondPort = 28612;
}

void printSandboxApiAddresses(std::ostream& out, const SandboxApi& api) {
  printOne(out, "resource api", api.baseUrl(ApiServer::resource));
  printOne(out, "pc api", api.baseUrl(ApiServer::pc));
  printOne(out, "resource api (second host)", api.secondBaseUrl(ApiServer::resource));
  printOne(out, "pc api (second host)", api.secondBaseUrl(ApiServer::pc));
  printOne(out, "resource api (tls)", api.baseUrl(ApiServer::resource, true));
  printOne(out, "pc api (tls)", api.baseUrl(ApiServer::pc, true));
}

}  // namespace sandbox
