#pragma once
// The whole content of the main window: the top bar, a divider and the panel of the selected
// mode, with the overlay layers above them in their order. A press that no control takes
// closes every pop-up of the exclusive family.
#include <QWidget>

#include <array>
#include <functional>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class HomeLayerSlot;
class HomeTopBar;

// The views of the window, one factory per mode panel and per overlay layer, so that the
// screens of later steps each replace one entry; standard() holds today's.
struct HomePageParts {
  using Build = std::function<QWidget*(const HomeViewContext& context, QWidget* parent)>;
  // Modes 1 "ISP Proxy", 2 "Long-term Proxy", 3 "Settings".
  Build ispProxy, longProxy, settings;
  Build portForwardList, staticDetails, personalCenter, update, importantNotice, directConnectionGuide,
      portForwardGuide, testRecordGuide;
  // The API extraction page; back returns to the home page.
  std::function<QWidget*(const HomeViewContext& context, std::function<void()> back, QWidget* parent)> apiPage;

  static HomePageParts standard();
};

class HomePage : public QWidget {
 public:
  // The layers, bottom to top.
  enum class Layer {
    portForwardList,
    staticDetails,
    personalCenter,
    update,
    importantNotice,
    directConnectionGuide,
    portForwardGuide,
    testRecordGuide,
  };
  static constexpr int kLayerCount = 8;
  static constexpr int kDividerHeight = 2;

  HomePage(const HomeViewContext& context, const HomePageParts& parts, QWidget* parent = nullptr);

  HomeTopBar* topBar() const { return topBar_; }
  // The panel of the selected mode.
  QWidget* modePanel() const { return modePanel_; }
  // The layer's content while it is shown, else null.
  QWidget* layer(Layer which) const;
  QWidget* mainlandTip() const { return mainlandTip_; }

 protected:
  // Back from another program (the web site where a balance moves, for one), the balance
  // cards ask the service again.
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool leftForAnotherWindow_ = false;
  void showMode(int homeType);
  void addLayers();
  void restackLayers();

  HomeViewContext context_;
  HomePageParts parts_;
  HomeTopBar* topBar_;
  QWidget* modeArea_;
  QWidget* modePanel_ = nullptr;
  QWidget* mainlandTip_ = nullptr;
  std::array<HomeLayerSlot*, kLayerCount> layers_{};
};

}  // namespace app
