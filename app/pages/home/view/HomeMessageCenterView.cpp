/*
 * Shows the service's notices as cards under two tabs, with a detail page for an opened one.
 * Clicks on tabs, cards, delete and back go to the dialog's own view model. Its fields and the
 * home notice list are watched, and a change in them leads to redraw(), which reads the state
 * afresh and picks the page. Titles and briefs on the cards are cut to their label's width and
 * fitted again on a resize.
 */
#include "pages/home/view/HomeMessageCenterView.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTextLayout>
#include <QVBoxLayout>

#include "common/DialogHost.h"
#include "common/Toaster.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/login/view/SignInWidgets.h"
#include "utils/ClipboardUtil.h"

namespace app {
namespace {

constexpr int kColumnWidth = 180;
constexpr int kTabsMargin = 12;
constexpr int kTabIndent = 16;
constexpr QSize kTabIcon{18, 18};
constexpr int kTabIconGap = 6;
constexpr int kTabTailRoom = 8;
constexpr int kTabPoints = 11;
constexpr const char* kSelectedTab = "#EEF1F5";

// text on at most maxLines lines of width, the last one cut with an ellipsis.
QString fitLines(const QString& text, const QFont& font, int width, int maxLines) {
  // A line feed becomes a space one for one, so the notice's own breaks do not use up lines and
  // positions in flat match the layout's.
  const QString flat = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
  const QFontMetrics metrics(font);
  QTextLayout layout(flat, font);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    // The last allowed line takes the whole rest and elides it, which changes nothing if it fits.
    // With maxLines 2 the first line wraps normally and the second gets the remainder; with 1 the
    // full text is elided at once.
    if (lines.size() == maxLines - 1) {
      lines << metrics.elidedText(flat.mid(line.textStart()), Qt::ElideRight, width);
      break;
    }
    lines << flat.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines.join(QLatin1Char('\n'));
}

QString messageCentreTabStyle(bool selected) {
  // arg() fills the lowest numbers left, wherever they stand: the three strings go to %1, %2 and
  // %3, then 11 to %4 and 16 to %5.
  return QStringLiteral("QPushButton { border: none; border-radius: 8px; background: %1; color: %2; font-size: %4pt;"
                        " text-align: left; padding-left: %5px; %3 }")
      .arg(QLatin1String(selected ? kSelectedTab : "white"), QLatin1String(HomeStyle::kText),
           selected ? QStringLiteral("font-weight: 600;") : QString())
      .arg(kTabPoints)
      .arg(kTabIndent);
}

}  // namespace

// ---- ElidedLabel ----

ElidedLabel::ElidedLabel(int maxLines, int pointSize, const char* color, bool bold)
    : maxLines_(maxLines) {
  setStyleSheet(QStringLiteral("color: %1; font-size: %2pt; %3")
                    .arg(QLatin1String(color))
                    .arg(pointSize)
                    .arg(bold ? QStringLiteral("font-weight: 600;") : QString()));
  // Ignored lets the layout set the width whatever the text's length; a width taken from the text
  // would leave nothing to elide.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void ElidedLabel::setFullText(const QString& text) {
  full_ = text;
  refit();
}

QSize ElidedLabel::minimumSizeHint() const { return {0, sizeHint().height()}; }

// The height follows the lines fitted at present, an empty text counting as one: two lines at a
// spacing of 16 give 2 x 16 + 2 = 34. The width is the present one, as the text has no say in it.
QSize ElidedLabel::sizeHint() const {
  ensurePolished();
  const int lines = text().isEmpty() ? 1 : static_cast<int>(text().count(QLatin1Char('\n'))) + 1;
  return {width(), fontMetrics().lineSpacing() * std::max(lines, 1) + 2};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  refit();
}

void ElidedLabel::refit() {
  ensurePolished();
  const QString fitted = fitLines(full_, font(), std::max(width(), 1), maxLines_);
  // Setting the height can bring another resize and so another refit; the same width gives the
  // same text, and this return ends the round.
  if (fitted == text()) return;
  setText(fitted);
  setFixedHeight(sizeHint().height());
}

// ---- HomeMessageCard ----

HomeMessageCard::HomeMessageCard(const NoticeModel& message, std::function<void()> open, std::function<void()> remove)
    : open_(std::move(open)),
      dot_(new QWidget(this)),
      title_(new ElidedLabel(1, 11, HomeStyle::kText, true)),
      brief_(new ElidedLabel(2, 10, HomeStyle::kGrey)),
      delete_(new HoverIconButton(QStringLiteral("images/messageCenter/delete_nor.png"), {16, 16}, deleteHover_)) {
  setObjectName(QStringLiteral("messageCard"));
  setCursor(Qt::PointingHandCursor);
  setStyleSheet(QStringLiteral("QFrame#messageCard { background: white; border: 1px solid %1; border-radius: 8px; }"
                               "QFrame#messageCard:hover { border-color: %2; }")
                    .arg(QLatin1String(HomeStyle::kBorder), QLatin1String(HomeStyle::kBlue)));
  setAttribute(Qt::WA_Hover);
  dot_->setFixedSize(8, 8);
  dot_->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(QLatin1String(HomeStyle::kRed)));
  // A read message hides the dot but keeps its place, so titles line up on read and unread cards.
  // Dot 8 plus spacing 8 make the 16 by which the brief and the bottom row are indented.
  QSizePolicy keepPlace = dot_->sizePolicy();
  keepPlace.setRetainSizeWhenHidden(true);
  dot_->setSizePolicy(keepPlace);
  dot_->setVisible(message.is_read == 0);
  title_->setFullText(QString::fromStdString(message.title));
  brief_->setFullText(QString::fromStdString(message.brief));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 16, 10);
  layout->setSpacing(6);
  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  top->addWidget(dot_, 0, Qt::AlignTop);
  top->addWidget(title_, 1);
  layout->addLayout(top);
  auto* briefRow = new QHBoxLayout;
  briefRow->setContentsMargins(16, 0, 0, 0);
  briefRow->addWidget(brief_);
  layout->addLayout(briefRow);
  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(16, 0, 0, 0);
  bottom->addWidget(textLabel(QString::fromStdString(message.create_time), 9, HomeStyle::kGrey));
  bottom->addStretch();
  bottom->addWidget(delete_);
  layout->addLayout(bottom);
  connect(delete_, &QPushButton::clicked, this, [remove = std::move(remove)] {
    if (remove) remove();
  });
}

// The button watches the hover flag: it goes before the flag does.
HomeMessageCard::~HomeMessageCard() { delete delete_; }

// The callback comes last: it may set off a redraw that takes this card out of the list, and
// deleteLater() keeps the card alive until the handler is done.
void HomeMessageCard::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && open_) open_();
}

// ---- HomeMessageCenterView ----

HomeMessageCenterView::HomeMessageCenterView(const HomeViewContext& context, QWidget* parent)
    : QFrame(parent), context_(context), state_(context.home) {
  styleAlertCard(this, kSize.width());
  setFixedSize(kSize);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(buildTitleBar());
  auto* line = new QFrame;
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(HomeStyle::kBorder)));
  layout->addWidget(line);
  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  body->addWidget(buildTabs());
  // redraw() and showsDetail() go by these positions: 0 is the list, 1 the detail page.
  pages_ = new QStackedWidget;
  pages_->addWidget(buildListPage());
  pages_->addWidget(buildDetailPage());
  body->addWidget(pages_, 1);
  layout->addLayout(body, 1);

  retranslate();
  // The notice list is a member of home and can outlive the dialog; the kept handle lets the
  // destructor end a watch that would otherwise call into a destroyed object.
  listWatch_ = context.home.noticeListModel.watch([this](const NoticeListModel&) { redraw(); });
  // The dialog's own state goes with it, and its watchers with it.
  state_.selectedTab.watch([this](int) { redraw(); });
  // One action may change several of these fields and redraw several times in a row, so redraw()
  // has to bear repetition.
  state_.isShowDetail.watch([this](bool) { redraw(); });
  state_.selectedPosition.watch([this](std::size_t) { redraw(); });
  redraw();
}

HomeMessageCenterView::~HomeMessageCenterView() { context_.home.noticeListModel.unwatch(listWatch_); }

QWidget* HomeMessageCenterView::buildTitleBar() {
  auto* bar = new QWidget;
  bar->setFixedHeight(56);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(24, 0, 20, 0);
  title_ = textLabel({}, 14, HomeStyle::kText, true);
  close_ = iconButton(QStringLiteral("images/PortForwardList_close.png"), {16, 16});
  row->addWidget(title_);
  row->addStretch();
  row->addWidget(close_);
  connect(close_, &QPushButton::clicked, this, [this] { context_.host.close(this); });
  return bar;
}

QWidget* HomeMessageCenterView::buildTabs() {
  auto* column = new QWidget;
  tabs_ = column;
  column->setFixedWidth(kColumnWidth);
  column->setObjectName(QStringLiteral("messageTabs"));
  // The name in the selector keeps the border off the tabs inside the column.
  column->setStyleSheet(QStringLiteral("QWidget#messageTabs { border-right: 1px solid %1; }").arg(QLatin1String(HomeStyle::kBorder)));
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(kTabsMargin, 16, kTabsMargin, 20);
  layout->setSpacing(8);
  newsTab_ = new QPushButton;
  messagesTab_ = new QPushButton;
  newsTab_->setIcon(QIcon(QStringLiteral(":/images/messageCenter/news_icon.png")));
  messagesTab_->setIcon(QIcon(QStringLiteral(":/images/messageCenter/messages_icon.png")));
  for (auto* tab : {newsTab_, messagesTab_}) {
    tab->setFixedHeight(40);
    tab->setIconSize(kTabIcon);
    tab->setCursor(Qt::PointingHandCursor);
    tab->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(tab);
  }
  layout->addStretch();
  readAll_ = linkButton({}, true, HomeStyle::kBlue);
  layout->addWidget(readAll_, 0, Qt::AlignHCenter);
  connect(newsTab_, &QPushButton::clicked, this, [this] { state_.selectTab(HomeMessageCenterViewModel::kNewsTab); });
  connect(messagesTab_, &QPushButton::clicked, this,
          [this] { state_.selectTab(HomeMessageCenterViewModel::kMessagesTab); });
  connect(readAll_, &QPushButton::clicked, this, [this] { state_.readAll(); });
  return column;
}

QWidget* HomeMessageCenterView::buildListPage() {
  // A stack inside the stack: redrawList() casts page 0 back to QStackedWidget to switch between
  // the cards and the empty picture, so the type must stay.
  auto* page = new QStackedWidget;
  list_ = new QScrollArea;
  list_->setFrameShape(QFrame::NoFrame);
  list_->setWidgetResizable(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: white; }") +
                       thinScrollBarStyle());
  page->addWidget(list_);
  empty_ = new QWidget;
  auto* emptyColumn = new QVBoxLayout(empty_);
  emptyColumn->addStretch();
  emptyColumn->addWidget(imageLabel(QStringLiteral("images/messageCenter/empty.png")), 0, Qt::AlignHCenter);
  emptyText_ = textLabel({}, 11, HomeStyle::kGrey);
  emptyColumn->addWidget(emptyText_, 0, Qt::AlignHCenter);
  emptyColumn->addStretch();
  page->addWidget(empty_);
  return page;
}

QWidget* HomeMessageCenterView::buildDetailPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(24, 16, 24, 20);
  layout->setSpacing(12);
  auto* top = new QHBoxLayout;
  back_ = linkButton({}, false, HomeStyle::kBlue);
  back_->setIcon(QIcon(QStringLiteral(":/images/messageCenter/back.png")));
  back_->setIconSize({12, 12});
  detailTime_ = textLabel({}, 9, HomeStyle::kGrey);
  top->addWidget(back_);
  top->addStretch();
  top->addWidget(detailTime_);
  layout->addLayout(top);
  detailTitle_ = textLabel({}, 16, HomeStyle::kText, true);
  detailTitle_->setWordWrap(true);
  layout->addWidget(detailTitle_);
  auto& home = context_.home;
  // Links in the body reach home.jumpBrowser() as text. home is captured by reference, so it must
  // outlive the view.
  body_ = new ServiceHtmlView([&home](const QUrl& url) { home.jumpBrowser(url.toString().toStdString()); });
  body_->setFrameShape(QFrame::NoFrame);
  body_->setStyleSheet(QStringLiteral("QTextBrowser { color: %1; font-size: 11pt; background: white; }")
                           .arg(QLatin1String(HomeStyle::kText)));
  layout->addWidget(body_, 1);
  copy_ = secondaryButton({}, {96, 32});
  // Works by exact text: if the helper's sheet stops saying font-size: 12pt, the replace finds
  // nothing and the size stays as the helper set it.
  copy_->setStyleSheet(copy_->styleSheet().replace(QLatin1String("font-size: 12pt"), QLatin1String("font-size: 10pt")));
  layout->addWidget(copy_, 0, Qt::AlignRight);
  connect(back_, &QPushButton::clicked, this, [this] { state_.backToList(); });
  connect(copy_, &QPushButton::clicked, this, [this] { copyBody(); });
  return page;
}

void HomeMessageCenterView::retranslate() {
  const auto& tr = context_.tr;
  title_->setText(tr("Quenby S5 Proxy Latest News"));
  newsTab_->setText(QStringLiteral(" ") + tr("News"));
  messagesTab_->setText(QStringLiteral(" ") + tr("Your Messages"));
  // Measures the titles just set, so it follows both setText() calls.
  fitTabs();
  readAll_->setText(tr("Read All"));
  emptyText_->setText(tr("No messages currently received"));
  back_->setText(QStringLiteral(" ") + tr("Back"));
  copy_->setText(tr("Copy"));
  fitToText(copy_, 96);
}

// The tabs' column is as wide as the design, or as the longer title in its chosen (bold) type needs.
void HomeMessageCenterView::fitTabs() {
  // Both titles are measured in the selected tab's type, so the width does not depend on the
  // selection. The fixed parts come to 2 x 12 + 16 + 18 + 6 + 8 = 72, so a title wider than 180 -
  // 72 = 108 pixels widens the column; one of 130 gives 202.
  QFont bold = newsTab_->font();
  bold.setPointSize(kTabPoints);
  bold.setWeight(QFont::DemiBold);
  const QFontMetrics metrics(bold);
  const int title = std::max(metrics.horizontalAdvance(newsTab_->text()), metrics.horizontalAdvance(messagesTab_->text()));
  tabs_->setFixedWidth(std::max(kColumnWidth, 2 * kTabsMargin + kTabIndent + kTabIcon.width() + kTabIconGap + title + kTabTailRoom));
}

// The page not shown is left as it was. Changes to the notices while the detail is open reach the
// cards when isShowDetail turns off, since that redraws the list.
void HomeMessageCenterView::redraw() {
  redrawTabs();
  if (state_.isShowDetail()) {
    pages_->setCurrentIndex(1);
    redrawDetail();
  } else {
    pages_->setCurrentIndex(0);
    redrawList();
  }
}

void HomeMessageCenterView::redrawTabs() {
  const int tab = state_.selectedTab();
  newsTab_->setStyleSheet(messageCentreTabStyle(tab == HomeMessageCenterViewModel::kNewsTab));
  messagesTab_->setStyleSheet(messageCentreTabStyle(tab == HomeMessageCenterViewModel::kMessagesTab));
}

void HomeMessageCenterView::redrawList() {
  const auto messages = state_.shownList();
  auto* listPage = static_cast<QStackedWidget*>(pages_->widget(0));
  listPage->setCurrentWidget(messages.empty() ? empty_ : static_cast<QWidget*>(list_));
  // Built for an empty list too, so that cards() then finds none rather than the cards of the
  // previous list.
  auto* cards = new QWidget;
  auto* column = new QVBoxLayout(cards);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(12);
  for (std::size_t at = 0; at < messages.size(); ++at) {
    // Opening goes by position in the list drawn here, deletion by the id, which stays right when
    // positions shift.
    const std::int64_t id = messages[at].id;
    column->addWidget(new HomeMessageCard(
        messages[at], [this, at] { state_.openMessage(at); }, [this, id] { state_.deleteMessage(id); }));
  }
  column->addStretch();
  // The old cards go later: the click that changed the list may still be running in one.
  if (QWidget* old = list_->takeWidget()) old->deleteLater();
  list_->setWidget(cards);
}

void HomeMessageCenterView::redrawDetail() {
  const auto message = state_.selectedMessage();
  detailTime_->setText(message ? QString::fromStdString(message->create_time) : QString());
  detailTitle_->setText(message ? QString::fromStdString(message->title) : QString());
  const QString content = message ? QString::fromStdString(message->content) : QString();
  const std::optional<std::int64_t> id = message ? std::optional(message->id) : std::nullopt;
  // setHtml() would lose the reader's scroll position and selection, so a redraw for another
  // reason leaves an unchanged body alone. The id is compared as well: two notices with equal
  // content are still two bodies, and the second starts from the top.
  if (id == shownBodyId_ && content == shownBody_) return;
  shownBodyId_ = id;
  shownBody_ = content;
  body_->setHtml(content);
}

void HomeMessageCenterView::copyBody() {
  const auto message = state_.selectedMessage();
  // The clipboard gets the body as plain text; with no message or an empty body it keeps what it
  // had.
  const QString text = plainTextOfHtml(message ? QString::fromStdString(message->content) : QString());
  if (!text.isEmpty()) ClipboardUtil::setData(text);
  // Shown in every language as written.
  if (context_.toaster) context_.toaster->showToast(ToastKind::success, context_.tr("复制成功"));
}

std::vector<HomeMessageCard*> HomeMessageCenterView::cards() const {
  std::vector<HomeMessageCard*> found;
  // The area has no widget until redrawList() has run once.
  if (QWidget* shown = list_->widget()) {
    for (auto* card : shown->findChildren<HomeMessageCard*>(Qt::FindDirectChildrenOnly)) found.push_back(card);
  }
  return found;
}

bool HomeMessageCenterView::showsEmptyList() const {
  // The inner stack keeps its page while the detail is shown, so its current widget alone does not
  // tell what the user sees.
  return !state_.isShowDetail() && static_cast<QStackedWidget*>(pages_->widget(0))->currentWidget() == empty_;
}

bool HomeMessageCenterView::showsDetail() const { return pages_->currentIndex() == 1; }

}  // namespace app
