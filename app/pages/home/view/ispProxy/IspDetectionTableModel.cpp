/*
 * Turns the lines of an observable list into table cells with text, colour, dot or picture, and
 * tool tip. Each change of the list goes through show, which filters it by kind_ into rows_ and
 * makes the view reset or just redraw; data then answers from rows_. For live rows detectionStatus
 * maps state and result to wording and colour. Columns 0 to 4 describe the line and 5 and 6 its
 * status, an order that cellText, data, headerData and kColumnRatio must share.
 */
#include "pages/home/view/ispProxy/IspDetectionTableModel.h"

#include <QPainter>
#include <QPixmap>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/controller/PortBindingForm.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"

namespace app {
namespace {

constexpr int kDotSize = 6;

// A result of 1 counts only in state 2; in another state it neither unmasks the IP nor brings the
// row into the record.
bool passed(const LastIspLineModel& row) { return row.detectState == 2 && row.detectResult == 1; }

QPixmap dot(const char* color) {
  QPixmap pixmap(kDotSize, kDotSize);
  // A new pixmap has undefined pixels, so the corners around the circle need clearing first.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(color));
  painter.drawEllipse(pixmap.rect());
  return pixmap;
}

}  // namespace

// In aa.bb.cc.dd the second dot is at index 5, so the first 5 characters stay and the result is
// aa.bb.***.***. With a single dot, as in aa.bb, the text comes back whole.
std::string shownDetectionIp(const std::string& ip, bool passedRow) {
  if (passedRow) return ip;
  const auto first = ip.find('.');
  if (first == std::string::npos) return ip;
  const auto second = ip.find('.', first + 1);
  if (second == std::string::npos) return ip;
  return ip.substr(0, second) + ".***.***";
}

// stopping matters in state 1 alone, where it replaces the testing text. In state 2 any result but
// 1 counts as failed. An unknown state gives empty keys, which cellText shows as no text.
DetectionStatus detectionStatus(std::int64_t state, std::int64_t result, bool stopping) {
  using M = IspDetectionTableModel;
  switch (state) {
    case 0: return {"awaiting", "awaiting", true, M::kGrey, true};
    case 1:
      if (stopping) return {"stopping", "stopping", true, M::kBlue, true};
      return {"testing…", "testing…", false, M::kBlue, true};
    case 2:
      if (result == 1) return {"successful", "Deducted", false, M::kGreen, false};
      return {"failed", "Not deducted", false, M::kRed, false};
    case 3: return {"stop", "stop", false, M::kText, false};
    default: return {};
  }
}

QString detectionFailureText(const LastIspLineModel& row, const std::function<QString(std::string_view)>& tr) {
  // The engine's refusals are fixed English texts; a failed check carries the check's own
  // error after them, which is shown as it is.
  static constexpr std::string_view kCheckFailed = "RefreshUserSn failed: ";
  const std::string& reason = row.failure;
  QString text;
  // rfind from position 0 can match at the start only, so this is a prefix test. "RefreshUserSn
  // failed: timeout" becomes the translated sentence followed by ": timeout".
  if (reason.rfind(kCheckFailed, 0) == 0) {
    text = tr("The line failed its check") + QStringLiteral(": ") +
           QString::fromStdString(reason.substr(kCheckFailed.size()));
  } else {
    text = tr(reason);
  }
  // kNoReply adds no code. For 407 the untranslated addition reads " (Code 407)"; arg works on the
  // last piece alone, so the translation is not searched for place markers.
  if (row.failureCode != HomePageController::BindingOutcome::kNoReply) {
    text += QStringLiteral(" (") + tr("Code") + QStringLiteral(" %1)").arg(row.failureCode);
  }
  if (!row.keptIp.empty()) text += QStringLiteral("\n") + keptIpText(row, tr);
  return text;
}

QString keptIpText(const LastIspLineModel& row, const std::function<QString(std::string_view)>& tr) {
  return tr("The port keeps its previous IP:") + QStringLiteral(" ") + QString::fromStdString(row.keptIp);
}

IspDetectionTableModel::IspDetectionTableModel(Observable<std::vector<LastIspLineModel>>& rows, Kind kind,
                                               std::function<QString(std::string_view)> tr, QObject* parent)
    : QAbstractTableModel(parent), kind_(kind), tr_(std::move(tr)) {
  watchWhileAlive<std::vector<LastIspLineModel>>(this, rows, [this](const auto& all) { show(all); });
}

void IspDetectionTableModel::show(const std::vector<LastIspLineModel>& all) {
  std::vector<LastIspLineModel> shown;
  for (const auto& row : all) {
    if (kind_ == Kind::live || passed(row)) shown.push_back(row);
  }
  // Rows are matched by port and position. The sizes are compared first because this form of
  // std::equal reads as many elements from rows_ as shown has. When the row on port 9002 passes,
  // the live table keeps its ports and redraws, while the record gains a row and resets.
  const bool sameRows = shown.size() == rows_.size() &&
                        std::equal(shown.begin(), shown.end(), rows_.begin(), [](const auto& a, const auto& b) {
                          return a.port == b.port;
                        });
  if (!sameRows) {
    beginResetModel();
    rows_ = std::move(shown);
    endResetModel();
    return;
  }
  // A state or a line changed: the rows stay, so the highlighted one does too.
  rows_ = std::move(shown);
  // Without rows the last index would be in row -1, which is not valid.
  if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int IspDetectionTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int IspDetectionTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(kColumnRatio.size());
}

// An empty result is stored too, so a text that gave nothing is not deciphered again.
QString IspDetectionTableModel::plainIp(const std::string& brindleText) const {
  auto found = plainIps_.find(brindleText);
  if (found == plainIps_.end()) found = plainIps_.emplace(brindleText, decipheredOrEmpty(brindleText)).first;
  return QString::fromStdString(found->second);
}

QString IspDetectionTableModel::cellText(const LastIspLineModel& row, int column) const {
  switch (column) {
    case 0: {
      const std::string ip = plainIp(row.line.ip).toStdString();
      return QString::fromStdString(kind_ == Kind::record ? ip : shownDetectionIp(ip, passed(row)));
    }
    case 1: return QString::fromStdString(row.port);
    case 2: return QString::fromStdString(row.line.country);
    case 3: return QString::fromStdString(row.line.state);
    case 4: return QString::fromStdString(row.line.city);
    default: break;
  }
  // A record row has status text in column 6 alone; column 5 shows a picture through
  // DecorationRole instead.
  if (kind_ == Kind::record) return column == 6 ? tr_("successful") : QString();
  const auto status = detectionStatus(row.detectState, row.detectResult, row.isStopping);
  const std::string& key = column == 5 ? status.testKey : status.deductionKey;
  if (key.empty()) return {};
  // "awaiting" gets its ellipsis here, after translation; the key "testing…" already carries one,
  // so its flag is off.
  return tr_(key) + (status.ellipsis ? QStringLiteral("…") : QString());
}

QVariant IspDetectionTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto& row = rows_[static_cast<std::size_t>(index.row())];
  const int column = index.column();
  const bool statusColumn = column >= 5;
  switch (role) {
    case Qt::DisplayRole: return cellText(row, column);
    case Qt::ToolTipRole: {
      if (column == 3 || column == 4) return cellText(row, column);
      if (!statusColumn || kind_ != Kind::live) return {};
      // The reason shows in both status columns and needs result 0 and a stored text. A stopped
      // row instead tells the IP its port kept, if there is one.
      const bool failed = row.detectState == 2 && row.detectResult == 0 && !row.failure.empty();
      if (failed) return detectionFailureText(row, tr_);
      if (row.detectState == 3 && !row.keptIp.empty()) return keptIpText(row, tr_);
      return {};
    }
    case Qt::ForegroundRole: {
      if (!statusColumn) return QColor(kText);
      if (kind_ == Kind::record) return QColor(kGreen);
      return QColor(detectionStatus(row.detectState, row.detectResult, row.isStopping).color);
    }
    case Qt::DecorationRole: {
      if (!statusColumn) return {};
      if (kind_ == Kind::record) {
        return column == 5 ? QVariant(AppImages::pixmap(QStringLiteral("images/isp/detection_success.png"))) : QVariant();
      }
      const auto status = detectionStatus(row.detectState, row.detectResult, row.isStopping);
      return status.dot ? QVariant(dot(status.color)) : QVariant();
    }
    default: return {};
  }
}

// Both kinds share these titles except the last, which the record renames. The range check has to
// come before the array is read.
QVariant IspDetectionTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static constexpr const char* kLive[] = {"Proxy IP", "Port", "Country", "State", "City", "Test Results", "Deduction Status"};
  if (section < 0 || section >= columnCount()) return {};
  if (section == 6 && kind_ == Kind::record) return tr_("Extract Results");
  return tr_(kLive[section]);
}

}  // namespace app
