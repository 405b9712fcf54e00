/*
 * Builds the shared pieces of the ISP list panels: the table that shows a model's rows, the
 * buttons and link of an action row, and the actions behind them. Column widths live in a vector
 * owned by the caller; makeRows applies it at the start, and the two widening functions later keep
 * vector, table and header in step. The actions work on the controllers in the HomeViewContext,
 * and the port forward and fingerprint ones first pass through signedInOrLogin.
 */
#include "pages/home/view/ispProxy/IspListPanelParts.h"

#include <algorithm>

#include <QHeaderView>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/ispProxy/HomeListCell.h"
#include "pages/home/viewModel/AlertViewModel.h"
#include "pages/login/controller/LoginPageController.h"
#include "pages/login/view/SignInWidgets.h"

namespace app::IspListPanelParts {

QTableView* makeRows(QAbstractItemModel* model, const std::vector<int>& widths, std::function<int()> hoveredRow,
                     QWidget* parent) {
  auto* rows = new QTableView(parent);
  rows->setModel(model);
  rows->setItemDelegate(new HomeListCell(std::move(hoveredRow), rows));
  rows->horizontalHeader()->hide();
  rows->verticalHeader()->hide();
  rows->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  rows->verticalHeader()->setDefaultSectionSize(HomeListCell::kRowHeight);
  // The model has to be set by now and have at least as many columns as widths, since Qt sets a
  // resize mode only on a section that exists. Widths of 100, 0, 80 fix the outer columns and let
  // the middle one take what is left.
  for (int i = 0; i < static_cast<int>(widths.size()); ++i) {
    if (widths[i] > 0) {
      rows->horizontalHeader()->setSectionResizeMode(i, QHeaderView::Fixed);
      rows->setColumnWidth(i, widths[i]);
    } else {
      rows->horizontalHeader()->setSectionResizeMode(i, QHeaderView::Stretch);
    }
  }
  rows->setShowGrid(false);
  rows->setFrameShape(QFrame::NoFrame);
  rows->setSelectionMode(QAbstractItemView::NoSelection);
  rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
  rows->setFocusPolicy(Qt::NoFocus);
  rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rows->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Without tracking, move events would arrive only while a button is pressed, so a hovered row
  // could not be followed.
  rows->setMouseTracking(true);
  rows->setStyleSheet(QStringLiteral("QTableView { background: white; }"));
  return rows;
}

void fitColumnToTexts(QTableView* rows, SortableHeader* header, std::vector<int>& widths, int column,
                      const std::vector<QString>& texts) {
  int widest = 0;
  for (const QString& text : texts) widest = std::max(widest, wholeTextWidth(rows->font(), text));
  // The column width less the text room is what the cell keeps as margins. If a column of 80
  // leaves 60 for text and the widest text is 75, it needs 20 + 75 = 95, or the header title's
  // width if that is larger.
  const QRect room = HomeListCell::textRect(QRect(0, 0, widths[column], HomeListCell::kRowHeight), false);
  widenColumn(rows, header, widths, column, std::max(widths[column] - room.width() + widest, header->oneLineWidth(column)));
}

// Only ever grows a column. The vector is updated before it goes to the header, which takes all
// the widths at once, so that titles and cells stay lined up.
void widenColumn(QTableView* rows, SortableHeader* header, std::vector<int>& widths, int column, int needed) {
  if (needed <= widths[column]) return;
  widths[column] = needed;
  rows->setColumnWidth(column, needed);
  header->setColumnWidths(widths);
}

QPushButton* actionButton(const QString& text, QSize size, ButtonLook look, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  // At least the given size; a longer text of some languages widens the button.
  button->setFixedHeight(size.height());
  button->setMinimumWidth(size.width());
  button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::NoFocus);
  QString colours;
  switch (look) {
    case ButtonLook::filled: colours = QStringLiteral("background: #0D86FF; color: white; border: none;"); break;
    case ButtonLook::outlined:
      colours = QStringLiteral("background: white; color: #0D86FF; border: 1px solid #0D86FF;");
      break;
    case ButtonLook::red: colours = QStringLiteral("background: #F5483B; color: white; border: none;"); break;
    case ButtonLook::paleRed: colours = QStringLiteral("background: #FDECEB; color: #F5483B; border: none;"); break;
  }
  button->setStyleSheet(
      QStringLiteral("QPushButton { %1 border-radius: 8px; font-size: 10pt; padding: 0 10px; }").arg(colours));
  return button;
}

QPushButton* countryCodeLink(const HomeViewContext& context, QWidget* parent) {
  auto* link = linkButton(context.tr("Country Code"), true, HomeStyle::kBlue, parent);
  HomePageController& home = context.home;
  // The address is read once, when the link is built, while home is held by reference and must
  // outlive the link. No login check is made here.
  QObject::connect(link, &QPushButton::clicked, link,
                   [&home, address = home.servicePages().countryCode] { home.jumpBrowser(address); });
  return link;
}

// Returns at once after asking for the login page, so the caller drops its action; nothing here
// resumes it after a sign-in.
bool signedInOrLogin(const HomeViewContext& context) {
  if (context.login.isLogin()) return true;
  context.alerts.showLoginPage();
  return false;
}

void openPortForwardList(const HomeViewContext& context) {
  if (signedInOrLogin(context)) context.home.showPortForwardList.set(true);
}

void openFingerprintBrowsers(const HomeViewContext& context) {
  if (!signedInOrLogin(context)) return;
  context.home.fingerprintBrowserViewModel.showFingerprintBrowserList();
  context.home.closeAllPopupView();
}

}  // namespace app::IspListPanelParts
