/*
 * Edits the detection target through a protocol field and a host field, each with a drop-down
 * list. The constructor makes the fields, and showListsOver later makes the lists anchored to
 * them. Taps and picks work on the two open flags in lists_, while choices and deletions go to the
 * home controller, whose detectUrlList refills the host list when it changes.
 */
#include "pages/home/view/ispProxy/IspDetectionTargetFields.h"

#include <QHBoxLayout>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/ispProxy/IspDetectionParts.h"
#include "pages/home/view/ispProxy/IspDetectionSearchView.h"
#include "pages/home/view/ispProxy/SearchDropDownField.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

IspDetectionTargetFields::IspDetectionTargetFields(const HomeViewContext& context, Lists lists, QWidget* parent)
    : QWidget(parent), context_(context), lists_(std::move(lists)) {
  auto& home = context_.home;
  auto& arrowHover = home.searchViewModel.detectArrowHover;
  Observable<bool>& hostOpen = lists_.hostOpen;
  Observable<bool>& protocolOpen = lists_.protocolOpen;
  protocol_ = new SearchDropDownField(DetectionStyle::kProtocolWidth, QStringLiteral("http"),
                                      {home.detectHttpController, protocolOpen, arrowHover, {}, [&hostOpen, &protocolOpen] {
                                         // A tap into either field also closes the other field's
                                         // list.
                                         protocolOpen.set(true);
                                         hostOpen.set(false);
                                       }});
  protocol_->edit()->setReadOnly(true);
  // The host is typed (the binding keeps the text); the protocol is only picked.
  const auto typedHost = [](const std::string&) {};
  host_ = new SearchDropDownField(DetectionStyle::kHostWidth, QStringLiteral("url"),
                                  {home.detectUrlController, hostOpen, arrowHover, typedHost, [this, &protocolOpen] {
                                     lists_.openHost();
                                     protocolOpen.set(false);
                                   }});
  for (auto* field : {protocol_, host_}) field->setFixedHeight(DetectionStyle::kFieldHeight);
  connect(host_->edit(), &QLineEdit::returnPressed, this, [&home] { home.addDetectUrl(); });

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  row->addWidget(protocol_);
  row->addWidget(host_);
}

void IspDetectionTargetFields::showListsOver(QWidget* page) {
  auto& home = context_.home;
  protocolList_ = new IspDetectionHttpSelectView(page, protocol_, lists_.protocolOpen, home.detectHttpList, context_.tr,
                                                 [this](int index) {
                                                   // A pick that chooseDetectHttp refuses leaves the
                                                   // lists as they are.
                                                   if (!context_.home.chooseDetectHttp(static_cast<std::size_t>(index))) return;
                                                   closeLists();
                                                 });
  // The list has to exist before the watch below, whose callback uses hostList_.
  hostList_ = new IspDetectionSearchView(
      page, host_, lists_.hostOpen, [this](std::size_t row) { pickHost(row); }, [this](std::size_t row) { deleteHost(row); });
  watchWhileAlive<std::vector<DetectURLModel>>(this, home.detectUrlList,
                                               [this](const auto&) { hostList_->setRows(hostRows()); });
}

// Both the refill and pickHost read their rows here, so a cell's index means the same row in both.
std::vector<DetectURLModel> IspDetectionTargetFields::hostRows() const {
  return lists_.historyHeader ? context_.home.detectHostPickList() : context_.home.detectSettingsHostPickList();
}

void IspDetectionTargetFields::pickHost(std::size_t row) {
  const auto rows = hostRows();
  // The header is no host, and an index past the end is ignored.
  if (row >= rows.size() || rows[row].type != 0) return;
  // rows is this method's own copy, so the url stays valid even if the controller changes its list
  // during the call.
  context_.home.chooseDetectUrl(rows[row].url);
  closeLists();
}

// The controller counts hosts without the header. With historyHeader, row 3 is host 2 and row 0 is
// ignored; without it, row 3 is host 3.
void IspDetectionTargetFields::deleteHost(std::size_t row) {
  const std::size_t header = lists_.historyHeader ? 1 : 0;
  if (row < header) return;
  context_.home.deleteDetectUrl(row - header);
}

void IspDetectionTargetFields::closeLists() {
  lists_.hostOpen.set(false);
  lists_.protocolOpen.set(false);
}

}  // namespace app
