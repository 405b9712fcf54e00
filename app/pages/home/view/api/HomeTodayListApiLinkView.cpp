/*
 * Builds a today-list link view from one set of filter values and keeps the URL box and the
 * example area in step with it. The filter panel writes into values_, whose watchers redraw the
 * URL and whichever pane depends on the link. The link is put together again from the current
 * values each time it is shown, copied or opened. The selector and the language buttons only set
 * exampleIndex and languageIndex, and the watchers on those do the work. A single pane exists at a
 * time: rebuildPane deletes the old one and resets the pointers into it, which showExample and
 * showCode test before drawing.
 */
#include "pages/home/view/api/HomeTodayListApiLinkView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/DialogHost.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/api/ApiUseNowAlert.h"
#include "pages/home/view/api/ApiWidgets.h"
#include "pages/home/view/api/HomeApiSearchView.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {
namespace {

constexpr int kApiLinkSideMargin = 20;
constexpr const char* kCodeText = "#C9D1D9";

// The current language differs from the others only in its blue border and text.
QString languageStyle(bool current) {
  return QStringLiteral("QPushButton { background: white; border: 1px solid %1; border-radius: 4px; color: %2;"
                        " font-size: 10pt; padding: 0 10px; }")
      .arg(QLatin1String(current ? ApiStyle::kBlue : ApiStyle::kLightBorder),
           QLatin1String(current ? ApiStyle::kBlue : ApiStyle::kGrey));
}

// Colours the sample's literal blue and the text around it in the plain code colour. Each part is
// HTML-escaped, so an "&" between link parameters or a "<" in the code shows as written, and <pre>
// keeps the sample's line breaks and indentation.
QString sampleHtml(const CodeSample& sample) {
  const auto plain = [](const std::string& text) {
    return QStringLiteral("<span style=\"color:%1;\">%2</span>")
        .arg(QLatin1String(kCodeText), QString::fromStdString(text).toHtmlEscaped());
  };
  // All parts go into a single arg call, which replaces the markers in one pass. With chained
  // calls, a percent sequence inside a sample, such as %20 in a link, could be taken for a marker.
  return QStringLiteral("<pre style=\"font-family:monospace; font-size:10pt;\">%1<span style=\"color:%2;\">%3</span>%4</pre>")
      .arg(plain(sample.before), QLatin1String(ApiStyle::kBlue),
           QString::fromStdString(sample.literal).toHtmlEscaped(), plain(sample.after));
}

}  // namespace

// The order is what exampleIndex means: 0 the parameter example, 1 the code samples, 2 the
// reasons. The texts are translation keys, passed through tr when the selector is filled.
const std::array<const char*, HomeTodayListApiLinkView::kSelectorItems>& HomeTodayListApiLinkView::selectorKeys() {
  static const std::array<const char*, kSelectorItems> keys{"Sample code comparison", "Examples", "Reasons"};
  return keys;
}

HomeTodayListApiLinkView::HomeTodayListApiLinkView(const HomeViewContext& context, TodayListApiKind kind,
                                                   QWidget* parent)
    : QWidget(parent), context_(context), values_(kind) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  // This view is both the page that carries the drop-down lists and the parent of the panel.
  search_ = new HomeApiSearchView(context_, values_, this, this);
  column->addWidget(search_);
  column->addWidget(urlView());
  column->addWidget(exampleHeadView());
  area_ = new QWidget(this);
  new QVBoxLayout(area_);
  area_->layout()->setContentsMargins(kApiLinkSideMargin, 0, kApiLinkSideMargin, 12);
  column->addWidget(area_, 1);
  // Search panel first: its lists must stand above what follows it.
  search_->raise();

  // Only the pane on show is redrawn. A pane opened later draws itself from the values of that
  // moment, and the reasons do not depend on them.
  watchValues([this] {
    showUrl();
    if (exampleIndex() == 0) showExample();
    if (exampleIndex() == 1) showCode();
  });
  exampleIndex.watch([this](int) { rebuildPane(); });
  languageIndex.watch([this](int index) {
    for (int i = 0; i < static_cast<int>(languages_.size()); ++i) languages_[i]->setStyleSheet(languageStyle(i == index));
    if (exampleIndex() == 1) showCode();
  });
  // Styles the buttons for the first time, with languageIndex still at its initial 0.
  for (int i = 0; i < static_cast<int>(languages_.size()); ++i) languages_[i]->setStyleSheet(languageStyle(i == 0));
  // Comes last, as it needs languageRow_ from exampleHeadView and the layout of area_.
  rebuildPane();
}

// Members are destroyed before the QWidget base deletes its children, so the children have to be
// removed here, while values_, highlights_ and the two indexes still exist.
HomeTodayListApiLinkView::~HomeTodayListApiLinkView() {
  // The panel and the panes watch this view's values and flags: they go while those live.
  deleteChildWidgets(this);
}

void HomeTodayListApiLinkView::watchValues(std::function<void()> changed) {
  // The values die with this view, so their watchers need no unwatching; the controller's
  // fields outlive it and are watched while it lives.
  const auto text = [changed](const std::optional<std::string>&) { changed(); };
  for (auto* value : {&values_.countryValue, &values_.stateValue, &values_.cityValue, &values_.ispValue,
                      &values_.formatValue, &values_.startPortValue}) {
    value->watch(text);
  }
  values_.ipCountValue.watch([changed](const std::optional<std::int64_t>&) { changed(); });
  watchWhileAlive<std::string>(this, context_.home.deviceIp, [changed](const std::string&) { changed(); });
  watchWhileAlive<std::string>(this, context_.home.searchViewModel.apiPortController,
                               [changed](const std::string&) { changed(); });
}

// Read afresh on each call, so a change of device IP or API port shows in the next link built.
ApiLinkBase HomeTodayListApiLinkView::linkBase() const {
  return {context_.home.apiLinkHost(), context_.home.searchViewModel.apiPort()};
}

// Uses the port noted when the URL box was built, while the panes use paneFallbackPort_. If the
// first port in effect goes from 40000 to 50000 while the view is open, this link still passes
// 40000, and the next pane built passes 50000.
std::string HomeTodayListApiLinkView::link() const { return todayListApiLink(linkBase(), values_, urlFallbackPort_); }

QWidget* HomeTodayListApiLinkView::urlView() {
  // Set before showUrl at the end of this method, which reads it through link().
  urlFallbackPort_ = context_.home.settingViewModel.beginPortInEffect();
  const ApiUrlRow urlRow = apiUrlRow(context_, kApiLinkSideMargin, this);
  QWidget* row = urlRow.row;
  QHBoxLayout* layout = urlRow.layout;
  url_ = urlRow.text;
  copy_ = urlRow.copy;
  // Copies a link built at the click, not the text held by the URL box.
  connect(copy_, &QPushButton::clicked, this, [this] { copyWithToast(context_, link()); });
  // For customIp the button is not made and useNow_ stays null.
  if (values_.kind != TodayListApiKind::customIp) {
    useNow_ = new QPushButton(context_.tr("Use now"), row);
    useNow_->setCursor(Qt::PointingHandCursor);
    useNow_->setFixedHeight(36);
    useNow_->setMinimumWidth(100);
    useNow_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px;"
                                          " font-size: 10pt; padding: 0 16px; }")
                               .arg(QLatin1String(ApiStyle::kBlue)));
    layout->addWidget(useNow_);
    connect(useNow_, &QPushButton::clicked, this, [this] { useNow(); });
  }
  showUrl();
  return row;
}

void HomeTodayListApiLinkView::showUrl() { url_->showLink(link()); }

// The random-IP link binds IPs and spends balance as soon as the browser opens it: the user
// confirms that first. The list link only reads.
void HomeTodayListApiLinkView::useNow() {
  // Taken once, so the link opened after the confirmation is the one that was current at the
  // click.
  const std::string address = link();
  if (values_.kind != TodayListApiKind::randomIp) {
    context_.home.jumpBrowser(address);
    return;
  }
  HomePageController& home = context_.home;
  // The callback holds the controller by reference and the address by value, but not this view, so
  // it does not need the view to exist when it runs.
  context_.host.push(new ApiUseNowAlert(context_, [&home, address] { home.jumpBrowser(address); }), {});
}

QWidget* HomeTodayListApiLinkView::exampleHeadView() {
  auto* head = new QWidget(this);
  auto* column = new QVBoxLayout(head);
  column->setContentsMargins(kApiLinkSideMargin, 4, kApiLinkSideMargin, 0);
  column->setSpacing(10);
  column->addWidget(sectionTitle(context_.tr("Parameter Modification Example"), head));
  auto* row = new QHBoxLayout;
  selector_ = new QComboBox(head);
  for (const char* key : selectorKeys()) selector_->addItem(context_.tr(key));
  selector_->setFixedHeight(30);
  selector_->setMinimumWidth(200);
  selector_->setStyleSheet(QStringLiteral("QComboBox { border: 1px solid %1; border-radius: 4px; padding: 0 10px;"
                                          " color: %2; font-size: 10pt; background: white; }"
                                          "QComboBox::drop-down { border: none; width: 24px; }"
                                          "QComboBox::down-arrow { image: url(:/images/down_gray.png); }")
                               .arg(QLatin1String(ApiStyle::kLightBorder), QLatin1String(ApiStyle::kDark)));
  // Connected after the items are in: the first addItem moves the current index from -1 to 0 and
  // emits this signal, which should not reach exampleIndex during building.
  connect(selector_, &QComboBox::currentIndexChanged, this, [this](int index) { exampleIndex.set(index); });
  row->addWidget(selector_);
  row->addStretch(1);
  languageRow_ = new QWidget(head);
  auto* languages = new QHBoxLayout(languageRow_);
  languages->setContentsMargins(0, 0, 0, 0);
  languages->setSpacing(8);
  // sampleLanguageLabels must have an entry for each slot of languages_. The buttons get their
  // style later, in the constructor.
  for (int i = 0; i < static_cast<int>(languages_.size()); ++i) {
    // Language names are shown as written.
    languages_[i] = new QPushButton(QString::fromStdString(sampleLanguageLabels()[i]), languageRow_);
    languages_[i]->setFixedHeight(30);
    languages_[i]->setCursor(Qt::PointingHandCursor);
    languages->addWidget(languages_[i]);
    connect(languages_[i], &QPushButton::clicked, this, [this, i] { languageIndex.set(i); });
  }
  row->addWidget(languageRow_);
  column->addLayout(row);
  return head;
}

QPushButton* HomeTodayListApiLinkView::exampleCheckBox(int index) const {
  // checkBoxes_ is empty while another pane is on show, so the result is then null for any index.
  return index >= 0 && index < static_cast<int>(checkBoxes_.size()) ? checkBoxes_[index] : nullptr;
}

void HomeTodayListApiLinkView::rebuildPane() {
  // The old pane goes first, with its children, since its check boxes are bound to the flags in
  // highlights_ that are cleared below. The selector that triggers this lies outside the pane, so
  // it is not deleted during its own signal. On the first call pane_ is null and the delete does
  // nothing.
  delete pane_;
  pane_ = nullptr;
  exampleText_ = nullptr;
  checkBoxes_.clear();
  highlights_.clear();
  codeText_ = nullptr;
  codeCopy_ = nullptr;
  reasons_ = nullptr;
  // Noted before the new pane is built, because exampleView and codeView draw their link at once
  // with this port.
  paneFallbackPort_ = context_.home.settingViewModel.beginPortInEffect();
  languageRow_->setVisible(exampleIndex() == 1);
  // An index other than 1 or 2 gives the parameter example.
  pane_ = exampleIndex() == 1 ? codeView() : exampleIndex() == 2 ? reasonView() : exampleView();
  area_->layout()->addWidget(pane_);
}

QWidget* HomeTodayListApiLinkView::exampleView() {
  auto* pane = new QFrame(area_);
  pane->setObjectName(QStringLiteral("examplePane"));
  pane->setStyleSheet(QStringLiteral("#examplePane { background: %1; border-radius: 6px; }")
                          .arg(QLatin1String(ApiStyle::kLightBox)));
  auto* column = new QVBoxLayout(pane);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(14);
  auto* boxes = new QHBoxLayout;
  boxes->setSpacing(18);
  for (const auto& label : todayListApiCheckBoxes(values_.kind)) {
    // Each check box is given a reference to its flag. A deque leaves references to existing
    // elements valid when another is added at the end, whereas a vector could move them.
    highlights_.emplace_back(false);
    auto* box = new ApiCheckBox(QString::fromStdString(label), highlights_.back(), pane);
    checkBoxes_.push_back(box);
    boxes->addWidget(box);
    highlights_.back().watch([this](bool) { showExample(); });
  }
  boxes->addStretch(1);
  column->addLayout(boxes);
  exampleText_ = new ApiLinkText(pane);
  exampleText_->showAsExample();
  column->addWidget(exampleText_);
  column->addStretch(1);
  // Fills the text for the first time; until exampleText_ was set above, a call from a flag's
  // watcher would have returned at once.
  showExample();
  return pane;
}

void HomeTodayListApiLinkView::showExample() {
  if (!exampleText_) return;
  std::vector<bool> on;
  // The flags go out in the order of the check boxes, so position i in the list belongs to label i
  // of todayListApiCheckBoxes.
  for (const auto& flag : highlights_) on.push_back(flag());
  exampleText_->showSegments(todayListApiSegments(linkBase(), values_, paneFallbackPort_), on);
}

QWidget* HomeTodayListApiLinkView::codeView() {
  auto* pane = new QFrame(area_);
  pane->setObjectName(QStringLiteral("codePane"));
  pane->setStyleSheet(QStringLiteral("#codePane { background: #101418; border-radius: 6px; }"));
  auto* column = new QVBoxLayout(pane);
  column->setContentsMargins(16, 10, 10, 10);
  column->setSpacing(4);
  auto* top = new QHBoxLayout;
  top->addStretch(1);
  codeCopy_ = new QPushButton(context_.tr("Copy"), pane);
  codeCopy_->setCursor(Qt::PointingHandCursor);
  codeCopy_->setFixedHeight(26);
  codeCopy_->setStyleSheet(QStringLiteral("QPushButton { background: #2A3038; color: white; border: none;"
                                          " border-radius: 4px; padding: 0 12px; font-size: 10pt; }"));
  top->addWidget(codeCopy_);
  column->addLayout(top);
  codeText_ = new QTextEdit(pane);
  codeText_->setReadOnly(true);
  codeText_->setFrameShape(QFrame::NoFrame);
  // Code lines are not broken to fit the pane; long ones scroll sideways.
  codeText_->setLineWrapMode(QTextEdit::NoWrap);
  codeText_->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; }") + thinScrollBarStyle());
  column->addWidget(codeText_, 1);
  // The sample is made again at the click for the language and values of that moment, through
  // copiedSample rather than from the HTML on show.
  connect(codeCopy_, &QPushButton::clicked, this, [this] {
    copyWithToast(context_, copiedSample(sampleLanguageAt(languageIndex()),
                                         todayListApiLink(linkBase(), values_, paneFallbackPort_)));
  });
  showCode();
  return pane;
}

void HomeTodayListApiLinkView::showCode() {
  // codeText_ is set only while the code pane exists.
  if (!codeText_) return;
  const std::string address = todayListApiLink(linkBase(), values_, paneFallbackPort_);
  codeText_->setHtml(sampleHtml(codeSample(sampleLanguageAt(languageIndex()), address)));
}

QWidget* HomeTodayListApiLinkView::reasonView() {
  reasons_ = new ApiReasonsView(context_, area_);
  auto* pane = new QWidget(area_);
  auto* column = new QVBoxLayout(pane);
  column->setContentsMargins(0, 0, 0, 0);
  // Adding it to the layout moves reasons_ from area_ to pane, so it is deleted together with the
  // pane on the next rebuild.
  column->addWidget(reasons_);
  column->addStretch(1);
  return pane;
}

}  // namespace app
