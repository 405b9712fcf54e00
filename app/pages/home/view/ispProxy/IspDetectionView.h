#pragma once
// The detection dialog "IP test extraction records" (940 x 670): the mode radios, the target
// fields with Start and Stop, the tip strip, the live table of the run's rows, the counters,
// "Port Forward List" and "Get proxy again", and over them the first-use guide. It keeps
// nothing of its own but the highlighted row: the rows, the counters and the enabling flags
// are the home controller's, so closing the dialog never stops a run and a reopened dialog
// shows the run as it stands.
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class GuideTestRecordStartTip;
class IspDetectionTable;
class IspDetectionTargetFields;

class IspDetectionView : public QFrame {
 public:
  explicit IspDetectionView(const HomeViewContext& context, QWidget* parent = nullptr);

  QPushButton* accurateRadio() const { return accurate_; }
  QPushButton* rapidRadio() const { return rapid_; }
  QLabel* accurateLabel() const { return accurateLabel_; }
  QLabel* rapidLabel() const { return rapidLabel_; }
  IspDetectionTargetFields* targetFields() const { return fields_; }
  QPushButton* startButton() const { return start_; }
  QPushButton* stopButton() const { return stop_; }
  QWidget* tipStrip() const { return tip_; }
  QPushButton* tipClose() const { return tipClose_; }
  IspDetectionTable* table() const { return table_; }
  QWidget* emptyState() const { return empty_; }
  QLabel* extractCount() const { return extractCount_; }
  QLabel* availableCount() const { return available_; }
  QLabel* unavailableCount() const { return unavailable_; }
  QPushButton* portForwardListButton() const { return portForwardList_; }
  QPushButton* extractAgainButton() const { return again_; }
  // The first-use guide's layer over the dialog, shown while showTestStartGuide is on.
  GuideTestRecordStartTip* guideLayer() const { return guide_; }

 protected:
  // A tap that no control takes closes both pick lists.
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* informationBlock();
  QWidget* modeChoice();
  QWidget* targetLine();
  QWidget* tipStrip();
  QWidget* rowsArea();
  QWidget* bottomBar();
  QPushButton* modeRadio(int type);
  void showMode(int type);
  void showButtons();
  void showCounters();

  HomeViewContext context_;
  QPushButton* accurate_ = nullptr;
  QPushButton* rapid_ = nullptr;
  QLabel* accurateLabel_ = nullptr;
  QLabel* rapidLabel_ = nullptr;
  IspDetectionTargetFields* fields_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* stop_ = nullptr;
  QWidget* tip_ = nullptr;
  QPushButton* tipClose_ = nullptr;
  QStackedWidget* rows_ = nullptr;
  IspDetectionTable* table_ = nullptr;
  QWidget* empty_ = nullptr;
  QLabel* extractCount_ = nullptr;
  QLabel* available_ = nullptr;
  QLabel* unavailable_ = nullptr;
  QPushButton* portForwardList_ = nullptr;
  QPushButton* again_ = nullptr;
  GuideTestRecordStartTip* guide_ = nullptr;
};

}  // namespace app
