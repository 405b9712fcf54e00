/*
 * Builds the dialog for the second sign-in step and sends the entered code to the controller. The
 * constructor lays out the rows, and in the e-mail mode it also adds the resend row and asks for
 * the first code. A code reaches check() by the input's completed signal or by the login button,
 * and check() picks the request by mode. On success the waiting login reply goes to the completion
 * and the dialog closes; the close and return buttons close it without running the completion.
 */
#include "pages/login/view/GoogleAuthenticatorPage.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "TranslationMgr.h"
#include "common/DialogHost.h"
#include "common/Toaster.h"
#include "pages/login/controller/LoginPageController.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

namespace {
// The two side margins add up to 34 on each side, so the rows of the body are 440 - 2 * 34 = 372
// wide. addAccountBox writes the 34 out by hand, so it has to change together with these.
constexpr int kOuterMargin = 12;
constexpr int kBodyMargin = 22;
constexpr int kFooterGap = 4;
}  // namespace

// codeInput_ is built from codeController_, so codeController_ must stay declared before it in the
// class. onLoginClicked() reads the typed code from that same controller.
GoogleAuthenticatorPage::GoogleAuthenticatorPage(const SignInContext& context, std::string email, int mode,
                                                 std::function<void(const LoginModel&)> onSuccess,
                                                 LoginModel pendingLogin, QWidget* parent)
    : QFrame(parent),
      context_(context),
      email_(std::move(email)),
      mode_(mode),
      onSuccess_(std::move(onSuccess)),
      pendingLogin_(std::move(pendingLogin)),
      close_(iconButton(QStringLiteral("images/googleAuthenticator/googleAuthenticator_close.png"), {24, 24})),
      codeInput_(new CodeInput(codeController_)),
      login_(primaryButton(context.tr("Log In"))),
      return_(linkButton(context.tr("Return"), false)) {
  setObjectName(QStringLiteral("googleAuthenticatorPage"));
  setFixedWidth(kWidth);
  setStyleSheet(QStringLiteral("QFrame#googleAuthenticatorPage { background: white; border-radius: 12px; }"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kOuterMargin, kOuterMargin, kOuterMargin, 24);
  layout->setSpacing(0);
  layout->addWidget(close_, 0, Qt::AlignRight);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(kBodyMargin, 0, kBodyMargin, 0);
  body->setSpacing(10);
  layout->addLayout(body);
  addHeader(body);
  addAccountBox(body);
  body->addWidget(textLabel(context.tr("6-digit Authenticator code"), 10, SignInStyle::kText, true));
  body->addWidget(codeInput_, 0, Qt::AlignHCenter);
  if (mode_ == emailedCode) addResendRow(body);
  body->addSpacing(6);
  body->addWidget(login_);
  body->addWidget(return_, 0, Qt::AlignHCenter);
  addFooter(body);
  // Comes after the last row is added: the wrapped texts take more or fewer lines by language, so
  // the height is known only now.
  fitHeightToWidth(this);

  connect(close_, &QPushButton::clicked, this, [this] { context_.host.close(this); });
  connect(return_, &QPushButton::clicked, this, [this] { context_.host.close(this); });
  connect(login_, &QPushButton::clicked, this, [this] { onLoginClicked(); });
  connect(codeInput_, &CodeInput::completed, this, [this](const QString& code) { check(code); });
  // Runs after addResendRow, so the link already watches the controller when this send changes its
  // text and state.
  if (mode_ == emailedCode) context_.controller.emailAuthSendCode(sessionId(), false);
}

std::string GoogleAuthenticatorPage::sessionId() const { return pendingLogin_.session_id.value_or(""); }

void GoogleAuthenticatorPage::addHeader(QBoxLayout* layout) {
  auto* heading = new QHBoxLayout;
  heading->setSpacing(10);
  heading->addWidget(imageLabel(QStringLiteral("images/home_logo.png")));
  auto* title = textLabel(context_.tr("2-Step Verification"), 18, SignInStyle::kText, true);
  title->setWordWrap(true);
  heading->addWidget(title, 1);
  layout->addLayout(heading);
  const char* explanation =
      mode_ == emailedCode
          ? "You are using a new device to log in to your account. To ensure the security of your account, you need "
            "to use the registered verification email for 2-step authentication."
          : "Enter a code generated in Google Authenticator app.Generated code has limited time for entry.";
  auto* text = textLabel(context_.tr(explanation), 10, SignInStyle::kGrey);
  text->setWordWrap(true);
  layout->addWidget(text);
  if (mode_ == emailedCode) {
    auto* sent = textLabel(context_.tr("We have sent the verification code to the email address"), 10, SignInStyle::kText);
    sent->setWordWrap(true);
    layout->addWidget(sent);
  }
}

void GoogleAuthenticatorPage::addAccountBox(QBoxLayout* layout) {
  // A read-only box with its label sitting on the top border.
  auto* holder = new QWidget;
  holder->setFixedHeight(54);
  auto* box = new QLineEdit(QString::fromStdString(email_), holder);
  box->setReadOnly(true);
  box->setFocusPolicy(Qt::NoFocus);
  // 372 wide like the body (440 - 2 * 34). The box starts 8 down, which lets the label at y 0 sit
  // across its top border, and it ends at 8 + 44 = 52, inside the holder's 54.
  box->setGeometry(0, 8, kWidth - 2 * 34, 44);
  box->setStyleSheet(QStringLiteral("QLineEdit { %1 padding: 0 12px; font-size: 11pt; color: %2; }")
                         .arg(fieldBoxStyle(), QLatin1String(SignInStyle::kText)));
  auto* label = textLabel(context_.tr(mode_ == emailedCode ? "Email" : "Username"), 9, SignInStyle::kGrey, false, holder);
  label->setStyleSheet(label->styleSheet() + QStringLiteral(" background: white; padding: 0 4px;"));
  label->adjustSize();
  label->move(10, 0);
  label->raise();
  layout->addWidget(holder);
}

void GoogleAuthenticatorPage::addResendRow(QBoxLayout* layout) {
  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  row->addWidget(textLabel(context_.tr("Didn't receive verification code?"), 10, SignInStyle::kGrey));
  resend_ = linkButton(context_.controller.authCodeText(), false);
  row->addWidget(resend_);
  row->addStretch(1);
  layout->addLayout(row);
  auto& controller = context_.controller;
  // Captures the controller itself through the reference, so the closure stays valid after this
  // method returns. It reads both the text and the flag afresh, whichever of the two changed.
  auto restyle = [this, &controller] {
    resend_->setText(controller.authCodeText());
    resend_->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0;"
                                          " font-size: 10pt; color: %1; }")
                               .arg(QLatin1String(controller.canSendAuthCode() ? SignInStyle::kBlue : SignInStyle::kGrey)));
  };
  watchWhileAlive<QString>(resend_, controller.authCodeText, [restyle](const QString&) { restyle(); });
  watchWhileAlive<bool>(resend_, controller.canSendAuthCode, [restyle](const bool&) { restyle(); });
  connect(resend_, &QPushButton::clicked, this, [this] {
    // The grey link still takes clicks, so the flag is checked here as well; during the countdown
    // a click sends nothing.
    if (context_.controller.canSendAuthCode()) context_.controller.emailAuthSendCode(sessionId());
  });
}

// The question and the address share a line where the language leaves the room, else the
// address goes under the question.
void GoogleAuthenticatorPage::addFooter(QBoxLayout* layout) {
  auto* question = textLabel(context_.tr("Having troubles logging in?"), 9, SignInStyle::kGrey);
  auto* contact = textLabel(context_.tr(TranslationMgr::contactKey(context_.supportEmail.toStdString())), 9,
                            SignInStyle::kBlue);
  const int room = kWidth - 2 * (kOuterMargin + kBodyMargin);
  // With 372 of room, a question of 200 and a contact of 168 just fit, as 200 + 4 + 168 = 372; one
  // pixel more puts the contact on its own line.
  const bool oneLine = question->sizeHint().width() + kFooterGap + contact->sizeHint().width() <= room;
  if (!oneLine) {
    layout->addWidget(question, 0, Qt::AlignHCenter);
    layout->addWidget(contact, 0, Qt::AlignHCenter);
    return;
  }
  auto* row = new QHBoxLayout;
  row->setSpacing(kFooterGap);
  row->addStretch(1);
  row->addWidget(question);
  row->addWidget(contact);
  row->addStretch(1);
  layout->addLayout(row);
}

void GoogleAuthenticatorPage::onLoginClicked() {
  const QString code = codeController_();
  // A short code gets a hint instead of a request: five digits stop here, six go on to check().
  // The toaster may be null, and then the click does nothing.
  if (code.size() < CodeInput::kCells) {
    if (context_.toaster) context_.toaster->showToast(ToastKind::info, context_.tr("请输入六位验证码"));
    return;
  }
  check(code);
}

void GoogleAuthenticatorPage::check(const QString& code) {
  // The reply can come after the dialog is gone, so the callback holds a QPointer, which turns
  // null when the page is destroyed, and not a bare this.
  auto success = [page = QPointer<GoogleAuthenticatorPage>(this)] {
    if (!page) return;
    // The dialog is closed only after the completion has run with the waiting session.
    if (page->onSuccess_) page->onSuccess_(page->pendingLogin_);
    page->context_.host.close(page);
  };
  // A refused code changes nothing in this page: it stays open and keeps the session, so another
  // code can be tried.
  auto failure = [](int, const std::string&) {};
  if (mode_ == emailedCode) {
    context_.controller.emailAuthLogin(code.toStdString(), sessionId(), failure, success);
  } else {
    context_.controller.googleAuthLogin(code.toStdString(), sessionId(), failure, success);
  }
}

}  // namespace app
