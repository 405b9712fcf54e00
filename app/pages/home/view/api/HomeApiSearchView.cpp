/*
 * Builds the row of controls under a today-list link and passes what the user picks to the model,
 * which works on the values the link is made from. The values say which controls exist. A
 * drop-down is a field here, a list placed on the page and an open flag shared by the two; a
 * watcher on the flags keeps one list open at a time. The flags are members that those widgets
 * use, so the destructor removes the widgets first.
 */
#include "pages/home/view/api/HomeApiSearchView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/api/ApiDropDown.h"
#include "pages/home/view/api/ApiWidgets.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {
namespace {
// With all controls present there are eight groups, counting Clear, which gives two lines of four.
constexpr int kGroupsPerRow = 4;
constexpr int kRowGap = 12;
constexpr int kGroupGap = 22;
constexpr QSize kClearIconSize{12, 12};
}  // namespace

// Controls are created in the order they appear. One the values don't call for is never built and
// its entry stays null, so code that reaches for a field, a list or the count must check first.
HomeApiSearchView::HomeApiSearchView(const HomeViewContext& context, TodayListApiFilterValues& values, QWidget* page,
                                     QWidget* parent)
    : QWidget(parent), context_(context), values_(values), model_(context.home, values), page_(page) {
  HomePageController& home = context_.home;
  std::vector<QWidget*> groups;
  if (values_.hasLocation()) {
    addDropDown(country, "Country:", values_.countryValue, home.todayApiCountries,
                [this](const std::string& c) { model_.chooseCountry(c); }, groups);
    addDropDown(state, "State:", values_.stateValue, home.todayApiStates,
                [this](const std::string& s) { model_.chooseState(s); }, groups);
    addDropDown(city, "City:", values_.cityValue, home.todayApiCities,
                [this](const std::string& c) { model_.chooseCity(c); }, groups);
    addDropDown(isp, "Isp:", values_.ispValue, home.todayApiIsps,
                [this](const std::string& i) { model_.chooseIsp(i); }, groups);
  }
  addDropDown(format, "t:", values_.formatValue, home.todayApiFormats,
              [this](const std::string& f) { model_.chooseFormat(f); }, groups);
  if (values_.hasIpCount()) groups.push_back(group(context_.tr("IP num:"), ipCountField()));
  if (values_.hasStartPort()) {
    addDropDown(startPort, "Starting port:", values_.startPortValue, home.todayApiPorts,
                [this](const std::string& p) { model_.chooseStartPort(p); }, groups);
  }
  clear_ = linkButton(context_.tr("Clear"), true, ApiStyle::kBlue);
  groups.push_back(clear_);
  connect(clear_, &QPushButton::clicked, this, [this] { clear(); });

  // The controls run left to right and wrap onto further lines.
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(20, 14, 20, 6);
  rows->setSpacing(kRowGap);
  QHBoxLayout* row = nullptr;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // Indices 0, 4, 8 and so on start a new line; the finished one gets a stretch so that its
    // groups stay packed to the left.
    if (i % kGroupsPerRow == 0) {
      if (row) row->addStretch(1);
      row = new QHBoxLayout;
      row->setSpacing(kGroupGap);
      rows->addLayout(row);
    }
    row->addWidget(groups[i]);
  }
  // The last line gets its stretch here. There is always one, as the format and Clear are added
  // for any values.
  row->addStretch(1);
}

// The lists are placed on the page, so this widget's own cleanup would not reach them. They go
// before the fields they were given, and both go before the open flags; entries never built are
// null, which delete ignores.
HomeApiSearchView::~HomeApiSearchView() {
  for (const auto& list : lists_) delete list.data();
  deleteChildWidgets(this);
}

// Adding to the layout makes the box the parent of label and control, so a control may be passed
// in without a parent.
QWidget* HomeApiSearchView::group(const QString& label, QWidget* control) {
  auto* box = new QWidget(this);
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* text = textLabel(label, 10, ApiStyle::kDark);
  layout->addWidget(text);
  layout->addWidget(control);
  return box;
}

void HomeApiSearchView::addDropDown(DropDown which, const char* labelKey, Observable<std::optional<std::string>>& value,
                                    Observable<std::vector<std::string>>& options,
                                    std::function<void(const std::string&)> choose, std::vector<QWidget*>& groups) {
  // Gives the text for a value not chosen, matching the link's default. It is worked out when
  // called, so it takes the port range of that moment.
  auto hint = [this, which]() -> QString {
    if (which == format) return QStringLiteral("json");
    if (which == startPort) return QString::fromStdString(context_.home.settingViewModel.beginPortInEffect());
    return context_.tr("all");
  };
  fields_[which] = new ApiDropDownField(kWidths[which], value, hint, open_[which]);
  // Relies on the enum's order: entries up to isp get a search hint, later ones an empty text.
  const QString searchHint = which <= isp ? context_.tr("Search for an...") : QString();
  lists_[which] = new ApiDropDownList(page_, fields_[which], open_[which], options, searchHint,
                                      [this, which, choose = std::move(choose)](const std::string& text) {
                                        // Closed before the choice is passed on, so whatever the
                                        // choice sets off finds the list closed.
                                        open_[which].set(false);
                                        choose(text);
                                      });
  open_[which].watch([this, which](bool on) { openOnly(which, on); });
  groups.push_back(group(context_.tr(labelKey), fields_[which]));
}

QWidget* HomeApiSearchView::ipCountField() {
  auto* box = new QFrame(this);
  box->setObjectName(QStringLiteral("ipCountBox"));
  box->setFixedSize(kIpCountWidth, ApiDropDownField::kHeight);
  box->setStyleSheet(QStringLiteral("#ipCountBox { background: white; border: 1px solid %1; border-radius: 4px; }")
                         .arg(QLatin1String(ApiStyle::kLightBorder)));
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(10, 0, 8, 0);
  ipCount_ = new QLineEdit(box);
  ipCount_->setFrame(false);
  ipCount_->setPlaceholderText(QStringLiteral("1"));
  // Digits or nothing at all; the empty text is allowed and shows the placeholder.
  ipCount_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ipCount_));
  ipCount_->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; color: %1; font-size: 10pt; }")
                              .arg(QLatin1String(ApiStyle::kDark)));
  ipCountClear_ = iconButton(QStringLiteral("images/search_ic_delete.png"), kClearIconSize, box);
  ipCountClear_->hide();
  layout->addWidget(ipCount_, 1);
  layout->addWidget(ipCountClear_);
  // textChanged also fires when the program changes the text, so the clear icon needs no model
  // call of its own: emptying the field hides the icon and passes the empty text on.
  connect(ipCount_, &QLineEdit::textChanged, this, [this](const QString& text) {
    ipCountClear_->setVisible(!text.isEmpty());
    model_.setIpCountText(text.toStdString());
  });
  connect(ipCountClear_, &QPushButton::clicked, ipCount_, &QLineEdit::clear);
  return box;
}

// Runs on changes of any open flag. Closing another list calls it again with false, and the early
// return ends that at once. If country is open and state opens, country's flag goes off.
void HomeApiSearchView::openOnly(DropDown which, bool open) {
  if (!open) return;
  context_.home.closeAllPopupView();
  for (int other = 0; other < kDropDowns; ++other) {
    if (other != which && open_[other]()) open_[other].set(false);
  }
}

void HomeApiSearchView::closeLists() {
  for (auto& flag : open_) {
    if (flag()) flag.set(false);
  }
}

void HomeApiSearchView::clear() {
  closeLists();
  model_.clear();
  if (ipCount_) {
    // The model is already cleared, so the field is emptied without signals to keep it from
    // reporting again. The icon then has to be hidden by hand.
    const QSignalBlocker quiet(ipCount_);
    ipCount_->clear();
    ipCountClear_->hide();
  }
  if (lists_[country] && lists_[country]->searchBox()) lists_[country]->searchBox()->clear();
}

}  // namespace app
