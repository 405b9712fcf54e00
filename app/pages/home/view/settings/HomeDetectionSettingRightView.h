#pragma once
// The "Detection Settings" pane: the detection mode (rapid or accurate, each with its note)
// and the detection target (protocol and host with their pick lists). Every value is the home
// controller's, the same state the detection dialog edits; the pane keeps nothing.
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class IspDetectionTargetFields;

class HomeDetectionSettingRightView : public QWidget {
  // Found by type (findChild, findChildren), which without its own meta-object would match
  // any widget.
  Q_OBJECT

 public:
  explicit HomeDetectionSettingRightView(const HomeViewContext& context, QWidget* parent = nullptr);

  // 0 "Rapid Detection", 1 "Accurate Detection".
  QPushButton* modeRadio(int type) const { return radios_[type]; }
  QLabel* modeLabel(int type) const { return labels_[type]; }
  IspDetectionTargetFields* targetFields() const { return fields_; }

 protected:
  // A tap outside the controls closes both lists.
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QWidget* modeOption(int type, const QString& title, const QString& note);
  void showMode(int type);

  HomeViewContext context_;
  QPushButton* radios_[2]{};
  QLabel* labels_[2]{};
  IspDetectionTargetFields* fields_ = nullptr;
};

}  // namespace app
