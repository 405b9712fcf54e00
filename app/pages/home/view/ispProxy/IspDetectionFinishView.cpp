/*
 * Builds the read-only dialog for the last detection record and keeps it in step with the home
 * controller. The constructor stacks the title bar, the information block, the table and the
 * bottom bar, then subscribes to the mode, the rows and the available count. Data flows one way,
 * from the controller's observables into the labels, fields and table. The bottom button closes
 * this dialog and opens the port-forward list.
 */
#include "pages/home/view/ispProxy/IspDetectionFinishView.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "common/DialogHost.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/ispProxy/IspDetectionParts.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {
namespace {

using namespace DetectionStyle;

}  // namespace

// The three blocks are built before the watchers are added, because the callbacks use mode_,
// empty_ and available_, which are null until their block exists.
IspDetectionFinishView::IspDetectionFinishView(const HomeViewContext& context, QWidget* parent)
    : QFrame(parent), context_(context) {
  auto* column = detectionDialogColumn(this, context_);
  column->addWidget(informationBlock());
  // The stretch of 1 gives the table the height that the bars and the information block leave
  // over.
  column->addWidget(rowsArea(), 1);
  column->addWidget(bottomBar());

  auto& home = context_.home;
  // Type 1 is the accurate mode; any other value is shown as rapid. Text and colour change
  // together here, so the label needs no styling of its own.
  watchWhileAlive<int>(this, home.extractType, [this](int type) {
    const bool accurate = type == 1;
    mode_->setText(context_.tr(accurate ? "Accurate Detection" : "Rapid Detection"));
    mode_->setStyleSheet(QStringLiteral("color: %1; font-size: 11pt; font-weight: 600;")
                             .arg(QLatin1String(accurate ? kDark : HomeStyle::kBlue)));
  });
  // Rows that all failed leave the table blank: the empty state is for no record at all.
  watchWhileAlive<std::vector<LastIspLineModel>>(this, home.testRecordLines,
                                                 [this](const auto& rows) { empty_->setVisible(rows.empty()); });
  // The count has its own observable and is not taken from the number of rows in the table.
  watchWhileAlive<int>(this, home.testRecordAvailableCount, [this](int count) {
    available_->setText(context_.tr("Available IP:") + QStringLiteral(" %1").arg(count));
  });
}

// Makes a field that mirrors an observable. It takes no typing and no focus, so nothing flows
// back, and the hint shows while the value is empty.
QLineEdit* IspDetectionFinishView::readOnlyField(Observable<std::string>& text, const QString& hint, int width) {
  auto* field = new QLineEdit;
  field->setReadOnly(true);
  field->setFocusPolicy(Qt::NoFocus);
  field->setPlaceholderText(hint);
  field->setFixedSize(width, kFieldHeight);
  field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid #DCDFE6; border-radius: 4px;"
                                      " padding: 0 10px; color: #1F2329; font-size: 10pt; }")
                           .arg(QLatin1String(kBand)));
  // The watch is tied to the field and not to the dialog, so it ends when the field is destroyed
  // and the captured pointer is not used after that.
  watchWhileAlive<std::string>(field, text, [field](const std::string& value) { field->setText(QString::fromStdString(value)); });
  return field;
}

QWidget* IspDetectionFinishView::informationBlock() {
  const auto& tr = context_.tr;
  auto& home = context_.home;
  auto* block = new QWidget;
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(kSideMargin, 4, kSideMargin, 14);
  column->setSpacing(14);

  auto* first = new QHBoxLayout;
  first->setSpacing(6);
  first->addWidget(textLabel(tr("Detection information") + QStringLiteral(":"), 11, kDark, true));
  // Starts out empty; the watcher on the extract type fills it.
  mode_ = textLabel({}, 11, kDark, true);
  first->addWidget(mode_);
  first->addStretch(1);
  first->addWidget(textLabel(QStringLiteral("*") + tr("Show only the last extraction record"), 10, HomeStyle::kGrey));
  column->addLayout(first);

  auto* second = new QHBoxLayout;
  second->setSpacing(8);
  second->addWidget(textLabel(tr("Target URL"), 11, kDark, true));
  second->addSpacing(4);
  protocol_ = readOnlyField(home.detectHttpController, QStringLiteral("http"), kProtocolWidth);
  host_ = readOnlyField(home.detectUrlController, QStringLiteral("url"), kHostWidth);
  second->addWidget(protocol_);
  second->addSpacing(2);
  second->addWidget(host_);
  second->addStretch(1);
  column->addLayout(second);
  return block;
}

QWidget* IspDetectionFinishView::rowsArea() {
  auto* area = new QWidget;
  auto* column = new QVBoxLayout(area);
  column->setContentsMargins(kSideMargin, 8, kSideMargin, 0);
  // Created without a parent: the table's constructor makes itself the parent and so takes over
  // deleting it.
  auto* model =
      new IspDetectionTableModel(context_.home.testRecordLines, IspDetectionTableModel::Kind::record, context_.tr);
  table_ = new IspDetectionTable(model);
  column->addWidget(table_);
  // Over the table's rows, below its header.
  empty_ = detectionEmptyState(context_);
  // A child of the viewport moves with the row area and leaves the header visible. It is in no
  // layout, so its place is set by hand below; the width is that of the dialog less both side
  // margins, which holds because the dialog has a fixed size.
  empty_->setParent(table_->viewport());
  empty_->setGeometry(0, 0, kDialogSize.width() - 2 * kSideMargin, 360);
  return area;
}

QWidget* IspDetectionFinishView::bottomBar() {
  auto* bar = new QWidget;
  bar->setFixedHeight(60);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
  available_ = textLabel({}, 11, kLabel);
  row->addWidget(available_);
  row->addStretch(1);
  // The app:: prefix is needed because the class has a method of the same name, which would
  // otherwise be found first. Passing this makes the button close this dialog.
  portForwardList_ = app::portForwardListButton(context_, this);
  row->addWidget(portForwardList_);
  return bar;
}

// Accepting the press keeps it from travelling on to the parent widget.
void IspDetectionFinishView::mousePressEvent(QMouseEvent* event) {
  event->accept();
  auto& search = context_.home.searchViewModel;
  search.showDetectHttpSearch.set(false);
  search.showDetectUrlSearch.set(false);
}

}  // namespace app
