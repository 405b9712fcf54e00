/*
 * Asks before an IP leaves the favourites and lets the user switch the question off. The
 * constructor lays out the card, choosing between a one-line and a two-line foot by measured
 * widths, and wires two independent callbacks. The box's state lives in checked_, and showChecked
 * draws the icon from it. Neither callback knows of the other.
 */
#include "pages/home/view/alert/UnFavoriteAlert.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/DialogHost.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"

namespace app {

namespace {
constexpr int kBottomGap = 16;
}  // namespace

UnFavoriteAlert::UnFavoriteAlert(const HomeViewContext& context, const std::string& ip, std::function<void()> confirm,
                                 std::function<void(bool)> saveNoShow, QWidget* parent)
    : QFrame(parent), context_(context) {
  styleAlertCard(this, kWidth);
  check_ = linkButton(context.tr("Do not remind again"), false, HomeStyle::kGrey);
  check_->setIconSize({16, 16});
  unfavorite_ = primaryButton(context.tr("Unfavorite"));
  unfavorite_->setFixedHeight(36);
  fitToText(unfavorite_, 120);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(28, 24, 28, 24);
  layout->setSpacing(16);
  layout->addWidget(textLabel(context.tr("Tips"), 15, HomeStyle::kText, true), 0, Qt::AlignHCenter);
  auto* body = new QHBoxLayout;
  body->setSpacing(14);
  body->addWidget(imageLabel(QStringLiteral("images/tip_left.png")), 0, Qt::AlignTop);
  auto* message = new QLabel;
  message->setTextFormat(Qt::RichText);
  message->setWordWrap(true);
  // Translations and the IP are escaped since the label parses HTML, and a single arg call fills
  // all five places, so a percent sign in one value cannot swallow another.
  message->setText(QStringLiteral("<p style=\"color:%1; font-size:11pt;\">%2 <span style=\"color:%3; font-weight:600;\">"
                                  "%4</span><br>%5</p>")
                       .arg(QLatin1String(HomeStyle::kText),
                            context.tr("Are you sure you want to cancel favorite IP:").toHtmlEscaped(),
                            QLatin1String(HomeStyle::kBlue), QString::fromStdString(ip).toHtmlEscaped(),
                            context.tr("Once canceled, this IP cannot be retrieved.").toHtmlEscaped()));
  body->addWidget(message, 1);
  layout->addLayout(body);
  // The choice and the button share a line where the language leaves the room, else the
  // button goes under the choice.
  check_->ensurePolished();
  // The room is 392 - 28 - 28 = 336. With a button 120 wide and the gap of 16, a choice measuring
  // up to 200 stays on its line; at 201 the foot becomes a column.
  const int room = kWidth - layout->contentsMargins().left() - layout->contentsMargins().right();
  const bool oneLine = check_->sizeHint().width() + kBottomGap + unfavorite_->width() <= room;
  auto* bottom = new QBoxLayout(oneLine ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  bottom->setSpacing(oneLine ? kBottomGap : 12);
  bottom->addWidget(check_, 0, Qt::AlignLeft);
  // The stretch pushes the two apart in a row; in a column it would only add empty height.
  if (oneLine) bottom->addStretch();
  bottom->addWidget(unfavorite_, 0, Qt::AlignRight);
  layout->addLayout(bottom);
  fitHeightToWidth(this);
  // Draws the first icon, as nothing has been clicked yet.
  showChecked();

  // The state flips before it is drawn and stored, so saveNoShow receives the new value: two
  // clicks in a row pass true, then false.
  connect(check_, &QPushButton::clicked, this, [this, saveNoShow = std::move(saveNoShow)] {
    checked_ = !checked_;
    showChecked();
    if (saveNoShow) saveNoShow(checked_);
  });
  // The confirm callback runs first, while the dialog is still open, and the close follows.
  connect(unfavorite_, &QPushButton::clicked, this, [this, confirm = std::move(confirm)] {
    if (confirm) confirm();
    context_.host.close(this);
  });
}

// Has to run after each change of checked_, because the icon does not follow the field by itself.
void UnFavoriteAlert::showChecked() {
  check_->setIcon(QIcon(AppImages::pixmap(checked_ ? QStringLiteral("images/delete_selected.png")
                                                   : QStringLiteral("images/delete_unselected.png"))));
}

}  // namespace app
