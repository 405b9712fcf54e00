#pragma once
// The toast layer of the tests: every call recorded as one event.
#include <QString>

#include <algorithm>
#include <string>
#include <vector>

#include "common/Toaster.h"

namespace app::testing {

struct RecordingToaster : Toaster {
  std::vector<std::string> events;  // "loading", "dismiss", "error:T", "success:T", "info:T", "plain:T"
  std::vector<int> durations;       // of each toast, in milliseconds
  void showLoading(const QString&) override { events.push_back("loading"); }
  void dismissLoading() override { events.push_back("dismiss"); }
  void showToast(ToastKind kind, const QString& text, int milliseconds = kToastMilliseconds) override {
    events.push_back(toastKindName(kind) + (":" + text.toStdString()));
    durations.push_back(milliseconds);
  }
  bool has(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
  // The toasts alone, without the busy indicator's events.
  std::vector<std::string> toasts() const {
    std::vector<std::string> shown;
    for (const auto& event : events) {
      if (event != "loading" && event != "dismiss") shown.push_back(event);
    }
    return shown;
  }
};

}  // namespace app::testing
