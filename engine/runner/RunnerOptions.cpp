/*
 * Turns the command line, the secret files and the environment into RunnerOptions, or into the
 * text of the first error met. One flag table drives the lookup, the storing, the checking and the
 * help text. parseOptions first stores raw texts, then checks them together, then reads the
 * secrets, and parses the bindings after that because each one carries the session id.
 */
#include "runner/RunnerOptions.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "QuenbyVersion.h"
#include "newProxy/service/HttpPost.h"

namespace engine::runner {

namespace {

enum class Check { text, port, count, trueOrFalse, serviceUrl };

// One row per flag that takes a value, except --bind. A row names its target in one of two ways:
// field for a member of RunnerOptions itself, or inStart with startField for a member of the
// nested start parameters. The unused way is nullptr, and fieldOf picks by whether field is set.
struct FlagSpec {
  const char* name;
  const char* value;  // what the flag wants, as --help shows it
  const char* help;
  std::string RunnerOptions::*field;
  // A pointer to member cannot reach into a nested struct in one step, hence this pair of
  // pointers.
  StartParams RunnerOptions::*inStart;
  std::string StartParams::*startField;
  Check check;
  bool required = false;
};

constexpr StartParams RunnerOptions::*kStart = &RunnerOptions::start;

// The table is built on the first call and never changes afterwards, so the pointers that findSpec
// returns stay valid until the process ends.
const std::vector<FlagSpec>& flagSpecs() {
  static const std::vector<FlagSpec> specs = {
      {"--user", "NAME", "the account's user name", nullptr, kStart, &StartParams::user, Check::text, true},
      {"--password-file", "FILE", "first line: the proxy password (else QUENBY_PASSWORD)", &RunnerOptions::passwordFile,
       nullptr, nullptr, Check::text},
      {"--session-file", "FILE", "first line: the session id (else QUENBY_SESSION)", &RunnerOptions::sessionFile,
       nullptr, nullptr, Check::text},
      {"--api-port", "PORT", "the local API's port, 1-65535 (default 9049)", nullptr, kStart, &StartParams::apiPort,
       Check::port},
      {"--start-port", "PORT", "the first local proxy port, 1-65535", nullptr, kStart,
       &StartParams::startPort, Check::port, true},
      {"--port-num", "COUNT", "how many proxy ports from --start-port, at least 1", nullptr, kStart,
       &StartParams::portNum, Check::count, true},
      {"--res-domain", "URL", "the resource API server's base URL (https; http only on this machine)", nullptr,
       kStart, &StartParams::resDomain, Check::serviceUrl},
      {"--login-domain", "URL", "the PC API server's base URL (https; http only on this machine)", nullptr, kStart,
       &StartParams::loginDomain, Check::serviceUrl},
      {"--server", "ADDRESS", "the address the extraction answers name (default 127.0.0.1)", nullptr, kStart,
       &StartParams::server, Check::text},
      {"--flavour", "NAME", "the product flavour (default Quenby)", nullptr, kStart, &StartParams::flavourCode,
       Check::text},
      {"--debug", "true|false", "debug log lines (default false)", nullptr, kStart, &StartParams::debug,
       Check::trueOrFalse},
      {"--token-file", "FILE",
       "where the API token goes, 0600 (default $XDG_RUNTIME_DIR/quenby-engine/token, or "
       "/tmp/quenby-engine-$UID/token when XDG_RUNTIME_DIR is unset)",
       &RunnerOptions::tokenFile, nullptr, nullptr, Check::text},
  };
  return specs;
}

const char* const kBindUsage = "PORT=HOST:PORT:SN:SERVER:AREA[:IP]";

// Being a template, it yields a writable reference for parseOptions and a const one for checkAll.
template <typename Options>
auto& fieldOf(Options& o, const FlagSpec& spec) {
  return spec.field != nullptr ? o.*spec.field : (o.*spec.inStart).*spec.startField;
}

const FlagSpec* findSpec(const std::string& name) {
  for (const FlagSpec& spec : flagSpecs()) {
    if (name == spec.name) return &spec;
  }
  return nullptr;
}

// Nine digits at most keeps std::stoi within int, as 999999999 is below 2147483647. Signs and
// blanks are refused.
bool isDecimal(const std::string& text) {
  return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

std::string wants(const FlagSpec& spec, const std::string& what, const std::string& value) {
  return std::string(spec.name) + " wants " + what + ", not \"" + value + "\"";
}

// Empty when the value is what the flag wants.
std::string checkValue(const FlagSpec& spec, const std::string& value) {
  if (value.empty() && spec.required) return std::string(spec.name) + " is required: " + spec.help;
  // An optional text or URL may be left empty. An empty port, count or boolean goes on to the
  // switch and is refused there, so --api-port "" is an error and does not bring back the default.
  if (value.empty() && (spec.check == Check::text || spec.check == Check::serviceUrl)) return {};
  switch (spec.check) {
    case Check::text:
      return {};
    case Check::port:
      // isDecimal must come first: std::stoi throws on text without digits, and the short circuit
      // keeps such text away from it.
      if (!isDecimal(value) || std::stoi(value) < 1 || std::stoi(value) > 65535) {
        return wants(spec, "a port number from 1 to 65535", value);
      }
      return {};
    case Check::count:
      return !isDecimal(value) || std::stoi(value) < 1 ? wants(spec, "a count of at least 1", value) : std::string();
    case Check::trueOrFalse:
      return value != "true" && value != "false" ? wants(spec, "true or false", value) : std::string();
    case Check::serviceUrl:
      if (service::isAllowedServiceUrl(value)) return {};
      return std::string(spec.name) + " wants an https address (plain http only for a service on this machine), not \"" +
             value + "\"";
  }
  return {};
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  std::string part;
  while (std::getline(stream, part, separator)) parts.push_back(part);
  // getline drops an empty last part, so it is added back: "a:" gives "a" and "", while an empty
  // text gives no parts at all.
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

// The first line of the file, else the environment variable; an unreadable file is an error.
std::optional<std::string> readSecret(const std::string& file, const char* variable, std::string& error) {
  // A named file settles the matter: if it is empty the result is an empty text, and the variable
  // is not consulted. nullopt is kept for a file that cannot be opened, and error is set only
  // then.
  if (!file.empty()) {
    std::ifstream in(file);
    if (!in) {
      error = "cannot read " + file;
      return std::nullopt;
    }
    std::string line;
    std::getline(in, line);
    return trimWhiteSpace(line);
  }
  const char* fromEnvironment = std::getenv(variable);
  return fromEnvironment == nullptr ? std::string() : std::string(fromEnvironment);
}

// Every value given, each alone and the range as a whole; empty when all hold.
std::string checkAll(const RunnerOptions& o) {
  for (const FlagSpec& spec : flagSpecs()) {
    if (std::string error = checkValue(spec, fieldOf(o, spec)); !error.empty()) return error;
  }
  // std::stoll relies on the loop above, which has already refused empty or non-decimal values for
  // both flags. Starting at 65000, a count of 536 ends at 65535 and passes; 537 ends at 65536 and
  // is refused.
  const long long last = std::stoll(o.start.startPort) + std::stoll(o.start.portNum) - 1;
  if (last > 65535) {
    return "--start-port " + o.start.startPort + " with --port-num " + o.start.portNum + " ends at " +
           std::to_string(last) + ", above 65535";
  }
  return {};
}

}  // namespace

std::optional<PortBinding> parseBinding(const std::string& text, const std::string& sessionId) {
  const auto equals = text.find('=');
  if (equals == std::string::npos) return std::nullopt;
  const int port = parseStartInteger(text.substr(0, equals));
  const std::vector<std::string> fields = split(text.substr(equals + 1), ':');
  // Colons separate the fields, so an IPv6 host cannot be written here: its own colons push the
  // count past six and the binding is refused.
  if (port < 1 || port > 65535 || fields.size() < 5 || fields.size() > 6) return std::nullopt;
  const int forwardPort = parseStartInteger(fields[1]);
  if (fields[0].empty() || forwardPort < 1 || forwardPort > 65535 || fields[2].empty()) return std::nullopt;
  PortBinding binding;
  binding.port = port;
  Session& s = binding.session;
  s.Sn = fields[2];
  s.SessionId = sessionId;
  s.ForwardIp = fields[0];
  s.ForwardPort = forwardPort;
  s.Deduction = "1";
  if (fields.size() == 6) s.Ip = fields[5];
  // A static line keeps the whole area text as both Country and City, and its SERVER field is not
  // stored.
  if (s.Sn == kStaticSn) {
    s.Country = fields[4];
    s.City = fields[4];
    s.IpTime = kStaticIpTime;
  } else {
    // Only the first two parts of the area are used; "US" alone leaves City empty.
    const std::vector<std::string> area = split(fields[4], '-');
    s.Server = fields[3];
    s.Country = area.empty() ? std::string() : area[0];
    s.City = area.size() > 1 ? area[1] : std::string();
    s.IpTime = kIspIpTime;
  }
  return binding;
}

// The defaults are set before the loop so that flags overwrite them. When a flag is repeated the
// last value wins, while each --bind adds one more binding.
ParsedOptions parseOptions(int argc, char** argv) {
  RunnerOptions o;
  o.start.flavourCode = "Quenby";
  o.start.apiPort = "9049";
  o.start.server = "127.0.0.1";
  o.start.debug = "false";
  std::vector<std::string> bindTexts;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    // Help and version return at once, ahead of the checks, so they work without the required
    // flags. An invalid flag placed before them is still reported first.
    if (name == "--help" || name == "-h") {
      o.help = true;
      return {std::move(o), {}};
    }
    if (name == "--version") {
      o.version = true;
      return {std::move(o), {}};
    }
    if (name == "--no-stdin") { o.readStdin = false; continue; }
    if (name == "--print-records") { o.printRecords = true; continue; }
    // The command line of every process is readable by every local user.
    if (name == "--password") return {std::nullopt, "--password: the password is never taken from the command line; use --password-file or QUENBY_PASSWORD"};
    if (name == "--session") return {std::nullopt, "--session: the session id is never taken from the command line; use --session-file or QUENBY_SESSION"};
    const FlagSpec* spec = findSpec(name);
    // The name is tested before its value is looked for, so an unknown flag at the end of the line
    // is reported as unknown and not as lacking a value.
    if (spec == nullptr && name != "--bind") return {std::nullopt, "unknown flag " + name + " (quenby-engine --help lists them)"};
    if (i + 1 >= argc) {
      return {std::nullopt, name + " wants " + (spec != nullptr ? spec->value : kBindUsage) + " after it"};
    }
    // The next argument is taken whatever it looks like: "--user --debug" makes "--debug" the user
    // name.
    const std::string value = argv[++i];
    if (spec == nullptr) bindTexts.push_back(value);
    else fieldOf(o, *spec) = value;
  }
  // Required flags and the port range can only be judged once the whole line has been read.
  if (std::string error = checkAll(o); !error.empty()) return {std::nullopt, std::move(error)};
  std::string error;
  const auto password = readSecret(o.passwordFile, "QUENBY_PASSWORD", error);
  if (!password) return {std::nullopt, "--password-file: " + error};
  // An empty password stops the start, whereas an empty session id is accepted below.
  if (password->empty()) return {std::nullopt, "no password: put it in a file named by --password-file, or in QUENBY_PASSWORD"};
  o.start.password = *password;
  const auto session = readSecret(o.sessionFile, "QUENBY_SESSION", error);
  if (!session) return {std::nullopt, "--session-file: " + error};
  o.start.session = *session;
  // Parsing waits until the session id is known, so --bind may stand before --session-file on the
  // command line.
  for (const std::string& text : bindTexts) {
    auto binding = parseBinding(text, o.start.session);
    if (!binding) return {std::nullopt, "--bind wants " + std::string(kBindUsage) + ", not \"" + text + "\""};
    o.bindings.push_back(std::move(*binding));
  }
  if (o.tokenFile.empty()) o.tokenFile = defaultTokenFile();
  return {std::move(o), {}};
}

// Flags from the table appear here by themselves. --bind and the flags without a value are written
// out by hand, so a change to them in parseOptions needs one here too.
std::string usageText() {
  std::ostringstream text;
  text << "usage: quenby-engine --user NAME --start-port PORT --port-num COUNT [flags]\n"
          "Runs the local proxy engine without the window. The password and the session id are\n"
          "read from files or the environment, never from the command line.\n\n";
  for (const FlagSpec& spec : flagSpecs()) {
    text << "  " << spec.name << " " << spec.value << "\n      " << spec.help << "\n";
  }
  text << "  --bind " << kBindUsage
       << "\n      binds a line to a local port at start (SN \"static\": a static IP); may repeat\n"
          "  --no-stdin\n      ignore standard input (else it takes: restart USER SESSION, stop, quit)\n"
          "  --print-records\n      print each extraction binding's record\n"
          "  --help\n      this text\n"
          "  --version\n      print the version and exit\n\n"
          "Exit codes: 0 done, 1 failed, 2 bad flags or values, 3 the API port cannot listen,\n"
          "4 the service refused the account.\n"
          "The environment variables it reads (QUENBY_PASSWORD, QUENBY_SESSION, QUENBY_ENGINE_*, ...):\n"
          "man quenby-engine.\n";
  return text.str();
}

// The version macros must expand to string literals, since they are joined with their neighbours
// at compile time.
std::string versionText() { return "quenby-engine " QUENBY_VERSION_NAME "-" QUENBY_BUILD_NUMBER "\n"; }

// Reads the file or the variable anew on each call, so a password changed since the start is
// picked up. An unreadable file gives an empty text and its error is dropped.
std::string readPassword(const RunnerOptions& options) {
  std::string error;
  return readSecret(options.passwordFile, "QUENBY_PASSWORD", error).value_or(std::string());
}

// Only names the path and creates nothing. The user id keeps the users of a shared /tmp apart:
// user 1000 gets /tmp/quenby-engine-1000/token.
std::string defaultTokenFile() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') return std::string(runtime) + "/quenby-engine/token";
  return "/tmp/quenby-engine-" + std::to_string(getuid()) + "/token";
}

}  // namespace engine::runner
