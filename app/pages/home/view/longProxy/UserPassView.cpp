/*
 * Builds a card around its own copy of one set of credentials and keeps the password cell and the
 * credential line in step. The constructor makes the widgets from top to bottom, then the pick
 * list, which hangs on the format field, and finally calls showSecrets to fill in what was left
 * blank. Afterwards two values drive the display: revealed_, flipped by the eye, and format_, set
 * by choose; both paths end in showSecrets. Copy builds its text from the real password, so it
 * gives the same line whether or not the screen shows dots.
 */
#include "pages/home/view/longProxy/UserPassView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/DialogHost.h"
#include "common/Toaster.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/ispProxy/HomeSearchCell.h"
#include "pages/home/view/ispProxy/HomeSearchView.h"
#include "pages/home/view/ispProxy/SearchDropDownField.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"
#include "utils/ClipboardUtil.h"

namespace app {

namespace {

// Formats are numbered from 1 to kFormats, while the rows of the pick list count from 0.
constexpr int kFormats = 3;
constexpr int kUserPassSideMargin = 24;
constexpr const char* kTitleColour = "#4E5969";
constexpr const char* kTableTint = "#F5F7FA";

QString formatName(int format) { return QString::fromLatin1(HomeSettingViewModel::staticFormatText(format)); }

}  // namespace

// formatText_ starts with the name of the credentials' own format, so the field agrees with
// format_ before anything is picked. The clipboard function is a member so that setClipboard can
// replace it later.
UserPassView::UserPassView(const HomeViewContext& context, const DirectConnectionCredentials& credentials,
                           QWidget* parent)
    : QFrame(parent),
      context_(context),
      credentials_(credentials),
      format_(credentials.format),
      formatText_(formatName(credentials.format).toStdString()),
      clipboard_([](const QString& text) { ClipboardUtil::setData(text); }) {
  styleAlertCard(this, kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 24);
  column->setSpacing(18);
  // close_ is still null before this call, which fills it in; the connect at the end of the
  // constructor depends on that.
  column->addWidget(dialogTitleBar(QStringLiteral("images/PortForwardList_logo.png"), context_.tr("Direct connection"),
                                   close_, this));
  column->addWidget(credentialTable());
  column->addWidget(formatRow());
  column->addWidget(lineRow());
  // Room under the format field for its three rows.
  column->addSpacing(HomeSearchCell::kRowHeight);
  fitHeightToWidth(this);
  // Needs formatField_, so it comes after formatRow.
  addFormatList();
  // Needs password_, eye_ and line_, so it comes after both the table and the line row are built.
  showSecrets();
  connect(close_, &QPushButton::clicked, this, [this] { context_.host.close(this); });
}

// The fields watch the format flags and text, members here: they go first.
UserPassView::~UserPassView() { qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly)); }

QWidget* UserPassView::credentialTable() {
  auto* table = new QFrame(this);
  table->setObjectName(QStringLiteral("credentials"));
  table->setStyleSheet(QStringLiteral("QFrame#credentials { border: 1px solid %1; border-radius: 6px; }")
                           .arg(QLatin1String(HomeStyle::kBorder)));
  auto* grid = new QGridLayout(table);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  const char* titles[] = {"IP", "Port", "Username", "Password", "Country"};
  // The null entry, index 3, marks the password: it leads to the branch that builds a label with
  // an eye. The loop reads titles and values by the same index, so both must keep the same order
  // and the same five entries.
  const std::string* values[] = {&credentials_.host, &credentials_.port, &credentials_.userName, nullptr,
                                 &credentials_.country};
  for (int i = 0; i < 5; ++i) {
    auto* title = textLabel(context_.tr(titles[i]), 10, kTitleColour, false, table);
    title->setFixedHeight(36);
    title->setContentsMargins(14, 0, 8, 0);
    title->setAttribute(Qt::WA_StyledBackground);
    // Added to the sheet the label already has, since setting the tint alone would throw away the
    // styling from textLabel.
    title->setStyleSheet(title->styleSheet() + QStringLiteral("QLabel { background: %1; }").arg(QLatin1String(kTableTint)));
    grid->addWidget(title, 0, i);
    QWidget* cell = nullptr;
    if (values[i]) {
      auto* value = textLabel(QString::fromStdString(*values[i]), 10, HomeStyle::kText, false, table);
      value->setTextInteractionFlags(Qt::NoTextInteraction);
      // The service's values are shown as they are, never read as markup.
      value->setTextFormat(Qt::PlainText);
      cell = value;
    } else {
      cell = new QWidget(table);
      auto* row = new QHBoxLayout(cell);
      row->setContentsMargins(0, 0, 0, 0);
      row->setSpacing(6);
      // Left empty here: showSecrets writes either the dots or the password, so the hidden state
      // is decided in one place.
      password_ = textLabel(QString(), 10, HomeStyle::kText, false, cell);
      password_->setTextFormat(Qt::PlainText);
      eye_ = iconButton(QStringLiteral("images/hide_password.png"), {20, 20}, cell);
      row->addWidget(password_);
      row->addWidget(eye_);
      row->addStretch();
      connect(eye_, &QPushButton::clicked, this, [this] {
        revealed_ = !revealed_;
        showSecrets();
      });
    }
    cell->setFixedHeight(40);
    cell->setContentsMargins(14, 0, 8, 0);
    grid->addWidget(cell, 1, i);
    grid->setColumnStretch(i, 1);
  }
  // The border belongs to the table, so the side margins need a box around it: 24 on each side of
  // a card 818 wide leaves the table at most 770.
  auto* box = new QWidget(this);
  auto* margins = new QVBoxLayout(box);
  margins->setContentsMargins(kUserPassSideMargin, 0, kUserPassSideMargin, 0);
  margins->addWidget(table);
  return box;
}

QWidget* UserPassView::formatRow() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(kUserPassSideMargin, 0, kUserPassSideMargin, 0);
  layout->setSpacing(12);
  layout->addWidget(textLabel(context_.tr("Set command format"), 10, HomeStyle::kText, false, row));
  // Opening the field only sets formatOpen_ to true. The list made in addFormatList is given the
  // same flag, and choose sets it back to false.
  formatField_ = new SearchDropDownField(kFormatFieldWidth, formatName(1),
                                         {formatText_, formatOpen_, formatArrowHover_, {}, [this] { formatOpen_.set(true); }},
                                         row);
  // Read-only, so the user cannot type a format that does not exist; the text changes through
  // formatText_.
  formatField_->edit()->setReadOnly(true);
  layout->addWidget(formatField_);
  layout->addStretch();
  return row;
}

QWidget* UserPassView::lineRow() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(kUserPassSideMargin, 0, kUserPassSideMargin, 0);
  layout->setSpacing(16);
  line_ = textLabel(QString(), 11, HomeStyle::kText, false, row);
  line_->setTextFormat(Qt::PlainText);
  line_->setObjectName(QStringLiteral("credentialLine"));
  line_->setMinimumWidth(0);
  line_->setFixedHeight(kCopySize.height());
  line_->setContentsMargins(14, 0, 14, 0);
  line_->setAttribute(Qt::WA_StyledBackground);
  line_->setStyleSheet(line_->styleSheet() +
                       QStringLiteral("QLabel#credentialLine { background: %1; border-radius: 6px; }").arg(QLatin1String(kTableTint)));
  layout->addWidget(line_, 1);
  copy_ = primaryButton(context_.tr("Copy"), row);
  copy_->setFixedSize(kCopySize);
  layout->addWidget(copy_);
  connect(copy_, &QPushButton::clicked, this, [this] { copy(); });
  return row;
}

void UserPassView::addFormatList() {
  // Picking the third row gives index 2 and so format 3.
  formatList_ = new HomeSearchView(this, formatField_, formatOpen_, [this](int index) { choose(index + 1); });
  QStringList names;
  for (int format = 1; format <= kFormats; ++format) names.append(formatName(format));
  formatList_->setTexts(names);
}

// A number outside 1 to 3 changes nothing. format_ has to be set before showSecrets runs, because
// the line is built from it. The text goes to this card's field, while selectStaticFormat passes
// the choice to the shared settings.
void UserPassView::choose(int format) {
  if (format < 1 || format > kFormats) return;
  format_ = format;
  formatOpen_.set(false);
  formatText_.set(formatName(format).toStdString());
  context_.home.settingViewModel.selectStaticFormat(format);
  showSecrets();
}

QString UserPassView::line() const { return lineWith(credentials_.password); }

// The password is a parameter so that one method builds both the line to copy and the masked one.
// Host and port are joined first: host h and port 8000 become h:8000.
QString UserPassView::lineWith(const std::string& password) const {
  const std::string forward = credentials_.host + ":" + credentials_.port;
  return QString::fromStdString(HomeSettingViewModel::directConnectionText(format_, forward, credentials_.userName, password));
}

// While hidden, the mask goes through the same formatting as the password would, so the line keeps
// its shape. The mask is eight dots for every password and so does not tell its length.
void UserPassView::showSecrets() {
  const QString mask = QString::fromUtf8(kMask);
  password_->setText(revealed_ ? QString::fromStdString(credentials_.password) : mask);
  line_->setText(lineWith(revealed_ ? credentials_.password : mask.toStdString()));
  const QString image = revealed_ ? QStringLiteral("images/show_password.png") : QStringLiteral("images/hide_password.png");
  eye_->setIcon(QIcon(AppImages::pixmap(image)));
}

void UserPassView::copy() {
  // Taken from line() and not from the label, whose text may hold the dots.
  clipboard_(line());
  // Shown as written in every language.
  if (context_.toaster) context_.toaster->showToast(ToastKind::success, context_.tr("复制成功"));
}

}  // namespace app
