#pragma once
// A drop-down of the today-list filter panel: a closed box that shows the chosen value, or a
// pale hint while there is none, and its list, a raised child of the page under the box, with
// 40-point rows, at most 200 points high, and for the location lists a search box on top.
// Its open flag belongs to the panel, which keeps at most one list open.
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/Observable.h"
#include "pages/home/view/ispProxy/AnchoredDropDown.h"

namespace app {

class ApiDropDownList;

class ApiDropDownField : public QFrame {
 public:
  static constexpr int kHeight = 30;
  // As wide as it is made, or narrower down to this where its row lacks the room.
  static constexpr int kNarrowest = 100;

  ApiDropDownField(int width, Observable<std::optional<std::string>>& value, std::function<QString()> hint,
                   Observable<bool>& open, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {widest_, kHeight}; }
  QSize minimumSizeHint() const override { return {std::min(widest_, kNarrowest), kHeight}; }

  QLabel* text() const { return text_; }
  bool showsHint() const { return showsHint_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  // The shown text is cut to the width the field has now.
  void resizeEvent(QResizeEvent* event) override;

 private:
  void show(const std::optional<std::string>& value);

  const int widest_;
  Observable<std::optional<std::string>>& value_;
  Observable<bool>& open_;
  std::function<QString()> hint_;
  QLabel* text_;
  QLabel* arrow_;
  bool showsHint_ = true;
};

class ApiDropDownList : public AnchoredDropDown {
 public:
  static constexpr int kRowHeight = 40;
  static constexpr int kMaxHeight = 200;
  static constexpr int kSearchHeight = 34;
  using Choose = std::function<void(const std::string&)>;

  // options are narrowed by a search box with that hint when there is one (a hint is given);
  // choose gets the tapped text.
  ApiDropDownList(QWidget* page, QWidget* anchor, Observable<bool>& open, Observable<std::vector<std::string>>& options,
                  const QString& searchHint, Choose choose);

  QLineEdit* searchBox() const { return search_; }
  QListWidget* list() const { return list_; }
  QStringList shownTexts() const;

 protected:
  int boxHeight() const override;
  void aboutToShow() override { list_->scrollToTop(); }

 private:
  void fill();

  Observable<std::vector<std::string>>& options_;
  QLineEdit* search_ = nullptr;
  QListWidget* list_;
};

}  // namespace app
