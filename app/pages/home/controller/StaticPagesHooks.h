#pragma once
// What the home controller uses of the "Long-term Proxy" pages: their used list, its reload
// and the binding of a static IP. Those pages implement it; until they are registered the
// controller treats the used list as empty.
#include <functional>
#include <string>
#include <vector>

#include "pages/home/model/LineModel.h"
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
  // kind 1: a line of the static list; 2: a used static IP. Restores pass isAutoSetPort true.
  virtual void setPortSession(const std::string& port, int kind, const LineModel* line, const UsedListModel* used,
                              bool isAutoSetPort) = 0;
};

}  // namespace app
