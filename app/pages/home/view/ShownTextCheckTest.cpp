// The shown-text check on widgets that cut their texts inside themselves, with no layout to
// tell: a header section, a drop-down box's current text, a field's text and a field's hint.
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pages/home/view/ShownTextCheck.h"
#include "utils/TestApplication.h"

namespace app::testing {
namespace {

constexpr int kNarrow = 90;
constexpr int kWide = 400;

// A table whose one column header is drawn in the bold type and padding of its style sheet.
QWidget* headedTable(const QString& title, int width) {
  auto* table = new QTableView;
  auto* model = new QStandardItemModel(0, 1, table);
  model->setHorizontalHeaderLabels({title});
  table->setModel(model);
  table->setStyleSheet(QStringLiteral("QHeaderView::section { padding-left: 8px; font-weight: bold; }"));
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->setColumnWidth(0, width);
  table->setFixedSize(width + 40, 80);
  return table;
}

QWidget* box(const QString& text, int width) {
  auto* box = new QComboBox;
  box->addItem(text);
  box->setFixedWidth(width);
  return box;
}

QWidget* field(const QString& text, const QString& hint, bool readOnly, int width) {
  auto* edit = new QLineEdit;
  edit->setText(text);
  edit->setPlaceholderText(hint);
  edit->setReadOnly(readOnly);
  edit->setFixedWidth(width);
  return edit;
}

TEST(ShownTextCheckTest, ATextCutInsideItsHeaderSectionBoxOrFieldIsAFault) {
  testApplication<QApplication>();
  // The title fits the header's own type with the style's margins, not the section's bold one.
  const QString title = QStringLiteral("Test Results");
  QTableView unstyled;
  const QHeaderView* header = unstyled.horizontalHeader();
  const int plainFit = header->fontMetrics().horizontalAdvance(title) +
                       2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  const QString longText = QStringLiteral("Local mainstream ISP");
  const struct {
    const char* what;
    std::function<QWidget*(int width)> widget;
    int narrow;
    QString text;
    const char* fault;  // nullptr: no fault at either width
  } cases[] = {
      {"a header section", [&](int width) { return headedTable(title, width); }, plainFit, title,
       "is cut in its header"},
      {"a box's text", [&](int width) { return box(longText, width); }, kNarrow, longText, "is cut in its box"},
      {"a read-only field's text", [&](int width) { return field(longText, {}, true, width); }, kNarrow, longText,
       "is cut in its field"},
      {"a field's hint", [&](int width) { return field({}, longText, false, width); }, kNarrow, longText,
       "is cut in its field"},
      // The customer's own input scrolls as in any text field.
      {"an editable field's text", [&](int width) { return field(longText, {}, false, width); }, kNarrow, longText,
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const int width : {c.narrow, kWide}) {
      QWidget window;
      auto* row = new QHBoxLayout(&window);
      row->addWidget(c.widget(width));
      row->addStretch(1);
      window.resize(kWide + 100, 120);
      window.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
      const auto faults = ShownTextCheck::faultsIn("check", {&window});
      if (width == kWide || !c.fault) {
        EXPECT_TRUE(faults.empty()) << faults.front();
      } else {
        const std::string expected = "check: \"" + c.text.toStdString() + "\" " + c.fault;
        EXPECT_EQ(faults, std::vector<std::string>{expected}) << "at " << width;
      }
    }
  }
}

}  // namespace
}  // namespace app::testing
