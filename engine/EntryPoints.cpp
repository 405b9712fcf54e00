/*
 * Exposes one process-wide engine to a native host through C functions. Each call turns
 * pointer-and-length texts into strings, passes them to the engine and translates the outcome into
 * an integer code or a malloc'd text. StartProxy occupies its thread for as long as the engine
 * serves, so the other calls have to come from other threads meanwhile.
 */
#include "EntryPoints.h"

#include <openssl/crypto.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Engine.h"
#include "newProxy/PrintInfo.h"

namespace engine {

Engine& processEngine() {
  // Constructed by whichever entry point is called first, which is also when its settings are read
  // from the environment. The language makes concurrent first calls wait for that construction.
  static Engine instance;
  return instance;
}

}  // namespace engine

namespace {

std::string text(const char* bytes, size_t count) {
  // A null pointer becomes an empty text whatever its count, since building a string from null
  // with a non-zero count is undefined. A null user therefore ends as a parameter error.
  return bytes == nullptr ? std::string() : std::string(bytes, count);
}

int startResult(engine::EngineErrorCode code) {
  switch (code) {
    case engine::EngineErrorCode::ParamsError: return QUENBY_START_PARAMS_ERROR;
    case engine::EngineErrorCode::AlreadyStarted: return QUENBY_START_ALREADY_STARTED;
    case engine::EngineErrorCode::ApiPortUnusable: return QUENBY_START_API_PORT_UNUSABLE;
  }
  // Reached only by a value outside the enumerators; the switch has no default, so compilers can
  // warn when a new one is not handled.
  return QUENBY_START_PARAMS_ERROR;
}

int runUntilShutdown(const engine::StartParams& params) {
  engine::Engine& instance = engine::processEngine();
  if (const auto error = instance.start(params)) return startResult(error->code);
  // If another thread shuts the engine down before this line, the wait returns at once.
  instance.waitUntilShutdown();
  return QUENBY_START_ENDED;
}

}  // namespace

extern "C" int StartProxy(const char* flavour, size_t flavourLen, const char* user, size_t userLen,
                          const char* password, size_t passwordLen, const char* apiPort, size_t apiPortLen,
                          const char* startPort, size_t startPortLen, const char* portNum, size_t portNumLen,
                          const char* session, size_t sessionLen, const char* server, size_t serverLen,
                          const char* resDomain, size_t resDomainLen, const char* loginDomain, size_t loginDomainLen,
                          const char* debug, size_t debugLen) {
  const engine::StartParams params{text(flavour, flavourLen),     text(user, userLen),
                                   text(password, passwordLen),   text(apiPort, apiPortLen),
                                   text(startPort, startPortLen), text(portNum, portNumLen),
                                   text(session, sessionLen),     text(server, serverLen),
                                   text(resDomain, resDomainLen), text(loginDomain, loginDomainLen),
                                   text(debug, debugLen)};
  // Kept in a variable because the per-thread clean-up has to follow the run, whether it was
  // refused or served to its end.
  const int result = runUntilShutdown(params);
  // The caller's thread (a host's pool thread) ends when its pool lets it go, which can be as
  // late as the process's exit, and OpenSSL frees what it keeps per thread (the random
  // generator of the API token) only at the thread's end: it goes when the run ends instead.
  OPENSSL_thread_stop();
  return result;
}

extern "C" void Restart(const char* user, size_t userLen, const char* password, size_t passwordLen,
                        const char* session, size_t sessionLen) {
  engine::processEngine().restart(text(user, userLen), text(password, passwordLen), text(session, sessionLen));
}

extern "C" void Stop(void) { engine::processEngine().stop(); }

extern "C" int ChangePortRange(const char* startPort, size_t startPortLen, const char* portNum, size_t portNumLen) {
  const int first = engine::parseStartInteger(text(startPort, startPortLen));
  const int count = engine::parseStartInteger(text(portNum, portNumLen));
  // The engine answers a bad range and a stopped engine with the same unapplied, empty change.
  // Checking the range here first leaves "not running" as the one meaning of that answer below.
  if (first < 1 || first > 65535 || count < 1) return QUENBY_RANGE_PARAMS_ERROR;
  engine::Engine& instance = engine::processEngine();
  const engine::PortRangeChange change = instance.changePortRange(first, count);
  if (!change.applied && change.unusable.empty()) return QUENBY_RANGE_NOT_RUNNING;
  // 0 means the range was applied; 3 means it was refused because three of its ports cannot
  // listen.
  return static_cast<int>(change.unusable.size());
}

extern "C" char* ApiRecord2(void) {
  engine::Engine& instance = engine::processEngine();
  engine::PrintInfo(instance.state(), {"---ApiRecord2 "});
  const std::optional<std::string> records = instance.apiRecord();
  if (!records) return nullptr;
  // Allocated with malloc because the host releases it with free(). The extra byte holds the
  // terminating NUL, which the copy below takes from c_str().
  char* copy = static_cast<char*>(std::malloc(records->size() + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, records->c_str(), records->size() + 1);
  return copy;
}
