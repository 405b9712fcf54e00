#pragma once
// The "Random Proxy" tab: the filter bar over the shared filter model (a country chosen here
// filters the proxy list too), the live "/v1/ips" link with Copy, its annotated example with
// the seven highlight switches, and the three failure reasons.
#include <QPushButton>
#include <QWidget>

#include <array>

#include "common/Observable.h"
#include "pages/home/view/HomeViewContext.h"
#include "pages/home/view/api/ApiWidgets.h"

namespace app {

class ApiReasonsView;
class HomeRightSearchView;

class HomeRightApiView : public QWidget {
 public:
  static constexpr int kSwitches = 7;

  explicit HomeRightApiView(const HomeViewContext& context, QWidget* parent = nullptr);
  ~HomeRightApiView() override;

  HomeRightSearchView* searchView() const { return search_; }
  ApiLinkText* urlText() const { return url_; }
  QPushButton* copyButton() const { return copy_; }
  QPushButton* countryCodeLink() const { return countryCode_; }
  QPushButton* switchButton(int index) const { return switchButtons_[index]; }
  ApiLinkText* exampleText() const { return example_; }
  ApiReasonsView* reasons() const { return reasons_; }
  bool switchOn(int index) const { return switches_[index](); }

 private:
  QWidget* urlRow();
  QWidget* headerRow();
  QWidget* exampleBox();
  void showExample();
  void copyLink();

  HomeViewContext context_;
  std::array<Observable<bool>, kSwitches> switches_;
  HomeRightSearchView* search_ = nullptr;
  ApiLinkText* url_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* countryCode_ = nullptr;
  std::array<QPushButton*, kSwitches> switchButtons_{};
  ApiLinkText* example_ = nullptr;
  ApiReasonsView* reasons_ = nullptr;
};

}  // namespace app
