// The shown-text check on widgets that cut their texts inside themselves, with no layout to
// tell: a header section, a column title of the lists, a drop-down box's current text, a
// drop-down field's value (chosen or typed, with the focus in the field or not), a field's text
// and hint, a hint cut in its wording, an elided label, a text box's lines, a link's line
// breaks, a button's text against its border, and a table cell's and a drop-down row's text
// that their delegates cut by a fraction of a pixel.
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QStyle>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/Observable.h"
#include "pages/home/view/ShownTextCheck.h"
#include "pages/home/view/api/ApiWidgets.h"
#include "pages/home/view/ispProxy/HomeListCell.h"
#include "pages/home/view/ispProxy/HomeSearchCell.h"
#include "pages/home/view/ispProxy/SearchDropDownField.h"
#include "pages/home/view/ispProxy/SortableHeader.h"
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

// The lists' own header with one title-only column of that width.
QWidget* listHeader(const char* title, int width) {
  auto* header = new SortableHeader({{title, width, 0}}, {}, {}, [](std::string_view key) {
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
  });
  header->setFixedWidth(width);
  return header;
}

// A drop-down field holding a value chosen in its list, nobody editing it.
QWidget* dropDownField(const QString& value, int width) {
  static Observable<std::string> text;
  static Observable<bool> open{false}, hover{false};
  text.set(value.toStdString());
  return new SearchDropDownField(width, QStringLiteral("all"), {text, open, hover, [](const std::string&) {}, {}});
}

// A line edit of its own inside such a field, as one that did not elide its value would be.
QWidget* plainEditInDropDownField(const QString& value, int width) {
  auto* field = static_cast<SearchDropDownField*>(dropDownField({}, width));
  auto* edit = new QLineEdit(value, field);
  edit->setFrame(false);
  edit->setGeometry(10, 0, width - 40, SearchDropDownField::kHeight);
  return field;
}

// The focus in the field's line edit, as the tap that opened its list leaves it.
void focusInto(QWidget* widget) {
  QApplication::setActiveWindow(widget->window());
  auto* edit = qobject_cast<QLineEdit*>(widget);
  if (!edit) edit = widget->findChildren<QLineEdit*>().back();
  edit->setFocus(Qt::MouseFocusReason);
  QApplication::processEvents();
}

// A letter typed at the end of the field's line edit, which has the focus.
void typeInto(QWidget* widget) {
  focusInto(widget);
  QLineEdit* edit = widget->findChildren<QLineEdit*>().back();
  edit->end(false);
  QTest::keyClick(edit, Qt::Key_S);
}

// A link in a box high enough for all its lines, broken as the box's wrap mode breaks it.
QWidget* linkBox(const QString& link, int width, QTextOption::WrapMode wrap) {
  auto* box = new QPlainTextEdit(link);
  box->setReadOnly(true);
  box->setFrameShape(QFrame::NoFrame);
  box->setWordWrapMode(wrap);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->document()->setDocumentMargin(0);
  box->setFixedSize(width, 12 * box->fontMetrics().lineSpacing());
  return box;
}

// The API page's link text, which fits its height to its lines.
QWidget* apiLink(const QString& link, int width) {
  auto* text = new ApiLinkText;
  text->showLink(link.toStdString());
  text->setFixedWidth(width);
  return text;
}

// A label cut to 120 points with its tool tip, then made narrower still.
QWidget* elidedLabel(const QString& elided, const QString& whole, int width) {
  auto* label = new QLabel(elided);
  label->setToolTip(whole);
  label->setFixedWidth(width);
  return label;
}

// A text box that never scrolls, as high as one line.
QWidget* oneLineBox(const QString& text, int width) {
  auto* box = new QPlainTextEdit(text);
  box->setReadOnly(true);
  box->setFrameShape(QFrame::NoFrame);
  box->setWordWrapMode(QTextOption::WrapAnywhere);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->document()->setDocumentMargin(0);
  box->setFixedSize(width, box->fontMetrics().lineSpacing() + 2);
  return box;
}

// A list row of the tables, drawn as they draw theirs, as wide as given with its column.
QWidget* tableRow(const QString& text, int width) {
  auto* table = new QTableView;
  auto* model = new QStandardItemModel(1, 1, table);
  model->setItem(0, 0, new QStandardItem(text));
  table->setModel(model);
  table->setItemDelegate(new HomeListCell({}, table));
  table->horizontalHeader()->hide();
  table->verticalHeader()->hide();
  table->setShowGrid(false);
  table->setColumnWidth(0, width);
  table->setFixedSize(width + 4, 40);
  return table;
}

// The row of an open drop-down list, as wide as given.
QWidget* dropDownRow(const QString& text, int width) {
  auto* list = new QListView;
  auto* model = new QStringListModel({text}, list);
  list->setModel(model);
  list->setItemDelegate(new HomeSearchCell(list));
  list->setFrameShape(QFrame::NoFrame);
  list->setFixedSize(width, 40);
  return list;
}

// The whole pixels that leave a text a fraction of one short of its advance.
int roundedDown(const QString& text) {
  return static_cast<int>(QFontMetricsF(QApplication::font()).horizontalAdvance(text));
}

// A white button with a border, its text centred in it.
QWidget* borderedButton(const QString& text, int width) {
  auto* button = new QPushButton(text);
  button->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #0086FF; border: 1px solid #0086FF; }"));
  button->setFixedSize(width, 30);
  return button;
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
  const QString region = QStringLiteral("Mecklenburg-Vorpommern");
  const QString elided = QFontMetrics(QApplication::font()).elidedText(region, Qt::ElideRight, 120);
  const QString longLink = QStringLiteral(
      "http://127.0.0.1:9049/v1/ips?num=1&country=DE&state=Mecklenburg-Vorpommern&city=Ribnitz-Damgarten&zip=01067"
      "&t=txt&port=40000&isp=Deutsche%20Telekom&start=&end=");
  const QString cutHint = QStringLiteral("Search for an...");
  const QString stop = QStringLiteral("Остановить");
  const int stopFit = QFontMetrics(QApplication::font()).horizontalAdvance(stop) + 4;
  // A state word whose advance is whole pixels and a fraction, cut by that fraction.
  const QString inUse = QStringLiteral("Đang dùng");
  ASSERT_LT(roundedDown(inUse), QFontMetricsF(QApplication::font()).horizontalAdvance(inUse));
  const int cellInsets = 100 - HomeListCell::textRect(QRect(0, 0, 100, 30), false).width();
  const int listInsets = 2 * HomeSearchCell::kTextInset;
  const struct {
    const char* what;
    std::function<QWidget*(int width)> widget;
    int narrow;
    QString text;
    const char* fault;  // nullptr: no fault at either width
    // What the customer does to the widget once it shows.
    std::function<void(QWidget*)> then = {};
    // The fault shows at the wide width too.
    bool atEveryWidth = false;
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
      {"a column title of the lists", [&](int width) { return listHeader("Gebruikersnaam", width); }, 60,
       QStringLiteral("Gebruikersnaam"), "is cut in its header"},
      {"a drop-down field's value, whole", [&](int width) { return plainEditInDropDownField(region, width); }, 150,
       region, "is cut in its field"},
      // A region name of the service may be any length: it ends in an ellipsis, whole in its tip.
      {"a drop-down field's value, elided", [&](int width) { return dropDownField(region, width); }, 150, region,
       nullptr},
      // The tap that opened the list leaves the focus in the field: a chosen value is still a value.
      {"a drop-down field's value chosen with the focus still in it",
       [&](int width) { return plainEditInDropDownField(region, width); }, 150, region, "is cut in its field",
       focusInto},
      {"a drop-down field's value, elided, with the focus still in it",
       [&](int width) { return dropDownField(region, width); }, 150, region, nullptr, focusInto},
      {"a drop-down field's text while the customer types it",
       [&](int width) { return dropDownField(region, width); }, 150, region + QStringLiteral("s"), nullptr, typeInto},
      {"a hint that trails off mid-phrase", [&](int width) { return field({}, cutHint, false, width); }, kWide, cutHint,
       "trails off mid-phrase", {}, true},
      {"a link broken inside a parameter",
       [&](int width) { return linkBox(longLink, width, QTextOption::WrapAnywhere); }, 240, longLink, "wraps inside \"",
       {}, true},
      {"the API page's link, broken after its separators", [&](int width) { return apiLink(longLink, width); }, 240,
       longLink, nullptr},
      {"an elided label", [&](int width) { return elidedLabel(elided, region, width); }, kNarrow, elided,
       "is cut short"},
      {"a text box's second line", [&](int width) { return oneLineBox(longText, width); }, kNarrow, longText,
       "loses a line"},
      {"a bordered button's text", [&](int width) { return borderedButton(stop, width); }, stopFit, stop,
       "touches its button's border"},
      {"a table cell's text, a fraction too long", [&](int width) { return tableRow(inUse, width); },
       roundedDown(inUse) + cellInsets, inUse, "is cut in its cell with no tool tip"},
      {"a drop-down row's text, a fraction too long", [&](int width) { return dropDownRow(inUse, width); },
       roundedDown(inUse) + listInsets, inUse, "is cut in its cell with no tool tip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const int width : {c.narrow, kWide}) {
      QWidget window;
      auto* row = new QHBoxLayout(&window);
      QWidget* shown = c.widget(width);
      row->addWidget(shown);
      row->addStretch(1);
      window.resize(kWide + 100, 300);
      window.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
      if (c.then) c.then(shown);
      const auto faults = ShownTextCheck::faultsIn("check", {&window});
      if ((width == kWide && !c.atEveryWidth) || !c.fault) {
        EXPECT_TRUE(faults.empty()) << faults.front();
      } else {
        // A fault names its text, what is wrong, and where it can, the piece it is wrong in.
        const std::string expected = "check: \"" + c.text.toStdString() + "\" " + c.fault;
        EXPECT_FALSE(faults.empty()) << "at " << width;
        for (const std::string& fault : faults) EXPECT_TRUE(fault.starts_with(expected)) << fault << " at " << width;
      }
    }
  }
}

}  // namespace
}  // namespace app::testing
