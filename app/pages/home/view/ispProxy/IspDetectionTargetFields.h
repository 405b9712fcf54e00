#pragma once
// The detection target as the detection dialog and the Detection Settings pane edit it: the
// read-only protocol field (120 wide) and the host field (352 wide), each with its arrow, and
// their two pick lists, which lie over the screen below their fields. Everything they show lives
// in the home controller; the open flags are the screen's own pair of the filter model.
#include <QWidget>

#include <functional>
#include <vector>

#include "common/Observable.h"
#include "pages/home/model/DetectionModels.h"
#include "pages/home/view/HomeViewContext.h"

namespace app {

class IspDetectionHttpSelectView;
class IspDetectionSearchView;
class SearchDropDownField;

class IspDetectionTargetFields : public QWidget {
 public:
  struct Lists {
    Observable<bool>& hostOpen;
    Observable<bool>& protocolOpen;
    // The dialog's host list starts with the "Search history" header; the pane's does not.
    bool historyHeader;
    // A tap into the host field while its list is closed.
    std::function<void()> openHost;
  };

  IspDetectionTargetFields(const HomeViewContext& context, Lists lists, QWidget* parent = nullptr);
  // Makes the pick lists, over page, which must hold the fields by now.
  void showListsOver(QWidget* page);

  SearchDropDownField* protocolField() const { return protocol_; }
  SearchDropDownField* hostField() const { return host_; }
  IspDetectionHttpSelectView* protocolList() const { return protocolList_; }
  IspDetectionSearchView* hostList() const { return hostList_; }
  // Both lists closed (a tap on the screen's free area).
  void closeLists();

 private:
  void pickHost(std::size_t row);
  void deleteHost(std::size_t row);
  std::vector<DetectURLModel> hostRows() const;

  HomeViewContext context_;
  Lists lists_;
  SearchDropDownField* protocol_;
  SearchDropDownField* host_;
  IspDetectionHttpSelectView* protocolList_ = nullptr;
  IspDetectionSearchView* hostList_ = nullptr;
};

}  // namespace app
