/*
 * Turns a click on a navigation entry into a new selection, one usage event and one visible panel.
 * eventOf decides which entries can be selected, and the click handler then updates three looks
 * and three panel flags together.
 */
#include "pages/home/viewModel/LeftNavigationViewModel.h"

namespace app {
namespace {

const char* eventOf(int entry) {
  switch (entry) {
    case 1: return "Proxylist";
    case 2: return "Todaylist";
    case 4: return "Favorite proxylist";
    default: return nullptr;
  }
}

}  // namespace

void LeftNavigationViewModel::EntryLook::select(bool selected) {
  background.set(selected ? kSelectedBackground : kBackground);
  markerOpacity.set(selected ? 1.0 : 0.0);
  dotColor.set(selected ? kSelectedDot : kDot);
}

void LeftNavigationViewModel::leftNavigationClick(int entry) {
  if (entry == 5) {
    if (openApiPage_) openApiPage_();
    return;
  }
  const char* event = eventOf(entry);
  // Entry 3 has no event, so it stops here just like a repeat click.
  if (!event || entry == selectedEntry) return;
  selectedEntry = entry;
  if (logEvent_) logEvent_(event);
  proxyListLook.select(entry == 1);
  todayListLook.select(entry == 2);
  favoriteLook.select(entry == 4);
  showProxyListPanel.set(entry == 1);
  showTodayListPanel.set(entry == 2);
  showFavoritePanel.set(entry == 4);
}

}  // namespace app
