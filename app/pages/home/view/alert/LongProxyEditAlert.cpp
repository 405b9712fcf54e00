#include "pages/home/view/alert/LongProxyEditAlert.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "common/DialogHost.h"
#include "common/Toaster.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/login/view/InputFilters.h"
#include "pages/login/view/NoIdeographTextEdit.h"
#include "pages/login/view/PasswordField.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

namespace {

constexpr int kFieldHeight = 36;
constexpr int kLabelGap = 10;
constexpr int kSideMargin = 24;
// Room for a user name of the length the service hands out.
constexpr int kLeastFieldWidth = 220;
constexpr const char* kLabelKeys[] = {"Username", "Password", "Remark"};
// A SOCKS5 login gives the user name and the password one length byte each (RFC 1929).
constexpr qsizetype kMostLoginBytes = 255;

bool fitsALogin(const QString& text) { return text.toUtf8().size() <= kMostLoginBytes; }

// The copied credential lines join the user name to the password with ":" and to the host
// with "@", and a blank ends a proxy address for curl and the shells.
bool breaksTheCopiedLine(const QString& userName) {
  return std::any_of(userName.begin(), userName.end(),
                     [](QChar c) { return c.isSpace() || c == u':' || c == u'@'; });
}

QString editAlertFieldStyle() {
  return QStringLiteral("border: 1px solid %1; border-radius: 6px; background: white; padding: 0 8px; color: %2;"
                        " font-size: 10pt;")
      .arg(QLatin1String(SignInStyle::kBorder), QLatin1String(HomeStyle::kText));
}

}  // namespace

LongProxyEditAlert::LongProxyEditAlert(const HomeViewContext& context, std::int64_t id, const std::string& ip,
                                       const std::string& account, const std::string& password,
                                       const std::string& remark, QWidget* parent)
    : QFrame(parent),
      context_(context),
      id_(id),
      userName_(QString::fromStdString(account)),
      password_(QString::fromStdString(password)) {
  styleAlertCard(this, kWidth);
  const QString hint = QString::fromUtf8(kHint);
  userNameEdit_ = boundField(userName_, hint, this);
  userNameEdit_->setFixedHeight(kFieldHeight);
  userNameEdit_->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(editAlertFieldStyle()));
  applyNoIdeographFilter(userNameEdit_);
  passwordBox_ = new PasswordField(password_, hint, obscured_, this);
  passwordBox_->setFixedHeight(kFieldHeight);
  applyNoIdeographFilter(passwordBox_->edit());
  remarkEdit_ = new NoIdeographTextEdit(this);
  remarkEdit_->setPlaceholderText(hint);
  remarkEdit_->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 padding: 4px; }").arg(editAlertFieldStyle()));
  remarkEdit_->setFixedHeight(remarkEdit_->fontMetrics().lineSpacing() * kRemarkLines + 18);
  // The stored remark, so that a Confirm which leaves it alone keeps it at the service; the
  // filter acts on what the user adds to it.
  remarkEdit_->setPlainText(QString::fromStdString(remark));
  confirm_ = primaryButton(context.tr("Confirm"), this);
  confirm_->setFixedSize(kConfirmSize);
  close_ = iconButton(QStringLiteral("images/isp/alert_close.png"), {16, 16}, this);

  // One column of labels as wide as the longest, and the card as wide as the fields need.
  for (const char* key : kLabelKeys) {
    const std::unique_ptr<QLabel> label(textLabel(context.tr(key), 10, HomeStyle::kText));
    labelWidth_ = std::max(labelWidth_, label->sizeHint().width());
  }
  setFixedWidth(std::max(kWidth, 2 * kSideMargin + labelWidth_ + kLabelGap + kLeastFieldWidth));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kSideMargin, 22, kSideMargin, 24);
  layout->setSpacing(14);
  layout->addWidget(textLabel(context.tr("Edit"), 15, HomeStyle::kText, true, this), 0, Qt::AlignHCenter);
  auto* ipRow = new QHBoxLayout;
  ipRow->setSpacing(8);
  ipRow->addWidget(textLabel(context.tr("IP:"), 10, HomeStyle::kGrey, false, this));
  ipRow->addWidget(textLabel(QString::fromStdString(ip), 10, HomeStyle::kText, true, this));
  ipRow->addStretch();
  layout->addLayout(ipRow);
  layout->addWidget(labelled(kLabelKeys[0], userNameEdit_));
  layout->addWidget(labelled(kLabelKeys[1], passwordBox_));
  layout->addWidget(labelled(kLabelKeys[2], remarkEdit_));
  layout->addSpacing(4);
  layout->addWidget(confirm_, 0, Qt::AlignHCenter);
  fitHeightToWidth(this);
  close_->move(width() - close_->width() - 16, 16);
  close_->raise();

  connect(close_, &QPushButton::clicked, this, [this] { context_.host.close(this); });
  connect(confirm_, &QPushButton::clicked, this, [this] { confirm(); });
}

// The fields watch the controllers and the eye flag, members here: they go first.
LongProxyEditAlert::~LongProxyEditAlert() { qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly)); }

QWidget* LongProxyEditAlert::labelled(const char* key, QWidget* field) {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kLabelGap);
  auto* label = textLabel(context_.tr(key), 10, HomeStyle::kText, false, row);
  label->setFixedWidth(labelWidth_);
  layout->addWidget(label, 0, field == remarkEdit_ ? Qt::AlignTop : Qt::AlignVCenter);
  field->setParent(row);
  layout->addWidget(field, 1);
  return row;
}

void LongProxyEditAlert::confirm() {
  const auto refuse = [this](const QString& why) {
    if (context_.toaster) context_.toaster->showToast(ToastKind::info, why);
  };
  const QString userName = userName_();
  const QString password = password_();
  if (userName.isEmpty()) return refuse(context_.tr("请输入用户名"));
  if (password.isEmpty()) return refuse(context_.tr("请输入密码"));
  // What the upstream or the copied line cannot carry is refused here, with its reason, and
  // stays typed: the service would take it and the login would fail later, without one.
  if (breaksTheCopiedLine(userName)) {
    return refuse(context_.tr("The username cannot contain spaces, \":\" or \"@\": the copied proxy address would not work"));
  }
  if (!fitsALogin(userName)) return refuse(context_.tr("The username is too long: a proxy login carries at most 255 bytes"));
  if (!fitsALogin(password)) return refuse(context_.tr("The password is too long: a proxy login carries at most 255 bytes"));
  QPointer<LongProxyEditAlert> self(this);
  context_.home.longProxyViewModel.setAccountRequest(
      userName.toStdString(), id_, password.toStdString(), remarkEdit_->toPlainText().toStdString(), [self] {
        if (self) self->context_.host.close(self);
      });
}

}  // namespace app
