/*
 * Builds the feedback card: a title bar over two tabs, one with the question form and one with the
 * contact details. The choices and typed text live in the feedback view model: clicks and edits
 * write to its observables, and watches on those update the widgets. The builders create widgets
 * without text, and retranslate() then fills them in, so it can run only once the title bar and
 * both panels exist. Submit goes through the view model, which is given a callback that closes the
 * dialog.
 */
#include "pages/home/view/HomeFeedbackView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "common/DialogHost.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"

namespace app {
namespace {

constexpr const char* kLightBlue = "#66B6FF";

QString tabStyle(bool selected) {
  return selected ? QStringLiteral("QPushButton { background: %1; color: white; font-weight: 600; border: none;"
                                   " border-radius: 6px; font-size: 11pt; }")
                        .arg(QLatin1String(HomeStyle::kBlue))
                  : QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px;"
                                   " font-size: 11pt; }")
                        .arg(QLatin1String(HomeStyle::kBand), QLatin1String(HomeStyle::kGrey));
}

QString underlinedLinkStyle(const char* color, int pointSize) {
  return QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; color: %1;"
                        " font-size: %2pt; text-decoration: underline; }")
      .arg(QLatin1String(color))
      .arg(pointSize);
}

// These are bare declarations without a selector. Callers wrap them in a rule for their own widget
// type and add the padding there.
QString fieldStyle() {
  return QStringLiteral("border: 1px solid %1; border-radius: 6px; background: white; color: %2; font-size: 10pt;")
      .arg(QLatin1String(HomeStyle::kBorder), QLatin1String(HomeStyle::kText));
}

// A link that turns lighter while the pointer is over it, through the view model's flag.
void followHover(QPushButton* link, Observable<bool>& hover, int pointSize) {
  // The pointer only sets the flag, and the watch below does the colouring. The link thus follows
  // the flag whoever changes it.
  new HoverTracker(link, [&hover](bool on) { hover.set(on); });
  watchWhileAlive<bool>(link, hover, [link, pointSize](bool on) {
    link->setStyleSheet(underlinedLinkStyle(on ? kLightBlue : HomeStyle::kBlue, pointSize));
  });
  // A link destroyed under the pointer gets no leave event, so the flag would stay true and the
  // link of the next dialog could start out lit. The flag is captured by reference and must
  // outlive the link.
  QObject::connect(link, &QObject::destroyed, [&hover] { hover.set(false); });
}

// The line has no parent yet; the layout it is added to hands it to the panel.
QFrame* divider() {
  auto* line = new QFrame;
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(HomeStyle::kBorder)));
  return line;
}

}  // namespace

HomeFeedbackView::HomeFeedbackView(const HomeViewContext& context, QWidget* parent)
    : QFrame(parent), context_(context), form_(context.home.feedbackViewModel) {
  styleAlertCard(this, kSize.width());
  setFixedSize(kSize);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 0, 24, 24);
  layout->setSpacing(0);
  layout->addWidget(buildTitleBar());

  questionTab_ = new QPushButton;
  connectTab_ = new QPushButton;
  auto* tabs = new QHBoxLayout;
  tabs->setSpacing(12);
  for (auto* tab : {questionTab_, connectTab_}) {
    tab->setFixedHeight(36);
    tab->setCursor(Qt::PointingHandCursor);
    // Without a focus policy, a click on a tab leaves the keyboard focus where it was.
    tab->setFocusPolicy(Qt::NoFocus);
    tabs->addWidget(tab);
  }
  tabs->addStretch();
  layout->addLayout(tabs);
  layout->addSpacing(16);

  panel_ = new QStackedWidget;
  // The order of these two calls fixes the page numbers that showTab() uses: 0 for the question
  // form, 1 for the contact details.
  panel_->addWidget(buildQuestionPanel());
  panel_->addWidget(buildConnectPanel());
  layout->addWidget(panel_, 1);

  // All labels and buttons exist from here on. This also sizes the tabs, which need their final
  // texts for that.
  retranslate();
  connect(close_, &QPushButton::clicked, this, [this] { context_.host.close(this); });
  connect(helpCenter_, &QPushButton::clicked, this,
          [this] { context_.home.jumpBrowser(context_.home.configModel().s5_help_url); });
  connect(questionTab_, &QPushButton::clicked, this, [this] { form_.feedbackTabIndex.set(FeedbackViewModel::kQuestionTab); });
  connect(connectTab_, &QPushButton::clicked, this, [this] { form_.feedbackTabIndex.set(FeedbackViewModel::kConnectTab); });
  watchWhileAlive<int>(this, form_.feedbackTabIndex, [this](int tab) { showTab(tab); });
}

// Assigns the close button and the help link that the constructor connects later, so it has to run
// before those connections are made.
QWidget* HomeFeedbackView::buildTitleBar() {
  auto* bar = new QWidget;
  bar->setFixedHeight(60);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  title_ = textLabel({}, 14, HomeStyle::kText, true);
  visit_ = textLabel({}, 10, HomeStyle::kGrey);
  helpCenter_ = linkButton({}, true, HomeStyle::kBlue);
  close_ = iconButton(QStringLiteral("images/PortForwardList_close.png"), {16, 16});
  followHover(helpCenter_, form_.isHelpCenterHover, 10);
  row->addWidget(imageLabel(QStringLiteral("images/personalCenter_logo.png")));
  row->addWidget(title_);
  row->addStretch();
  // The word and its link sit in a row of their own, 4 apart, so that they read as one phrase
  // within the wider spacing of the bar.
  auto* visit = new QHBoxLayout;
  visit->setSpacing(4);
  visit->addWidget(visit_);
  visit->addWidget(helpCenter_);
  row->addLayout(visit);
  row->addSpacing(16);
  row->addWidget(close_);
  return bar;
}

// A required field's name, with its red mark.
QLabel* HomeFeedbackView::requiredLabel(QLabel* text) {
  // The red mark is an HTML span that retranslate() puts into the text, so the label must treat it
  // as markup.
  text->setTextFormat(Qt::RichText);
  return text;
}

// Creates the form and then ties it to the view model. The watches come last because their
// handlers touch the choices, the description and the submit button built above.
QWidget* HomeFeedbackView::buildQuestionPanel() {
  auto* panel = new QWidget;
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);

  typeLabel_ = requiredLabel(textLabel({}, 11, HomeStyle::kText, true));
  column->addWidget(typeLabel_);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(24);
  grid->setVerticalSpacing(10);
  for (int type = 1; type <= FeedbackViewModel::kQuestionTypeCount; ++type) {
    auto* choice = new QPushButton;
    choice->setFlat(true);
    choice->setCursor(Qt::PointingHandCursor);
    choice->setFocusPolicy(Qt::NoFocus);
    choice->setIconSize({14, 14});
    connect(choice, &QPushButton::clicked, this, [this, type] { form_.questionType.set(type); });
    // Question types count from 1 and the array from 0, so type 1 is kept in slot 0.
    types_[static_cast<std::size_t>(type - 1)] = choice;
    // Choices fill two columns row by row: type 1 goes to row 0, column 0, type 2 to row 0, column
    // 1, and type 3 to row 1, column 0.
    grid->addWidget(choice, (type - 1) / 2, (type - 1) % 2, Qt::AlignLeft);
  }
  // The second column takes the spare width, which keeps the choices together at the left.
  grid->setColumnStretch(1, 1);
  column->addLayout(grid);
  column->addSpacing(8);

  descriptionLabel_ = requiredLabel(textLabel({}, 11, HomeStyle::kText, true));
  column->addWidget(descriptionLabel_);
  description_ = new QPlainTextEdit;
  description_->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 padding: 6px; }").arg(fieldStyle()));
  // The Tab key moves on to the next field instead of typing a tab into the text.
  description_->setTabChangesFocus(true);
  // Four lines and the field's padding.
  description_->setFixedHeight(description_->fontMetrics().lineSpacing() * 4 + 24);
  column->addWidget(description_);

  contactLabel_ = textLabel({}, 11, HomeStyle::kText, true);
  column->addWidget(contactLabel_);
  auto* contactRow = new QHBoxLayout;
  contactRow->setSpacing(12);
  contactHint_ = textLabel({}, 10, HomeStyle::kGrey);
  contact_ = new QLineEdit;
  contact_->setFixedHeight(36);
  contact_->setStyleSheet(QStringLiteral("QLineEdit { %1 padding: 0 10px; }").arg(fieldStyle()));
  bindLineEdit(contact_, form_.contactController);
  contactRow->addWidget(contactHint_);
  contactRow->addWidget(contact_, 1);
  column->addLayout(contactRow);
  column->addStretch();

  submit_ = primaryButton({});
  submit_->setFixedSize(160, 40);
  column->addWidget(submit_, 0, Qt::AlignHCenter);

  watchWhileAlive<std::int64_t>(panel, form_.questionType, [this](std::int64_t type) { showQuestionType(type); });
  watchWhileAlive<std::string>(panel, form_.descriptionController,
                               [this](const std::string& text) { showDescription(text); });
  // This is the other half of the link with descriptionController: edits go to the view model
  // here, and changes of the view model come back through the watch above. Both handlers compare
  // first, so the two don't chase each other.
  connect(description_, &QPlainTextEdit::textChanged, this, [this] { takeDescription(); });
  // The button is disabled while a message is being sent, so a second click can't send it again.
  watchWhileAlive<bool>(panel, form_.isSending, [this](bool sending) { submit_->setEnabled(!sending); });
  connect(submit_, &QPushButton::clicked, this, [this] {
    // The callback may run after the user has closed the dialog. The guarded pointer is null by
    // then, and the callback does nothing.
    QPointer<HomeFeedbackView> self(this);
    form_.feedback([self] {
      if (self) self->context_.host.close(self);
    });
  });
  return panel;
}

// Shows contact details only, so apart from the hover flag there is nothing here to keep in step
// with the view model.
QWidget* HomeFeedbackView::buildConnectPanel() {
  auto* panel = new QWidget;
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 12, 0, 0);
  column->setSpacing(18);

  auto* mailRow = new QHBoxLayout;
  mailRow->setSpacing(14);
  emailAddress_ = textLabel({}, 12, HomeStyle::kText, true);
  emailAddress_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  copy_ = secondaryButton({}, {72, 28});
  // The smaller font depends on the exact wording in the button's style sheet; with any other
  // wording the size stays as it was.
  copy_->setStyleSheet(copy_->styleSheet().replace(QLatin1String("font-size: 12pt"), QLatin1String("font-size: 10pt")));
  mailRow->addWidget(imageLabel(QStringLiteral("images/feedback/email.png")));
  mailRow->addWidget(emailAddress_);
  mailRow->addWidget(copy_);
  mailRow->addStretch();
  column->addLayout(mailRow);
  column->addWidget(divider());

  auto* chatRow = new QHBoxLayout;
  chatRow->setSpacing(14);
  contactVia_ = textLabel({}, 12, HomeStyle::kText);
  telegram_ = linkButton({}, true, HomeStyle::kBlue);
  followHover(telegram_, form_.isTelegramHover, 12);
  chatRow->addWidget(imageLabel(QStringLiteral("images/feedback/chat.png")));
  auto* via = new QHBoxLayout;
  via->setSpacing(4);
  via->addWidget(contactVia_);
  via->addWidget(telegram_);
  chatRow->addLayout(via);
  chatRow->addStretch();
  column->addLayout(chatRow);
  column->addWidget(divider());
  welcome_ = textLabel({}, 11, HomeStyle::kGrey);
  column->addWidget(welcome_);
  column->addStretch();

  connect(copy_, &QPushButton::clicked, this, [this] { form_.copyEmail(supportEmail()); });
  // The address is read from the configuration at the click, so a configuration that arrives while
  // the dialog is open is still used.
  connect(telegram_, &QPushButton::clicked, this, [this] { context_.home.jumpBrowser(context_.home.configModel().telegram); });
  return panel;
}

// The one support address of the application, as the other screens show it; the service's
// configuration may name another, which would leave the user with two.
std::string HomeFeedbackView::supportEmail() const { return context_.supportEmail.toStdString(); }

// Sets all texts in one place and then redoes what depends on their length: the copy button and
// the common width of the tabs.
void HomeFeedbackView::retranslate() {
  const auto& tr = context_.tr;
  const auto required = [&](const char* key) {
    // The translation is escaped, so a character such as an ampersand appears as itself in the
    // rich text. Both values go in through one arg() call, so a percent sign with a digit inside
    // the translation is not taken for a placeholder.
    return QStringLiteral("%1<span style=\"color: %2;\"> *</span>").arg(tr(key).toHtmlEscaped(), QLatin1String(HomeStyle::kRed));
  };
  title_->setText(tr("Feedback"));
  visit_->setText(tr("Visit"));
  helpCenter_->setText(tr("Help Center"));
  questionTab_->setText(tr("Question"));
  connectTab_->setText(tr("Connect us"));
  typeLabel_->setText(required("Type"));
  for (int type = 1; type <= FeedbackViewModel::kQuestionTypeCount; ++type) {
    // The leading space keeps the text off the radio icon.
    typeChoice(type)->setText(QStringLiteral(" ") + tr(FeedbackViewModel::questionTypeText(type)));
  }
  descriptionLabel_->setText(required("Detailed description"));
  description_->setPlaceholderText(tr("Please write down your problems and suggestions for this product..."));
  contactLabel_->setText(tr("Contact details"));
  contactHint_->setText(tr("E-mail or Telegram"));
  contact_->setPlaceholderText(tr("Enter"));
  submit_->setText(tr("Submit"));
  emailAddress_->setText(QString::fromStdString(supportEmail()));
  copy_->setText(tr("Copy"));
  fitToText(copy_, 72);
  contactVia_->setText(tr("Contact customer via"));
  telegram_->setText(tr("telegram"));
  welcome_->setText(tr("Welcome to contact and cooperate!"));
  // The tabs need their style sheets before they are measured, because the font size comes from
  // there.
  showTab(form_.feedbackTabIndex());
  // Both tabs as wide as the wider text in bold, so selecting one moves nothing.
  connectTab_->ensurePolished();
  QFont bold = connectTab_->font();
  bold.setWeight(QFont::DemiBold);
  const QFontMetrics metrics(bold);
  // Each text gets 32 for its sides, with 130 as the least width. Texts of 80 and 110 give 112 and
  // 142, so both tabs become 142 wide.
  const int width = std::max({130, metrics.horizontalAdvance(questionTab_->text()) + 32,
                              metrics.horizontalAdvance(connectTab_->text()) + 32});
  questionTab_->setFixedWidth(width);
  connectTab_->setFixedWidth(width);
}

// Any value other than kConnectTab shows the question form, so an unexpected index still leaves a
// usable page.
void HomeFeedbackView::showTab(int tab) {
  const bool connectShown = tab == FeedbackViewModel::kConnectTab;
  questionTab_->setStyleSheet(tabStyle(!connectShown));
  connectTab_->setStyleSheet(tabStyle(connectShown));
  panel_->setCurrentIndex(connectShown ? 1 : 0);
}

// All choices are restyled on each change, which also clears the one chosen before. A value
// outside the range of types leaves every choice unselected.
void HomeFeedbackView::showQuestionType(std::int64_t chosen) {
  for (int type = 1; type <= FeedbackViewModel::kQuestionTypeCount; ++type) {
    const bool on = type == chosen;
    auto* choice = typeChoice(type);
    choice->setIcon(QIcon(AppImages::pixmap(on ? QStringLiteral("images/feedback/radio_sel.png")
                                                : QStringLiteral("images/feedback/radio_nor.png"))));
    choice->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0;"
                                         " font-size: 10pt; color: %1; text-align: left; }")
                              .arg(QLatin1String(on ? HomeStyle::kText : HomeStyle::kGrey)));
  }
}

// The description goes out as typed, however long.
void HomeFeedbackView::takeDescription() {
  // The comparison avoids setting the observable to the text it already holds, which would only
  // notify its watchers for nothing.
  const std::string typed = description_->toPlainText().toStdString();
  if (form_.descriptionController() != typed) form_.descriptionController.set(typed);
}

void HomeFeedbackView::showDescription(const std::string& text) {
  const QString shown = QString::fromStdString(text);
  // While the user types, the view model's notification comes back here with the same text.
  // Returning early matters, because setPlainText() would send the cursor to the start and drop
  // the undo history at each key.
  if (description_->toPlainText() == shown) return;
  // A text coming from the view model must not be reported back as an edit, so textChanged is held
  // back until the function returns.
  const QSignalBlocker quiet(description_);
  description_->setPlainText(shown);
}

}  // namespace app
