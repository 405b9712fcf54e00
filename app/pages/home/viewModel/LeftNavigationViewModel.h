#pragma once
// Which panel of the ISP page is shown, and the look of the page's navigation entries. Entry
// 5 (API) opens a page of its own and is never shown as selected.
#include <functional>
#include <string>

#include "common/Observable.h"

namespace app {

class LeftNavigationViewModel {
 public:
  static constexpr const char* kSelectedBackground = "#F5F7FA";
  static constexpr const char* kBackground = "#FFFFFF";
  static constexpr const char* kSelectedDot = "#0D86FF";
  static constexpr const char* kDot = "#DAE6FF";

  // The background, selection marker and dot of one entry.
  struct EntryLook {
    explicit EntryLook(bool selected)
        : background(selected ? kSelectedBackground : kBackground),
          markerOpacity(selected ? 1.0 : 0.0),
          dotColor(selected ? kSelectedDot : kDot) {}
    void select(bool selected);

    Observable<std::string> background;
    Observable<double> markerOpacity;
    Observable<std::string> dotColor;
  };

  // logEvent sends a usage event; openApiPage shows the API extraction page.
  LeftNavigationViewModel(std::function<void(const std::string&)> logEvent, std::function<void()> openApiPage)
      : logEvent_(std::move(logEvent)), openApiPage_(std::move(openApiPage)) {}

  // 1 proxy list, 2 today list, 4 favourites: selects the entry unless it is selected already
  // (then nothing is logged or redrawn); 5 opens the API page and changes no selection.
  void leftNavigationClick(int entry);

  int selectedEntry = 1;
  EntryLook proxyListLook{true};
  EntryLook todayListLook{false};
  EntryLook favoriteLook{false};
  EntryLook apiLook{false};
  Observable<bool> showProxyListPanel{true};
  Observable<bool> showTodayListPanel{false};
  Observable<bool> showFavoritePanel{false};
  // Nothing sets it: the in-page API panel stays hidden.
  Observable<bool> showApiPanel{false};
  // The activity pop-up was closed in this run; the page then shows its small entry.
  Observable<bool> popupClosed{false};

 private:
  std::function<void(const std::string&)> logEvent_;
  std::function<void()> openApiPage_;
};

}  // namespace app
