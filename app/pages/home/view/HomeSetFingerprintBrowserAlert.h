#pragma once
// The fingerprint-browser dialog: the detection switch, the profiles of both anti-detect
// browsers with a switch each that puts a profile into the port menus, the restart option and
// the browsers' tutorials. It keeps no state of its own: everything it shows and changes is
// the fingerprint-browser view model's.
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <string_view>

namespace app {

class DialogHost;
class FingerprintBrowserViewModel;
class FingerprintProfileTable;
class FingerprintProfileTableModel;
class HomePageController;

class HomeSetFingerprintBrowserAlert : public QFrame {
 public:
  static constexpr QSize kSize{796, 612};
  using Translate = std::function<QString(std::string_view key)>;

  HomeSetFingerprintBrowserAlert(HomePageController& home, DialogHost& host, Translate tr, QWidget* parent = nullptr);

  // Opens a new dialog over the main window; a click outside it closes it.
  static HomeSetFingerprintBrowserAlert* open(HomePageController& home, DialogHost& host, Translate tr);

  QPushButton* closeButton() const { return close_; }
  QPushButton* detectionSwitch() const { return detection_; }
  QPushButton* refreshLink() const { return refresh_; }
  QPushButton* restartBox() const { return restart_; }
  QLabel* restartText() const { return restartText_; }
  QPushButton* bitTutorial() const { return bitTutorial_; }
  QPushButton* adsTutorial() const { return adsTutorial_; }
  FingerprintProfileTable* table() const { return table_; }
  FingerprintProfileTableModel* tableModel() const { return model_; }

 private:
  QWidget* titleBar();
  QWidget* detectionRow();
  QWidget* restartRow();
  QWidget* footer();
  QWidget* browserCard(const QString& logo, const QString& name, QPushButton* tutorial);
  void redrawTable();

  HomePageController& home_;
  FingerprintBrowserViewModel& viewModel_;
  DialogHost& host_;
  Translate tr_;
  QPushButton* close_;
  QPushButton* detection_;
  QPushButton* refresh_;
  QPushButton* restart_;
  QLabel* restartText_;
  QPushButton* bitTutorial_;
  QPushButton* adsTutorial_;
  FingerprintProfileTableModel* model_;
  FingerprintProfileTable* table_;
};

}  // namespace app
