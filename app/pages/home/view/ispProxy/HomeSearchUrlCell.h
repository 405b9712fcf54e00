#pragma once
// One row of a detection-host list: the host (or a header's text) as it is, on one line cut
// with an ellipsis, and a delete mark at the right end for a host the user saved. A header
// row neither highlights nor takes taps; a host row is tinted and blue while the pointer is
// over it, and a tap on it (not on its delete mark) picks it.
#include <QPushButton>
#include <QWidget>

#include <functional>

#include "pages/home/model/DetectionModels.h"

namespace app {

class HomeSearchUrlCell : public QWidget {
 public:
  static constexpr int kHeight = 30;
  static constexpr const char* kHeaderText = "#9BAFCC";
  static constexpr const char* kHoverText = "#0D86FF";
  static constexpr const char* kText = "#43556B";
  static constexpr const char* kHoverBackground = "#F5F7FB";

  HomeSearchUrlCell(DetectURLModel entry, bool isHeader, std::function<void()> onPick, std::function<void()> onDelete,
                    QWidget* parent = nullptr);

  const DetectURLModel& entry() const { return entry_; }
  bool isHeader() const { return isHeader_; }
  bool isHovered() const { return hovered_; }
  // Null unless the entry may be deleted.
  QPushButton* deleteButton() const { return delete_; }
  // The colour the text is drawn in now.
  QColor textColor() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  DetectURLModel entry_;
  bool isHeader_;
  std::function<void()> onPick_;
  QPushButton* delete_ = nullptr;
  bool hovered_ = false;
};

}  // namespace app
