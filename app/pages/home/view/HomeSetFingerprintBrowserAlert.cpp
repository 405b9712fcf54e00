/*
 * Shows the fingerprint browser dialog: a table of profiles between a title bar, two rows of
 * switches and a footer with tutorials. Control runs in a circle: a click only calls the view
 * model, and the watches on its values then redraw the switch pictures and the table. The buttons,
 * the texts and the table are created in the initializer list, and the builder methods merely
 * place them, so each builder is meant to run once, from the constructor.
 */
#include "pages/home/view/HomeSetFingerprintBrowserAlert.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/DialogHost.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/FingerprintProfileTable.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"

namespace app {
namespace {

constexpr int kMargin = 24;
constexpr const char* kAccent = "#0086FF";

// The state is shown by the picture alone; the button keeps none of its own.
void showSwitch(QPushButton* button, const QString& on, const QString& off, bool value) {
  button->setIcon(QIcon(AppImages::pixmap(value ? on : off)));
}

QPushButton* tutorialButton(const QString& text) {
  auto* button = new QPushButton(text);
  button->setFixedHeight(30);
  button->setMinimumWidth(96);
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::NoFocus);
  // The radius of 15 is half the fixed height of 30, which makes the ends round. The single
  // argument fills both places marked %1.
  button->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1;"
                                       " border-radius: 15px; padding: 0 16px; font-size: 9pt; }"
                                       "QPushButton:hover { background: #E6F2FF; }")
                            .arg(QLatin1String(kAccent)));
  return button;
}

}  // namespace

// Builds the dialog without a parent and hands it to the host. The address is asked for first, and
// one that changes later still reaches the table through the watch on deviceIp.
HomeSetFingerprintBrowserAlert* HomeSetFingerprintBrowserAlert::open(HomePageController& home, DialogHost& host,
                                                                     Translate tr) {
  // Every row shows the address the browsers reach the local ports at.
  home.refreshDeviceIp();
  auto* dialog = new HomeSetFingerprintBrowserAlert(home, host, std::move(tr));
  DialogOptions options;
  options.barrierDismissible = true;
  host.push(dialog, options);
  return dialog;
}

// Members are initialised in the order of their declaration, whatever the order of this list, so
// tr_ must be declared before the members whose texts use it, and model_ before table_. The
// parameter tr is moved from here, so later code has to use tr_.
HomeSetFingerprintBrowserAlert::HomeSetFingerprintBrowserAlert(HomePageController& home, DialogHost& host,
                                                               Translate tr, QWidget* parent)
    : QFrame(parent),
      home_(home),
      viewModel_(home.fingerprintBrowserViewModel),
      host_(host),
      tr_(std::move(tr)),
      close_(iconButton(QStringLiteral("images/PortForwardList_close.png"), {16, 16})),
      detection_(iconButton(QStringLiteral("images/fingerprintBrowser/switch_off.png"), {44, 24})),
      refresh_(linkButton(tr_("Refresh"), true, kAccent)),
      restart_(iconButton(QStringLiteral("images/fingerprintBrowser/check_off.png"), {16, 16})),
      restartText_(textLabel(tr_("Proxy changes automatically restart the browser"), 10, SignInStyle::kText)),
      bitTutorial_(tutorialButton(tr_("Tutorial"))),
      adsTutorial_(tutorialButton(tr_("Tutorial"))),
      model_(new FingerprintProfileTableModel({tr_("Sequence"), tr_("Group"), tr_("Window Name"), tr_("Local IP"),
                                               tr_("Port"), tr_("Country"), tr_("Remark"), tr_("Operate")},
                                              this)),
      table_(new FingerprintProfileTable(model_, [this](int row) {
        // The row number is passed on unchanged as the profile's index, so the table must keep the
        // order the view model counts in; sorting the rows alone would switch another profile. A
        // negative row would become a huge index through the cast.
        viewModel_.switchProfile(static_cast<std::size_t>(row));
      })) {
  setObjectName(QStringLiteral("fingerprintBrowserAlert"));
  setFixedSize(kSize);
  // Tied to the object name so that the white rounded background stays off the frames and labels
  // inside.
  setStyleSheet(QStringLiteral("QFrame#fingerprintBrowserAlert { background: white; border-radius: 12px; }"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(titleBar());
  // Only the middle part has side margins. The title bar and the footer stay outside it, so the
  // footer's colour runs to the edges of the dialog.
  auto* body = new QVBoxLayout;
  body->setContentsMargins(kMargin, 0, kMargin, 0);
  body->setSpacing(0);
  body->addWidget(detectionRow());
  // The title bar and the two switch rows have fixed heights, and the stretch gives the table what
  // remains.
  body->addWidget(table_, 1);
  body->addWidget(restartRow());
  layout->addLayout(body, 1);
  layout->addWidget(footer());

  connect(close_, &QPushButton::clicked, this, [this] { host_.close(this); });
  // The picture is not changed here. It follows isOpenDetection through the watch below, so it
  // also stays right when the value changes from elsewhere; the restart box works the same way.
  connect(detection_, &QPushButton::clicked, this, [this] { viewModel_.switchDetection(); });
  connect(refresh_, &QPushButton::clicked, this, [this] { viewModel_.refreshBrowserList(); });
  connect(restart_, &QPushButton::clicked, this, [this] { viewModel_.switchAutoRestart(); });
  connect(bitTutorial_, &QPushButton::clicked, this, [this] { viewModel_.openTutorial(FingerprintBrowser::bitBrowser); });
  connect(adsTutorial_, &QPushButton::clicked, this, [this] { viewModel_.openTutorial(FingerprintBrowser::adsPower); });

  // The table depends on the list, the device address and the detection switch, and each of them
  // redraws it in full.
  watchWhileAlive<std::vector<FingerprintBrowserModel>>(this, viewModel_.browserList, [this](const auto&) { redrawTable(); });
  watchWhileAlive<std::string>(this, home_.deviceIp, [this](const auto&) { redrawTable(); });
  watchWhileAlive<bool>(this, viewModel_.isOpenDetection, [this](bool on) {
    showSwitch(detection_, QStringLiteral("images/fingerprintBrowser/switch_on.png"),
               QStringLiteral("images/fingerprintBrowser/switch_off.png"), on);
    redrawTable();
  });
  watchWhileAlive<bool>(this, viewModel_.isAutoRestart, [this](bool on) {
    showSwitch(restart_, QStringLiteral("images/fingerprintBrowser/check_on.png"),
               QStringLiteral("images/fingerprintBrowser/check_off.png"), on);
  });
}

// Reads all three values afresh instead of taking the one that changed, so the order in which the
// changes arrive does not matter.
void HomeSetFingerprintBrowserAlert::redrawTable() {
  model_->show(viewModel_.browserList(), viewModel_.isOpenDetection(), QString::fromStdString(home_.deviceIp()));
}

QWidget* HomeSetFingerprintBrowserAlert::titleBar() {
  auto* bar = new QWidget;
  bar->setFixedHeight(56);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(kMargin, 0, kMargin, 0);
  row->setSpacing(8);
  row->addWidget(imageLabel(QStringLiteral("images/PortForwardList_logo.png")));
  row->addWidget(textLabel(tr_("Fingerprint browser"), 13, SignInStyle::kText, true));
  // The stretch takes up the free width and holds the close button at the right edge.
  row->addStretch(1);
  row->addWidget(close_);
  return bar;
}

QWidget* HomeSetFingerprintBrowserAlert::detectionRow() {
  auto* panel = new QWidget;
  panel->setFixedHeight(48);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  row->addWidget(textLabel(tr_("Whether to open detection"), 11, SignInStyle::kText));
  row->addWidget(detection_);
  row->addStretch(1);
  row->addWidget(refresh_);
  return panel;
}

QWidget* HomeSetFingerprintBrowserAlert::restartRow() {
  auto* panel = new QWidget;
  panel->setFixedHeight(44);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(restart_);
  row->addWidget(restartText_);
  row->addStretch(1);
  return panel;
}

// The card's layout becomes the parent's means of taking over the tutorial button, and a widget
// has one parent, so each card needs a button of its own.
QWidget* HomeSetFingerprintBrowserAlert::browserCard(const QString& logo, const QString& name, QPushButton* tutorial) {
  auto* card = new QFrame;
  card->setObjectName(QStringLiteral("browserCard"));
  card->setFixedHeight(64);
  card->setStyleSheet(QStringLiteral("QFrame#browserCard { background: white; border-radius: 8px; }"));
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(16, 0, 16, 0);
  row->setSpacing(10);
  row->addWidget(imageLabel(logo));
  row->addWidget(textLabel(name, 12, SignInStyle::kText, true));
  row->addStretch(1);
  row->addWidget(tutorial);
  return card;
}

QWidget* HomeSetFingerprintBrowserAlert::footer() {
  auto* panel = new QFrame;
  panel->setObjectName(QStringLiteral("fingerprintFooter"));
  // The lower corners repeat the dialog's radius of 12, because the footer paints over the
  // dialog's own background there and would otherwise show square corners.
  panel->setStyleSheet(QStringLiteral("QFrame#fingerprintFooter { background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                                      " stop:0 #EEF5FF, stop:1 #F4F1FF); border-bottom-left-radius: 12px;"
                                      " border-bottom-right-radius: 12px; }"));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(kMargin, 14, kMargin, 18);
  column->setSpacing(12);
  auto* heading = new QHBoxLayout;
  heading->setSpacing(8);
  auto* marker = new QFrame;
  marker->setFixedSize(4, 14);
  marker->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(QLatin1String(kAccent)));
  heading->addWidget(marker);
  heading->addWidget(textLabel(tr_("Current supported fingerprint browser"), 10, SignInStyle::kText, true));
  heading->addStretch(1);
  column->addLayout(heading);
  auto* cards = new QHBoxLayout;
  cards->setSpacing(16);
  // The browser names are product names and are passed as they are, without going through tr_.
  cards->addWidget(browserCard(QStringLiteral("images/fingerprintBrowser/bit_logo.png"), QStringLiteral("BitBrowser"),
                               bitTutorial_));
  cards->addWidget(browserCard(QStringLiteral("images/fingerprintBrowser/ads_logo.png"), QStringLiteral("AdsPower"),
                               adsTutorial_));
  column->addLayout(cards);
  return panel;
}

}  // namespace app
