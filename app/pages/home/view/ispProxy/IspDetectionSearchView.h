#pragma once
// The pick lists of the detection target fields. IspDetectionSearchView lists hosts, one
// HomeSearchUrlCell per entry (headers marked), in a white box with a thin border that is as
// tall as its rows and scrolls beyond kMaxHeight.
// IspDetectionHttpSelectView lists the protocols as the filters' drop-downs do. Both lie below
// their field while their open flag is on.
#include <QScrollArea>

#include <functional>
#include <vector>

#include "common/Observable.h"
#include "pages/home/model/DetectionModels.h"
#include "pages/home/view/ispProxy/AnchoredDropDown.h"
#include "pages/home/view/ispProxy/HomeSearchUrlCell.h"
#include "pages/home/view/ispProxy/HomeSearchView.h"

namespace app {

class IspDetectionSearchView : public AnchoredDropDown {
 public:
  static constexpr int kMaxHeight = 302;
  using Index = std::function<void(std::size_t index)>;

  // onSelect gets the index in rows of a picked host, onDelete that of a deleted one.
  IspDetectionSearchView(QWidget* page, QWidget* anchor, Observable<bool>& open, Index onSelect, Index onDelete);

  void setRows(const std::vector<DetectURLModel>& rows);
  // The rows shown now, in order.
  const std::vector<HomeSearchUrlCell*>& cells() const { return cells_; }

 protected:
  int boxHeight() const override;

 private:
  QScrollArea* scroll_;
  Index onSelect_;
  Index onDelete_;
  std::vector<HomeSearchUrlCell*> cells_;
};

class IspDetectionHttpSelectView : public HomeSearchView {
 public:
  IspDetectionHttpSelectView(QWidget* page, QWidget* anchor, Observable<bool>& open, const std::vector<std::string>& texts,
                             const std::function<QString(std::string_view)>& tr, Select onSelect);
};

}  // namespace app
