#pragma once
// The rows of a detection run as its two dialogs show them: the live table of the detection
// dialog (every row, the IP masked until the row passed, its test and deduction state) and the
// last record (only the rows that passed, full IPs, "successful"). Seven columns whose widths
// keep kColumnRatio. A change of a row's state redraws the rows; a new set of rows resets.
#include <QAbstractTableModel>
#include <QColor>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/Observable.h"
#include "pages/home/model/DetectionModels.h"

namespace app {

// The IP a row shows: the first two parts and ".***.***" while the row has not passed; an IP
// of fewer than three parts unchanged.
std::string shownDetectionIp(const std::string& ip, bool passed);

// What the two status columns of a live row show: keys, their colour and whether a dot leads.
struct DetectionStatus {
  std::string testKey;
  std::string deductionKey;
  bool ellipsis = false;  // "…" follows the translated text
  const char* color = "";
  bool dot = false;
};
// stopping: Stop was pressed while the row was testing.
DetectionStatus detectionStatus(std::int64_t state, std::int64_t result, bool stopping = false);
// Why a failed row failed, as its tool tip tells it: the engine's reason (translated) with its
// code, and the IP its port still carries.
QString detectionFailureText(const LastIspLineModel& row, const std::function<QString(std::string_view)>& tr);
// The IP the row's port still carries, as the tool tip of a failed or a stopped row tells it.
QString keptIpText(const LastIspLineModel& row, const std::function<QString(std::string_view)>& tr);

class IspDetectionTableModel : public QAbstractTableModel {
 public:
  enum class Kind { live, record };
  static constexpr std::array<int, 7> kColumnRatio{75, 47, 47, 50, 42, 56, 58};
  static constexpr const char* kGreen = "#00AF63";
  static constexpr const char* kRed = "#F5483B";
  static constexpr const char* kBlue = "#0086FF";
  static constexpr const char* kGrey = "#9BAFCC";
  static constexpr const char* kText = "#43556B";

  IspDetectionTableModel(Observable<std::vector<LastIspLineModel>>& rows, Kind kind,
                         std::function<QString(std::string_view)> tr, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // The source row of a shown row.
  const LastIspLineModel& row(int shown) const { return rows_[static_cast<std::size_t>(shown)]; }

 private:
  void show(const std::vector<LastIspLineModel>& rows);
  QString cellText(const LastIspLineModel& row, int column) const;
  QString plainIp(const std::string& brindleText) const;

  Kind kind_;
  std::function<QString(std::string_view)> tr_;
  std::vector<LastIspLineModel> rows_;
  // Deciphered IPs by their brindle text: a redraw of many rows deciphers each line once.
  mutable std::unordered_map<std::string, std::string> plainIps_;
};

}  // namespace app
