/*
 * Builds the general settings pane as a scroll area over one content widget, with its text fields
 * bound to observables of the settings view model. An edit and its saving are separate steps: the
 * button beside a field calls the view model, which returns an outcome for the port range and the
 * API domains. When that is needsConfirmation, a card asks the user; agreeing repeats the call
 * with its flag set, and declining puts the values in effect back into the fields. The launch
 * switch draws itself from two observables of the same view model.
 */
#include "pages/home/view/settings/HomeSettingRightView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>

#include "common/DialogHost.h"
#include "http/RequestApi.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/ispProxy/HomeSearchView.h"
#include "pages/home/view/ispProxy/SearchDropDownField.h"
#include "pages/home/view/settings/SettingsInputFilter.h"
#include "pages/home/view/settings/SettingsWidgets.h"
#include "pages/home/viewModel/HomeSettingViewModel.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"

namespace app {
namespace {

constexpr int kSettingsSideMargin = 30;

QWidget* settingsDivider() {
  auto* line = new QFrame;
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(HomeStyle::kBorder)));
  return line;
}

// The stretch at the end takes the spare width, so the widgets stay together on the left. The
// layout has no parent yet; the caller has to pass it to addLayout, which takes it over.
QHBoxLayout* rowOf(std::initializer_list<QWidget*> widgets) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  for (auto* widget : widgets) row->addWidget(widget);
  row->addStretch(1);
  return row;
}

// The layout is always a QVBoxLayout, which layoutOf relies on. Made without a parent, the widget
// belongs to the caller until a layout or setWidget takes it.
QWidget* column(QWidget* parent = nullptr) {
  auto* widget = new QWidget(parent);
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  return widget;
}

// The cast is unchecked, so pass only widgets made by column(): with another kind of layout the
// result would be undefined.
QVBoxLayout* layoutOf(QWidget* widget) { return static_cast<QVBoxLayout*>(widget->layout()); }

}  // namespace

// ---- launch at login ----

LaunchToggle::LaunchToggle(HomeSettingViewModel& settings, QWidget* parent) : QPushButton(parent), settings_(settings) {
  styleFlatIconButton(this, kSize);
  // Picture and hover state live in the view model's observables, so both watches lead to the same
  // showState, which reads the two values afresh.
  watchWhileAlive<bool>(this, settings_.isLaunchAtStartup, [this](bool) { showState(); });
  watchWhileAlive<bool>(this, settings_.isLaunchHover, [this](bool) { showState(); });
  // The click does not touch the picture. It changes when isLaunchAtStartup does, so a toggle that
  // leaves that value as it was leaves the picture too.
  connect(this, &QPushButton::clicked, this, [this] { settings_.toggleLaunchAtStartup(); });
}

void LaunchToggle::showState() {
  const bool on = settings_.isLaunchAtStartup();
  const bool hover = settings_.isLaunchHover();
  // On with the pointer over it gives images/launch_select_hov.png; off without it gives
  // images/launch_unselect_nor.png. All four combinations need an image of that name.
  image_ = QStringLiteral("images/launch_%1_%2.png")
               .arg(on ? QLatin1String("select") : QLatin1String("unselect"),
                    hover ? QLatin1String("hov") : QLatin1String("nor"));
  setIcon(QIcon(AppImages::pixmap(image_)));
}

void LaunchToggle::enterEvent(QEnterEvent* event) {
  // The base class goes first, so the button keeps its usual hover handling besides the shared
  // flag.
  QPushButton::enterEvent(event);
  settings_.isLaunchHover.set(true);
}

void LaunchToggle::leaveEvent(QEvent* event) {
  QPushButton::leaveEvent(event);
  settings_.isLaunchHover.set(false);
}

// ---- the pane ----

HomeSettingRightView::HomeSettingRightView(const HomeViewContext& context, QWidget* parent)
    : QScrollArea(parent), context_(context), settings_(context.home.settingViewModel), content_(column()) {
  // An edit of the range that was never applied lasts only while its pane is shown: coming
  // back to the pane, or a language switch that rebuilds it, shows the range in effect.
  settings_.showPortRangeInEffect();
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setStyleSheet(QStringLiteral("QScrollArea { background: white; }"));
  content_->setObjectName(QStringLiteral("settingsGeneral"));
  content_->setStyleSheet(QStringLiteral("QWidget#settingsGeneral { background: white; }"));
  auto* layout = layoutOf(content_);
  layout->setContentsMargins(kSettingsSideMargin, 24, kSettingsSideMargin, 24);
  layout->setSpacing(18);
  layout->addWidget(generalSection());
  layout->addWidget(settingsDivider());
  layout->addWidget(staticSection());
  layout->addWidget(settingsDivider());
  layout->addWidget(browserSection());
  layout->addWidget(settingsDivider());
  layout->addWidget(launchSection());
  layout->addStretch(1);
  // From here the scroll area owns content_, and the destructor has to take it back before
  // deleting it.
  setWidget(content_);

  // Over the pane, under its field; the home controller's pop-up family opens and closes it.
  formatList_ = new HomeSearchView(content_, format_, settings_.isShowFormatView,
                                   [this](int index) { settings_.selectStaticFormat(index + 1); });
  // The order is the mapping: the callback above turns row 0 into format 1, so the names must stay
  // in format order.
  formatList_->setTexts({QString::fromLatin1(HomeSettingViewModel::staticFormatText(1)),
                         QString::fromLatin1(HomeSettingViewModel::staticFormatText(2)),
                         QString::fromLatin1(HomeSettingViewModel::staticFormatText(3))});
}

// Left to the base class, the content would be deleted only after this class's members are gone,
// though the format field in it works with formatArrowHover_. Taking it out and deleting it here
// ends the widgets while those members still exist.
HomeSettingRightView::~HomeSettingRightView() { delete takeWidget(); }

// The edit is bound to the observable it is given, so text must be a lasting object; the callers
// pass members of the view model. The edit has no parent until a row takes it in.
QLineEdit* HomeSettingRightView::field(Observable<std::string>& text, const QString& hint, int width) {
  auto* edit = new QLineEdit;
  edit->setPlaceholderText(hint);
  styleSettingsField(edit, width);
  bindLineEdit(edit, text);
  return edit;
}

QWidget* HomeSettingRightView::generalSection() {
  const auto& tr = context_.tr;
  auto* section = column();
  auto* layout = layoutOf(section);
  layout->addWidget(settingsSectionHeader(tr("General Settings")));

  beginPort_ = field(settings_.beginPortController, tr("Enter"), 110);
  endPort_ = field(settings_.endPortController, tr("Enter"), 110);
  // No filter: a keystroke the field dropped would change the number silently ("70000"
  // becoming "7000"); "Used" says what is wrong with the text instead.
  // Its own key: "Used" is also the state of a bound port, which other languages word apart.
  used_ = settingsButton(tr("Use port range"));
  layout->addLayout(rowOf({settingsLabel(tr("Start Port:")), beginPort_, settingsLabel(tr("End Port:")), endPort_, used_}));
  layout->addWidget(settingsNote(tr("[Ps: The range of port values is 1025-65535]")));
  // The first attempt always passes false, so ports that would be freed lead to a question before
  // anything is confirmed.
  connect(used_, &QPushButton::clicked, this, [this] { usePortRange(false); });

  layout->addWidget(settingsLabel(tr("代理列表中限制国家选择")));
  limitCountry_ = field(settings_.limitCountryController, tr("all"), 300);
  limitCountrySave_ = settingsButton(tr("Save"));
  layout->addLayout(rowOf({limitCountry_, limitCountrySave_}));
  layout->addWidget(settingsNote(tr("[例如：US，CA，GB或All代表无限制]")));
  // The countries are read at the click, not when the pane is built, so a list that arrived or
  // changed in between is the one used.
  connect(limitCountrySave_, &QPushButton::clicked, this,
          [this] { settings_.limitCountryUsed(context_.home.searchViewModel.allCountryModels()); });

  layout->addWidget(settingsLabel(tr("设置proxylist线路冻结时间")));
  freeze_ = field(settings_.freezeTimeController, tr("0-48") + tr("小时"), 140);
  // The field is the validator's parent, so the validator is deleted with it.
  freeze_->setValidator(new DigitsValidator(kFreezeDigits, 99, freeze_));
  freezeSave_ = settingsButton(tr("Save"));
  layout->addLayout(rowOf({freeze_, freezeSave_}));
  layout->addWidget(settingsNote(tr("[设置时间后，提取过的IP在设置时间内不再展示]")));
  connect(freezeSave_, &QPushButton::clicked, this, [this] { settings_.setFreezeTime(); });
  return section;
}

QWidget* HomeSettingRightView::staticSection() {
  const auto& tr = context_.tr;
  auto* section = column();
  auto* layout = layoutOf(section);
  layout->addWidget(settingsSectionHeader(tr("Static residential proxies")));
  layout->addWidget(settingsLabel(tr("Set command format")));
  auto& home = context_.home;
  // The field and the list made at the end of the constructor share isShowFormatView. Opening goes
  // through the home controller, not straight to that flag.
  format_ = new SearchDropDownField(kFormatFieldWidth, QString::fromLatin1(HomeSettingViewModel::staticFormatText(1)),
                                    {settings_.staticFormatController, settings_.isShowFormatView, formatArrowHover_,
                                     {}, [&home] { home.showStaticDirectConnectionFormatView(); }});
  // The format comes from the list; typing into the field is ruled out.
  format_->edit()->setReadOnly(true);
  layout->addWidget(format_);
  return section;
}

QWidget* HomeSettingRightView::browserSection() {
  const auto& tr = context_.tr;
  auto* section = column();
  auto* layout = layoutOf(section);
  layout->addWidget(settingsSectionHeader(tr("Anti-detection browser")));
  layout->addWidget(settingsLabel(tr("API domain name settings")));
  layout->addWidget(settingsNote(tr("Set the domain name corresponding to the anti-detection browser to use the API function")));
  // The default address is only a placeholder, seen while the field is empty; it is not written
  // into the observable.
  ads_ = field(settings_.adsApiDomainController, QString::fromLatin1(RequestApi::kAdsPowerDefaultBaseurl), 330);
  adsSave_ = settingsButton(tr("Save"));
  // This name and the two below are all 100 wide, so that the three fields start at the same
  // distance from the left.
  auto* adsName = settingsLabel(tr("AdsPower"));
  adsName->setFixedWidth(100);
  layout->addLayout(rowOf({adsName, ads_, adsSave_}));
  adsKey_ = field(settings_.adsApiKeyController, tr("Optional"), 330);
  // Password echo changes only what is drawn; the edit's text remains the key as typed.
  adsKey_->setEchoMode(QLineEdit::Password);
  adsKeySave_ = settingsButton(tr("Save"));
  auto* adsKeyName = settingsLabel(tr("API key"));
  adsKeyName->setFixedWidth(100);
  layout->addLayout(rowOf({adsKeyName, adsKey_, adsKeySave_}));
  bit_ = field(settings_.bitApiDomainController, QString::fromLatin1(RequestApi::kBitBrowserDefaultBaseurl), 330);
  bitSave_ = settingsButton(tr("Save"));
  auto* bitName = settingsLabel(tr("Bit browser"));
  bitName->setFixedWidth(100);
  layout->addLayout(rowOf({bitName, bit_, bitSave_}));
  connect(adsSave_, &QPushButton::clicked, this, [this] { saveApiDomain(true); });
  connect(bitSave_, &QPushButton::clicked, this, [this] { saveApiDomain(false); });
  // Unlike the two domains, the key is saved without a confirmation step.
  connect(adsKeySave_, &QPushButton::clicked, this, [this] { settings_.saveAdsApiKey(); });
  return section;
}

QWidget* HomeSettingRightView::launchSection() {
  auto* section = column();
  auto* layout = layoutOf(section);
  layout->addWidget(settingsSectionHeader(context_.tr("App launch")));
  launch_ = new LaunchToggle(settings_);
  auto* text = settingsLabel(context_.tr("Automatically launch QuenbyS5Proxy when you turn on your device."));
  auto* row = new QHBoxLayout;
  row->setSpacing(16);
  // The stretch on the text pushes the switch to the right edge of the row.
  row->addWidget(text, 1);
  row->addWidget(launch_);
  layout->addLayout(row);
  return section;
}

// Runs once or twice. With false, the view model may answer needsConfirmation; the card then shows
// the ports in question, and Confirm calls this method again with true. Any other outcome ends
// here without a card. The port list to show comes back through the callback, which stores it in
// the home controller.
void HomeSettingRightView::usePortRange(bool confirmedFrees) {
  auto& home = context_.home;
  const auto outcome = settings_.portUpdateUsed(
      [&home](const HomeSettingViewModel::PortList& list) { home.portForwardList.set(list); }, confirmedFrees);
  if (outcome != HomeSettingViewModel::PortRangeSave::needsConfirmation) return;
  const QString message = context_.tr(HomeSettingViewModel::kRangeFreesPorts) +
                          QStringLiteral(" %1").arg(settings_.boundPortsOutsideFields());
  auto& settings = settings_;
  confirm(message, [this] { usePortRange(true); }, [&settings] { settings.showPortRangeInEffect(); });
}

// ads picks the domain in all three steps: the first attempt, the repeat with true after Confirm,
// and the return to the value in effect after a refusal.
void HomeSettingRightView::saveApiDomain(bool ads) {
  const auto outcome = ads ? settings_.saveAdsApiDomain() : settings_.saveBitApiDomain();
  if (outcome != HomeSettingViewModel::ApiDomainSave::needsConfirmation) return;
  // Both callbacks hold the view model and not the pane, so answering the card does not depend on
  // the pane still being there.
  auto& settings = settings_;
  confirm(context_.tr(HomeSettingViewModel::kRemoteApiDomainWarning),
          [&settings, ads] { ads ? settings.saveAdsApiDomain(true) : settings.saveBitApiDomain(true); },
          [&settings, ads] { settings.showApiDomainInEffect(ads); });
}

// Shows a card with two buttons and runs at most one of the two callbacks. The answer is carried
// by agreed, a shared flag, because the handlers that write and read it run after this method has
// returned.
void HomeSettingRightView::confirm(const QString& text, std::function<void()> confirmed,
                                   std::function<void()> declined) {
  const auto& tr = context_.tr;
  auto* card = new QFrame;
  card->setObjectName(QStringLiteral("settingsConfirmation"));
  styleAlertCard(card, 392);
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(28, 24, 28, 24);
  layout->setSpacing(16);
  layout->addWidget(textLabel(tr("Tips"), 14, HomeStyle::kText, true), 0, Qt::AlignHCenter);
  auto* message = textLabel(text, 11, HomeStyle::kText);
  message->setObjectName(QStringLiteral("confirmationText"));
  message->setWordWrap(true);
  layout->addWidget(message);
  auto* cancel = secondaryButton(tr("Cancel"), {120, 36});
  cancel->setObjectName(QStringLiteral("confirmationCancel"));
  auto* agree = primaryButton(tr("Confirm"));
  agree->setObjectName(QStringLiteral("confirmationConfirm"));
  agree->setFixedHeight(36);
  fitToText(agree, 120);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(20);
  buttons->addStretch(1);
  buttons->addWidget(cancel);
  buttons->addWidget(agree);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  auto& host = context_.host;
  // Cancel, a tap beside the card and Escape all decline.
  auto agreed = std::make_shared<bool>(false);
  // Only closes the card: the closed handler below calls declined, and calling it here too would
  // run it twice.
  connect(cancel, &QPushButton::clicked, card, [&host, card] { host.close(card); });
  connect(agree, &QPushButton::clicked, card, [&host, card, agreed, confirmed = std::move(confirmed)] {
    *agreed = true;
    // The flag has to be true by now, since closing the card makes the host report it, and the
    // handler below would otherwise count it as a refusal.
    host.close(card);
    confirmed();
  });
  // The host reports whichever widget it closed, so the comparison keeps another dialog's closing
  // from counting as an answer. With card as the context object, the connection ends when the card
  // is destroyed.
  connect(&host, &DialogHost::closed, card, [card, agreed, declined = std::move(declined)](QWidget* closed) {
    if (closed == card && !*agreed) declined();
  });
  // Shown last, when the handlers are connected, so that no way of closing the card goes
  // unnoticed.
  host.push(card, {});
}

}  // namespace app
