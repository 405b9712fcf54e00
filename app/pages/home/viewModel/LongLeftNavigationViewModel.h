#pragma once
// Which of the "Long-term Proxy" mode's two pages is shown (1 the static IP list, 2 the used
// list) and the look of the two entries of the mode's left column.
#include <functional>
#include <string>

#include "common/Observable.h"

namespace app {

class LongLeftNavigationViewModel {
 public:
  // The usage-event log: a page switch sends "StaticProxylist" or "Usedlist".
  using LogOperate = std::function<void(const std::string& operate)>;

  static constexpr const char* kSelectedBackground = "#F8FAFC";
  static constexpr const char* kUnselectedBackground = "#FFFFFF";
  static constexpr const char* kSelectedDot = "#0D86FF";
  static constexpr const char* kUnselectedDot = "#DAE6FF";

  explicit LongLeftNavigationViewModel(LogOperate logOperate) : logOperate_(std::move(logOperate)) {}

  // Selects entry 1 or 2; the entry already shown, or another item, changes and logs nothing.
  void leftNavigationClick(int item);

  int currentItem = 1;
  Observable<std::string> proxyListBackground{std::string(kSelectedBackground)};
  Observable<std::string> usedListBackground{std::string(kUnselectedBackground)};
  Observable<double> proxyListIconOpacity{1.0};
  Observable<double> usedListIconOpacity{0.0};
  Observable<std::string> proxyListDotColor{std::string(kSelectedDot)};
  Observable<std::string> usedListDotColor{std::string(kUnselectedDot)};
  Observable<bool> showProxyList{true};
  Observable<bool> showUsedList{false};

 private:
  void select(int item);

  LogOperate logOperate_;
};

}  // namespace app
