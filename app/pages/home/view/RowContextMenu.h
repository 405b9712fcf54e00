#pragma once
// The right-click menu of a row, drawn from the items that MenuViewModel gives for it: 200 by
// 32-point text items between 6-point spacers, "Forward Port To Proxy" cascading into the port
// submenu, and "Direct connection" with its "new" badge and help icon. The port submenu is a
// scrolling list of 32-point entries (at most 240 points high), 160 points wide or as wide as
// the longest label of the language shown needs; while the fingerprint menu is on, each entry
// opens a submenu of browser profiles instead of binding at once, their remarks cut with an
// ellipsis to the row. Any list page attaches it to its right-click hook; at most one row menu
// is open at a time, and a right click on the row whose menu is open closes it.
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QScrollArea>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pages/home/view/DirectConnectionGuideView.h"
#include "pages/home/viewModel/MenuViewModel.h"

namespace app {

class HomePageController;

class RowContextMenu : public QMenu {
 public:
  using Translate = std::function<QString(std::string_view key)>;
  // The row a menu belongs to: a name no other row of the window has, and where the row
  // stands on the screen.
  struct Anchor {
    std::string row;
    QRect onScreen;
  };

  RowContextMenu(HomePageController& home, Translate tr, std::vector<MenuItem> items, QWidget* parent);
  ~RowContextMenu() override;

  // Closes the row menu open before, refreshes the fingerprint menu state without waiting,
  // and opens at `at` (global); the menu deletes itself once closed.
  static RowContextMenu* open(HomePageController& home, Translate tr, std::vector<MenuItem> items, QPoint at,
                              QWidget* parent);
  // A right click on a row: the row's menu closes when it is the one open; otherwise the
  // menu of items() opens as with open. Null when it closed.
  static RowContextMenu* toggle(HomePageController& home, Translate tr, Anchor anchor,
                                const std::function<std::vector<MenuItem>()>& items, QPoint at, QWidget* parent);
  // The row menu open now, else null.
  static RowContextMenu* current();

  QAction* itemAction(std::string_view key) const;
  QMenu* portMenu() const { return portMenu_; }
  QScrollArea* portList() const { return portList_; }
  // The entry of that port, else null.
  QPushButton* portEntry(const std::string& port) const;
  // The open profile submenu of a port entry, else null.
  QMenu* profileMenu() const { return profileMenu_; }
  QWidget* helpIcon() const { return helpIcon_; }
  DirectConnectionGuideView* guide() const { return guide_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void addSpacer(int height);
  void addButton(const MenuItem& item);
  void addDirectConnection(const MenuItem& item);
  void addPorts(const MenuItem& item);
  QWidget* portEntries(const MenuItem& item);
  void redrawEntries();
  void openProfiles(QPushButton* entry, const PortForwardModel& port);
  QWidget* profileRows();
  void showGuide(bool shown, QPoint pointer);
  // Closes this menu and its submenus, then runs what was chosen.
  void closeThen(std::function<void()> action);

  HomePageController& home_;
  Translate tr_;
  Anchor anchor_;
  QMenu* portMenu_ = nullptr;
  QScrollArea* portList_ = nullptr;
  struct Entry {
    QPushButton* button;
    PortForwardModel port;
    QString label;
  };
  std::vector<Entry> entries_;
  QPointer<QMenu> profileMenu_;
  QWidget* helpIcon_ = nullptr;
  QPointer<DirectConnectionGuideView> guide_;
  std::size_t fingerprintWatch_ = 0, profilesWatch_ = 0, guideWatch_ = 0;
  std::function<void(const PortForwardModel&)> openProfilesOf_;
  std::function<void(const PortForwardModel&)> choosePort_;
};

}  // namespace app
