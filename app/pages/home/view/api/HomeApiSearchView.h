#pragma once
// The filter panel at the top of every today-list link view: drop-downs for country, state,
// city, ISP, output format and starting port, the IP num field and Clear, each shown only for
// a value the view gives it (the format always). Choices go through HomeApiSearchViewModel
// into the view's values, which its link reads.
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <array>
#include <vector>

#include "common/Observable.h"
#include "pages/home/view/HomeViewContext.h"
#include "pages/home/view/api/ApiDropDown.h"
#include "pages/home/view/api/HomeApiSearchViewModel.h"

namespace app {

class HomeApiSearchView : public QWidget {
  // Found by type (findChild, findChildren), which without its own meta-object would match
  // any widget.
  Q_OBJECT

 public:
  enum DropDown { country, state, city, isp, format, startPort };
  static constexpr int kDropDowns = 6;
  static constexpr std::array<int, kDropDowns> kWidths{166, 194, 204, 184, 166, 150};
  static constexpr int kIpCountWidth = 194;

  // The lists are raised children of page, drawn over everything below the panel.
  HomeApiSearchView(const HomeViewContext& context, TodayListApiFilterValues& values, QWidget* page,
                    QWidget* parent = nullptr);
  // The lists and fields watch the panel's flags: they go first.
  ~HomeApiSearchView() override;

  // Null for a value the view does not give.
  ApiDropDownField* field(DropDown which) const { return fields_[which]; }
  ApiDropDownList* list(DropDown which) const { return lists_[which]; }
  QLineEdit* ipCountEdit() const { return ipCount_; }
  QPushButton* ipCountClear() const { return ipCountClear_; }
  QPushButton* clearLink() const { return clear_; }

 private:
  QWidget* group(const QString& label, QWidget* control);
  void addDropDown(DropDown which, const char* labelKey, Observable<std::optional<std::string>>& value,
                   Observable<std::vector<std::string>>& options, std::function<void(const std::string&)> choose,
                   std::vector<QWidget*>& groups);
  QWidget* ipCountField();
  void openOnly(DropDown which, bool open);
  void closeLists();
  void clear();

  HomeViewContext context_;
  TodayListApiFilterValues& values_;
  HomeApiSearchViewModel model_;
  QWidget* page_;
  std::array<Observable<bool>, kDropDowns> open_;
  std::array<ApiDropDownField*, kDropDowns> fields_{};
  // Children of the page, which may delete them first.
  std::array<QPointer<ApiDropDownList>, kDropDowns> lists_{};
  QLineEdit* ipCount_ = nullptr;
  QPushButton* ipCountClear_ = nullptr;
  QPushButton* clear_ = nullptr;
};

}  // namespace app
