#pragma once
// What the ISP tables share: their row box; and what the today and favourite panels share:
// the buttons of their action row (filled, outlined, pale red) and the actions behind "Port
// Forward List", "Set up fingerprint browser" and "Country Code", which need a signed-in
// user or open the login dialog.
#include <QPushButton>
#include <QTableView>

#include <functional>

#include "pages/home/view/HomeViewContext.h"
#include "pages/home/view/ispProxy/SortableHeader.h"

namespace app {

namespace IspListPanelParts {

inline constexpr int kActionHeight = 34;
inline constexpr int kActionGap = 18;
inline constexpr int kButtonGap = 20;
inline constexpr QSize kButtonSize{150, 34};
inline constexpr int kFingerprintMinWidth = 200;
inline constexpr int kHeaderHeight = 34;

enum class ButtonLook { filled, outlined, red, paleRed };

// A white row box over model, one 30-point row per row drawn by the ISP tables' cell, the
// pointer's row told by hoveredRow; widths in column order, 0 for the column that stretches.
QTableView* makeRows(QAbstractItemModel* model, const std::vector<int>& widths, std::function<int()> hoveredRow,
                     QWidget* parent);
// At least size, wider where the text needs it.
// Widens a column of rows and its header to show each of texts whole in its cells (the
// state words of the language shown) and its title on one line, at the expense of the column
// that stretches; widths are the columns' widths so far, and keep the new one.
void fitColumnToTexts(QTableView* rows, SortableHeader* header, std::vector<int>& widths, int column,
                      const std::vector<QString>& texts);
// Widens a column of rows and its header to needed, if it is narrower, at the expense of the
// column that stretches; widths keep the new width.
void widenColumn(QTableView* rows, SortableHeader* header, std::vector<int>& widths, int column, int needed);
QPushButton* actionButton(const QString& text, QSize size, ButtonLook look, QWidget* parent);
// The "Country Code" link, 28 points from the right edge of its row.
QPushButton* countryCodeLink(const HomeViewContext& context, QWidget* parent);

bool signedInOrLogin(const HomeViewContext& context);
void openPortForwardList(const HomeViewContext& context);
void openFingerprintBrowsers(const HomeViewContext& context);

}  // namespace IspListPanelParts

}  // namespace app
