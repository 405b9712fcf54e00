#pragma once
// The message centre: the "News" and "Your Messages" tabs, each a list of cards with an unread
// dot and a delete button, and the detail page of one message with its HTML body and "Copy".
// The messages are the home controller's; the tab, position and page are this dialog's own.
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>

#include <cstddef>
#include <vector>

#include "pages/home/model/NoticeModels.h"
#include "pages/home/view/HomeViewContext.h"
#include "pages/home/viewModel/HomeMessageCenterViewModel.h"

namespace app {

class ServiceHtmlView;

// A label that shows its text on at most maxLines lines, the last cut with an ellipsis.
class ElidedLabel : public QLabel {
 public:
  ElidedLabel(int maxLines, int pointSize, const char* color, bool bold = false);
  void setFullText(const QString& text);
  const QString& fullText() const { return full_; }
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refit();

  int maxLines_;
  QString full_;
};

class HomeMessageCard : public QFrame {
  // Found by type (findChild, findChildren), which without its own meta-object would match
  // any widget.
  Q_OBJECT

 public:
  HomeMessageCard(const NoticeModel& message, std::function<void()> open, std::function<void()> remove);
  ~HomeMessageCard() override;

  bool showsUnreadDot() const { return dot_->isVisible(); }
  QPushButton* deleteButton() const { return delete_; }
  ElidedLabel* title() const { return title_; }
  ElidedLabel* brief() const { return brief_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> open_;
  Observable<bool> deleteHover_{false};
  QWidget* dot_;
  ElidedLabel* title_;
  ElidedLabel* brief_;
  QPushButton* delete_;
};

class HomeMessageCenterView : public QFrame {
 public:
  static constexpr QSize kSize{850, 600};

  explicit HomeMessageCenterView(const HomeViewContext& context, QWidget* parent = nullptr);
  ~HomeMessageCenterView() override;

  void retranslate();
  HomeMessageCenterViewModel& state() { return state_; }

  QPushButton* closeButton() const { return close_; }
  QPushButton* tabButton(int tab) const { return tab == HomeMessageCenterViewModel::kMessagesTab ? messagesTab_ : newsTab_; }
  QPushButton* readAllLink() const { return readAll_; }
  std::vector<HomeMessageCard*> cards() const;
  bool showsEmptyList() const;
  bool showsDetail() const;
  QPushButton* backLink() const { return back_; }
  QLabel* detailTitle() const { return detailTitle_; }
  QLabel* detailTime() const { return detailTime_; }
  ServiceHtmlView* detailBody() const { return body_; }
  QPushButton* copyButton() const { return copy_; }

 private:
  QWidget* buildTitleBar();
  QWidget* buildTabs();
  void fitTabs();
  QWidget* buildListPage();
  QWidget* buildDetailPage();
  void redraw();
  void redrawTabs();
  void redrawList();
  void redrawDetail();
  void copyBody();

  HomeViewContext context_;
  HomeMessageCenterViewModel state_;
  std::size_t listWatch_ = 0;
  QPushButton* close_;
  QLabel* title_;
  QWidget* tabs_;
  QPushButton* newsTab_;
  QPushButton* messagesTab_;
  QPushButton* readAll_;
  QStackedWidget* pages_;
  QScrollArea* list_;
  QWidget* empty_;
  QLabel* emptyText_;
  QPushButton* back_;
  QLabel* detailTime_;
  QLabel* detailTitle_;
  ServiceHtmlView* body_;
  QPushButton* copy_;
  // The body on show, so a redraw that changes nothing keeps its scroll position.
  std::optional<std::int64_t> shownBodyId_;
  QString shownBody_;
};

}  // namespace app
