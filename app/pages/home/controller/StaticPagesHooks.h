#pragma once
// What the filter model uses of the "Long-term Proxy" pages: the reloads of their lists and
// packages and the package choice. The static view model implements it; the filter model's
// tests record it.
#include <cstdint>
#include <functional>
#include <vector>

#include "pages/home/model/StaticModels.h"
#include "pages/home/model/UsedListModel.h"

namespace app {

class StaticPagesHooks {
 public:
  using UsedList = std::vector<UsedListModel>;
  virtual ~StaticPagesHooks() = default;

  // The static list for the chosen type and country.
  virtual void getStaticListRequest() = 0;
  // The used list; successBlock runs with every used IP of the reply.
  virtual void getStaticUsedListRequest(std::function<void(const UsedList&)> successBlock) = 0;
  // The packages per country of the static-IP type; successBlock runs with the reply.
  virtual void getStaticIpInfoRequest(int ispType, std::function<void(const StaticIpAreaInfoModel&)> successBlock) = 0;
  // The packages of the chosen country, also published as the static page's choices.
  virtual std::vector<StaticIpInfoListModel> getValidityModels() = 0;
  // The chosen package's balance into the filter model's longValidityBalance.
  virtual void setLongValidityBalance() = 0;
  // Makes the package the account's active one.
  virtual void userSetStaticRequest(std::int64_t packageId) = 0;
};

}  // namespace app
