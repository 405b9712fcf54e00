#pragma once
// The local API of one stand-in anti-detect browser: BitBrowser's POST routes with JSON
// bodies answering {"success", "data"}, or AdsPower's GET/POST routes answering {"code",
// "msg", "data"}. Profiles keep the proxy they were given; "open" starts a headless Chromium
// through it when one is configured.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ApiReply.h"
#include "HeadlessChromium.h"
#include "ReplyScript.h"
#include "SandboxRecord.h"
#include "StandInProfile.h"

namespace sandbox {

class BrowserRoutes {
 public:
  // chromium may be null: "open" then only marks the profile open.
  BrowserRoutes(ApiServer browser, std::vector<StandInProfile> profiles, std::string apiKey, HeadlessChromium* chromium);

  ApiReply handle(const SandboxRecord& request);
  // A scripted reply in this browser's own shape: a refusal unless its code is 0.
  ApiReply scripted(const ScriptedReply& script) const;

  std::vector<StandInProfile> profiles() const;

 private:
  ApiReply bitBrowser(const SandboxRecord& request);
  ApiReply adsPower(const SandboxRecord& request);
  ApiReply bitList(const SandboxRecord& request) const;
  ApiReply bitUpdate(const SandboxRecord& request);
  ApiReply bitOpen(const SandboxRecord& request);
  ApiReply bitClose(const SandboxRecord& request);
  ApiReply adsList(const SandboxRecord& request) const;
  ApiReply adsUpdate(const SandboxRecord& request);
  ApiReply adsStart(const SandboxRecord& request);
  ApiReply adsStop(const SandboxRecord& request);
  // Starts the browser of an open profile; error text when it could not.
  std::optional<std::string> open(const std::string& key, HeadlessChromium::Running& running);
  void close(const std::string& key);
  StandInProfile* find(const std::string& key);
  ApiReply refusal(const std::string& msg) const;

  ApiServer browser_;
  std::string apiKey_;
  HeadlessChromium* chromium_;
  mutable std::mutex mutex_;
  std::vector<StandInProfile> profiles_;
};

}  // namespace sandbox
