#pragma once
// The last record of the detection: the rows of the last finished run (or re-test) that
// passed, with full IPs, its available count, and the current mode and target beside it,
// read-only. It leads on to the port-forward list and changes nothing else.
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>

#include "common/Observable.h"
#include "pages/home/view/HomeViewContext.h"

namespace app {

class IspDetectionTable;

class IspDetectionFinishView : public QFrame {
 public:
  explicit IspDetectionFinishView(const HomeViewContext& context, QWidget* parent = nullptr);

  QLabel* modeText() const { return mode_; }
  QLineEdit* protocolField() const { return protocol_; }
  QLineEdit* hostField() const { return host_; }
  IspDetectionTable* table() const { return table_; }
  QWidget* emptyState() const { return empty_; }
  QLabel* availableCount() const { return available_; }
  QPushButton* portForwardListButton() const { return portForwardList_; }

 protected:
  // A tap that no control takes closes the detection dialog's pick lists.
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QWidget* informationBlock();
  QWidget* rowsArea();
  QWidget* bottomBar();
  QLineEdit* readOnlyField(Observable<std::string>& text, const QString& hint, int width);

  HomeViewContext context_;
  QLabel* mode_ = nullptr;
  QLineEdit* protocol_ = nullptr;
  QLineEdit* host_ = nullptr;
  IspDetectionTable* table_ = nullptr;
  QWidget* empty_ = nullptr;
  QLabel* available_ = nullptr;
  QPushButton* portForwardList_ = nullptr;
};

}  // namespace app
