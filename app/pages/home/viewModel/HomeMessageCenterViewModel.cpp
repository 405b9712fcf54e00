/*
 * Keeps the message centre's selection and read marks in step with the lists the home controller
 * publishes. Every read takes a copy of those lists, and markRead is the one place here that
 * changes them, by altering a copy and publishing it. An id given to openWhenListed waits until a
 * publication reaches openPending through the watch set up in the constructor.
 */
#include "pages/home/viewModel/HomeMessageCenterViewModel.h"

#include "pages/home/controller/HomePageController.h"

#include <utility>

namespace app {
namespace {

std::optional<std::vector<NoticeModel>>& mutableListOf(NoticeListModel& lists, int tab) {
  return tab == HomeMessageCenterViewModel::kMessagesTab ? lists.msg : lists.notice;
}

}  // namespace

std::vector<NoticeModel> HomeMessageCenterViewModel::listOf(const NoticeListModel& lists, int tab) {
  const auto& list = tab == kMessagesTab ? lists.msg : lists.notice;
  return list.value_or(std::vector<NoticeModel>{});
}

HomeMessageCenterViewModel::HomeMessageCenterViewModel(HomePageController& home)
    : home_(home), listWatch_(home.noticeListModel.watch([this](const NoticeListModel& lists) { openPending(lists); })) {}

// The watcher captured this, so it has to be withdrawn before the object goes.
HomeMessageCenterViewModel::~HomeMessageCenterViewModel() { home_.noticeListModel.unwatch(listWatch_); }

void HomeMessageCenterViewModel::openWhenListed(std::int64_t id) { pendingId_ = id; }

void HomeMessageCenterViewModel::openPending(const NoticeListModel& lists) {
  if (!pendingId_) return;
  // The id is taken out before anything opens: openMessage can publish the lists again through
  // markRead, and a nested call then finds nothing pending. An id that neither list holds is
  // dropped as well.
  const std::int64_t id = *std::exchange(pendingId_, std::nullopt);
  for (int tab : {kNewsTab, kMessagesTab}) {
    const auto list = listOf(lists, tab);
    for (std::size_t at = 0; at < list.size(); ++at) {
      if (list[at].id != id) continue;
      // The tab comes first, because openMessage and markRead resolve the position against the
      // selected tab.
      selectTab(tab);
      return openMessage(at);
    }
  }
}

std::vector<NoticeModel> HomeMessageCenterViewModel::shownList() const {
  return listOf(home_.noticeListModel(), selectedTab());
}

std::optional<NoticeModel> HomeMessageCenterViewModel::selectedMessage() const {
  const auto list = shownList();
  if (selectedPosition() >= list.size()) return std::nullopt;
  return list[selectedPosition()];
}

void HomeMessageCenterViewModel::selectTab(int tab) {
  isShowDetail.set(false);
  selectedTab.set(tab);
}

void HomeMessageCenterViewModel::openMessage(std::size_t position) {
  selectedPosition.set(position);
  isShowDetail.set(true);
  markRead({position});
}

void HomeMessageCenterViewModel::backToList() { isShowDetail.set(false); }

void HomeMessageCenterViewModel::deleteMessage(std::int64_t id) {
  // The callback holds the controller rather than this, so it does not depend on the message
  // centre still being open.
  HomePageController* home = &home_;
  home_.msgDelNoticeRequest(id, [home] { home->getMsgNoticeListRequest(true); });
}

void HomeMessageCenterViewModel::readAll() {
  std::vector<std::size_t> positions(shownList().size());
  for (std::size_t at = 0; at < positions.size(); ++at) positions[at] = at;
  markRead(positions);
}

void HomeMessageCenterViewModel::markRead(const std::vector<std::size_t>& positions) {
  std::vector<std::int64_t> unread;
  NoticeListModel lists = home_.noticeListModel();
  auto& list = mutableListOf(lists, selectedTab());
  if (!list) return;
  for (std::size_t at : positions) {
    // Setting is_read at once also covers a repeated position, which is then skipped. With is_read
    // 0, 1, 0 at positions 0 to 2, two requests go out.
    if (at >= list->size() || (*list)[at].is_read != 0) continue;
    (*list)[at].is_read = 1;
    unread.push_back((*list)[at].id);
  }
  // With nothing newly read, the lists are not published again.
  if (unread.empty()) return;
  home_.noticeListModel.set(std::move(lists));
  for (std::int64_t id : unread) home_.msgReadNoticeRequest(id);
}

}  // namespace app
