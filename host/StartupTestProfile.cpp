/*
 * Prepares a start-up that talks only to the sandbox's servers, and tells when its requests have
 * arrived. The constructor writes the server addresses into the sandbox's preferences, flushes
 * them, and then points the options at files in the same temporary home. The start-up has to run
 * after that, since it reads the addresses from the file.
 */
#include "StartupTestProfile.h"

namespace host::testing {

StartupTestProfile::StartupTestProfile(const std::string& exitAddress) : sandbox(false, exitAddress) {
  auto& preferences = sandbox.stores_->preferences();
  // Both keys get the same address, so either one leads to the sandbox.
  for (const char* key : {"service/resource_host", "service/resource_host2"}) {
    preferences.setText(key, sandbox.base(sandbox::ApiServer::resource));
  }
  for (const char* key : {"service/pc_host", "service/pc_host2"}) {
    preferences.setText(key, sandbox.base(sandbox::ApiServer::pc));
  }
  // The start-up under test opens the same file with a store of its own.
  preferences.flush();
  options.stores = {sandbox.home_.storeDirectory() + "/preferences.ini", sandbox.home_.path() + "/file_store.json"};
  options.autostartDir = sandbox.home_.path() + "/autostart";
  options.supportEmail = QStringLiteral("help@quenby.test");
  options.secrets.tryKeychain = false;
  // The machine identity the fixture's own stores were opened with.
  options.secrets.machineIdPaths = {sandbox.home_.path().toStdString() + "/machine-id"};
}

const std::vector<std::string>& StartupTestProfile::startupPaths() {
  static const std::vector<std::string> paths = {"/v1/config", "/v2/support_la", "/v1/popup", "/v1/checkip",
                                                 "/v1/banner", "/api/v2/get_line_list", "/log/install"};
  return paths;
}

bool StartupTestProfile::startupRequestsArrived() const {
  // One recorded request for each path is enough; order and repeats do not matter.
  for (const auto& path : startupPaths()) {
    if (sandbox.recordsOf(path).empty()) return false;
  }
  return true;
}

}  // namespace host::testing
