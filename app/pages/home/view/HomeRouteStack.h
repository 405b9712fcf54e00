#pragma once
// The window's two routes: the home page, and the API extraction page pushed over it, which
// fades in. While the API page is shown the window buttons are hidden; going back shows them
// again.
#include <QPointer>
#include <QStackedWidget>

#include "pages/home/controller/HomeAlerts.h"
#include "pages/home/view/HomePage.h"

namespace app {

class HomeRouteStack : public QStackedWidget {
  // Found by type (findChild, findChildren), which without its own meta-object would match
  // any widget.
  Q_OBJECT

 public:
  static constexpr int kPageFadeMs = 300;

  HomeRouteStack(const HomeViewContext& context, HomePageParts parts, QWidget* parent = nullptr);

  HomePage* homePage() const { return home_; }
  // The API page while it is shown, else null.
  QWidget* apiPage() const { return api_; }
  void pushApiPage();
  void popApiPage();
  // Builds the home page again, in the current language.
  void rebuild();

 private:
  void fadeIn(QWidget* page);

  HomeViewContext context_;
  HomePageParts parts_;
  HomePage* home_ = nullptr;
  QPointer<QWidget> api_;
};

// The route for the home controller; it outlives the window safely.
class HomeApiPageRoute : public ApiPageRoute {
 public:
  explicit HomeApiPageRoute(HomeRouteStack* routes) : routes_(routes) {}
  void pushApiPage() override {
    if (routes_) routes_->pushApiPage();
  }

 private:
  QPointer<HomeRouteStack> routes_;
};

}  // namespace app
