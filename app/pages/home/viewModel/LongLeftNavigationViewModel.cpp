/*
 * Switches between the two pages: a click that passes the check is stored, logged and then handed
 * to select, which writes both entries' look and both page flags from one boolean.
 */
#include "pages/home/viewModel/LongLeftNavigationViewModel.h"

namespace app {

void LongLeftNavigationViewModel::leftNavigationClick(int item) {
  // Items such as 0 or 3 must stop here, since select treats whatever is not 1 as the used list.
  if ((item != 1 && item != 2) || item == currentItem) return;
  currentItem = item;
  if (logOperate_) logOperate_(item == 1 ? "StaticProxylist" : "Usedlist");
  select(item);
}

void LongLeftNavigationViewModel::select(int item) {
  const bool proxyList = item == 1;
  proxyListBackground.set(proxyList ? kSelectedBackground : kUnselectedBackground);
  usedListBackground.set(proxyList ? kUnselectedBackground : kSelectedBackground);
  proxyListIconOpacity.set(proxyList ? 1.0 : 0.0);
  usedListIconOpacity.set(proxyList ? 0.0 : 1.0);
  proxyListDotColor.set(proxyList ? kSelectedDot : kUnselectedDot);
  usedListDotColor.set(proxyList ? kUnselectedDot : kSelectedDot);
  showProxyList.set(proxyList);
  showUsedList.set(!proxyList);
}

}  // namespace app
