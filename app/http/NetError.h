#pragma once
// A transport failure of a service call: the client-side code and its message. The messages
// are passed on untranslated; they are also keys of the translation table.
#include <string>

namespace app {

struct NetError {
  int code = 0;
  std::string message;

  static constexpr int kBadResponse = 1000;
  static constexpr int kTimedOut = 1004;
  static constexpr int kCancelled = 1005;
  static constexpr int kUnknown = 9999;

  static NetError badResponse() { return {kBadResponse, "Network exception, please check your network!"}; }
  static NetError timedOut() { return {kTimedOut, "Connection timed out!"}; }
  static NetError cancelled() { return {kCancelled, "cancel the request"}; }
  static NetError unknown() { return {kUnknown, "Unknown exception"}; }
  // A reply body that is not the service's JSON envelope.
  static NetError dataParsing() { return {kBadResponse, "Data parsing error!"}; }
};

}  // namespace app
