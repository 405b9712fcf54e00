#pragma once
// What the home controller and the filter model use of the "Long-term Proxy" pages: their
// used list, the reloads of their lists and packages, the package choice and the binding of
// a static IP. Those pages implement it; until they are registered the controller treats the
// used list as empty and the static choices only change the filter model.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pages/home/model/LineModel.h"
#include "pages/home/model/StaticModels.h"
#include "pages/home/model/UsedListModel.h"

namespace app {

class StaticPagesHooks {
 public:
  using UsedList = std::vector<UsedListModel>;
  virtual ~StaticPagesHooks() = default;

  // The used list as shown.
  virtual UsedList usedList() const = 0;
  // The loads after a sign-in; onUsedListLoaded runs once the used list has arrived.
  virtual void initialize(std::function<void(const UsedList&)> onUsedListLoaded) = 0;
  virtual void getStaticUsedListRequest(std::function<void(const UsedList&)> successBlock) = 0;
  virtual void republishUsedList() = 0;
  // The static list for the chosen type and country.
  virtual void getStaticListRequest() = 0;
  // The packages per country of the static-IP type; successBlock runs with the reply.
  virtual void getStaticIpInfoRequest(int ispType, std::function<void(const StaticIpAreaInfoModel&)> successBlock) = 0;
  // The packages of the chosen country, also published as the static page's choices.
  virtual std::vector<StaticIpInfoListModel> getValidityModels() = 0;
  // The chosen package's balance into the filter model's longValidityBalance.
  virtual void setLongValidityBalance() = 0;
  // Makes the package the account's active one.
  virtual void userSetStaticRequest(std::int64_t packageId) = 0;
  // The static pages' navigation: 1 static list, 2 used list.
  virtual void leftNavigationClick(int item) = 0;
  // kind 1: a line of the static list; 2: a used static IP. Restores pass isAutoSetPort true.
  virtual void setPortSession(const std::string& port, int kind, const LineModel* line, const UsedListModel* used,
                              bool isAutoSetPort) = 0;
};

}  // namespace app
