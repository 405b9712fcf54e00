#pragma once
// The state of an open message centre: the selected tab ("News" shows the service's notices,
// "Your Messages" the account's messages), the selected position in that tab's list and
// whether its detail page is shown. The messages themselves are the home controller's
// noticeListModel, whose read marks this changes in place and republishes. A message is
// marked read when the user opens it, never merely because the centre was opened.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/Observable.h"
#include "pages/home/model/NoticeModels.h"

namespace app {

class HomePageController;

class HomeMessageCenterViewModel {
 public:
  static constexpr int kNewsTab = 0;
  static constexpr int kMessagesTab = 1;

  // The list a tab shows; an absent list is empty.
  static std::vector<NoticeModel> listOf(const NoticeListModel& lists, int tab);

  explicit HomeMessageCenterViewModel(HomePageController& home);
  ~HomeMessageCenterViewModel();
  HomeMessageCenterViewModel(const HomeMessageCenterViewModel&) = delete;
  HomeMessageCenterViewModel& operator=(const HomeMessageCenterViewModel&) = delete;

  std::vector<NoticeModel> shownList() const;
  // None when the selected position lies outside the shown list (a reload shortened it).
  std::optional<NoticeModel> selectedMessage() const;

  // Returns to the list; the selected position stays.
  void selectTab(int tab);
  // The detail page of that message; an unread one gets one read request and loses its dot.
  void openMessage(std::size_t position);
  void backToList();
  // Deletes at the service, then reloads both lists whatever the deletion came to.
  void deleteMessage(std::int64_t id);
  // One read request per unread message of the shown tab; their dots go at once.
  void readAll();
  // Opens the message with that id, in whichever tab lists it, once the next load of the
  // lists arrives (the notice card's "view"); nothing opens when it is not listed then.
  void openWhenListed(std::int64_t id);

  Observable<int> selectedTab{kNewsTab};
  Observable<std::size_t> selectedPosition{0};
  Observable<bool> isShowDetail{false};

 private:
  // Marks the messages of the shown tab read here and sends one read request for each that
  // was unread.
  void markRead(const std::vector<std::size_t>& positions);
  void openPending(const NoticeListModel& lists);

  HomePageController& home_;
  std::optional<std::int64_t> pendingId_;
  std::size_t listWatch_;
};

}  // namespace app
