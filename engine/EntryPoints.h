#pragma once
// The engine's C entry points for the native host. Texts come as a pointer to UTF-8 bytes and
// their count (no NUL needed); the engine copies what it keeps.
#include <cstddef>

#ifdef __cplusplus
extern "C" {
#endif

// Result codes of StartProxy.
enum QuenbyStartResult {
  QUENBY_START_ENDED = 0,          // the engine served and was shut down
  QUENBY_START_PARAMS_ERROR = 1,   // empty user or password, or a port value that is not a non-zero integer
  QUENBY_START_ALREADY_STARTED = 2,
  QUENBY_START_API_PORT_UNUSABLE = 3,
};

// flavour code, user, password, apiPort, startPort, portNum, session, server, resDomain,
// loginDomain, debug. Does not return while the engine serves; a refused start returns at
// once with its code (the process goes on).
int StartProxy(const char* flavour, size_t flavourLen, const char* user, size_t userLen, const char* password,
               size_t passwordLen, const char* apiPort, size_t apiPortLen, const char* startPort, size_t startPortLen,
               const char* portNum, size_t portNumLen, const char* session, size_t sessionLen, const char* server,
               size_t serverLen, const char* resDomain, size_t resDomainLen, const char* loginDomain,
               size_t loginDomainLen, const char* debug, size_t debugLen);
void Restart(const char* user, size_t userLen, const char* password, size_t passwordLen, const char* session,
             size_t sessionLen);
void Stop(void);

// Results of ChangePortRange below 0; 0 and above count the ports of the range that cannot
// listen (above 0 the range was refused and nothing changed).
enum QuenbyPortRangeResult {
  QUENBY_RANGE_PARAMS_ERROR = -1,  // startPort or portNum is not a positive integer, or startPort is above 65535
  QUENBY_RANGE_NOT_RUNNING = -2,   // nothing changed: the engine has not started
};

// startPort, portNum. Moves the proxy listeners to the new range: ports outside it stop
// listening and lose their bindings, bindings inside it stay, every port of it listens. A
// range with a port that cannot listen is refused whole.
int ChangePortRange(const char* startPort, size_t startPortLen, const char* portNum, size_t portNumLen);
// A newly allocated NUL-terminated JSON text of the extraction records; blocks until there
// are some. The caller releases it with free(). NULL only once the engine is shutting down.
char* ApiRecord2(void);

#ifdef __cplusplus
}
#endif

namespace engine {
class Engine;
// The process-wide engine behind the C entry points.
Engine& processEngine();
}  // namespace engine
