/*
 * Builds a keyword box with a clear icon inside it and a Search button beside it, and ties them to
 * an Observable keyword. Typing writes to the keyword, and a change of the keyword from elsewhere
 * comes back into the box and decides whether the icon shows. Enter, the button and, if asked for,
 * the icon call the same search function. The keyword is held by reference and must outlive the
 * widgets.
 */
#include "pages/home/view/ispProxy/KeywordSearchBox.h"

#include "pages/home/view/HomeWidgets.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"

namespace app {

namespace {
constexpr QSize kKeywordBoxClearIconSize{12, 12};
}  // namespace

KeywordSearchBox KeywordSearchBox::build(Observable<std::string>& keyword, const QString& hint,
                                         const QString& searchText, std::function<void()> search, bool clearSearches,
                                         QHBoxLayout* row, QWidget* parent) {
  KeywordSearchBox parts{};
  parts.box = new QLineEdit(parent);
  QLineEdit* box = parts.box;
  box->setFixedHeight(kBoxSize.height());
  box->setPlaceholderText(hint);
  box->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid %1; border-radius: 4px;"
                                    " padding: 0 26px 0 10px; color: #1F2329; font-size: 10pt; }")
                         .arg(QLatin1String(SignInStyle::kBorder)));
  // The longer hints of some languages widen the box.
  fitToHint(box, kBoxSize.width());
  parts.clear = iconButton(QStringLiteral("images/search_ic_delete.png"), kKeywordBoxClearIconSize, box);
  QPushButton* clear = parts.clear;
  // Placed after fitToHint because it uses the final width: at 396 by 30 the icon stands at x 374,
  // y 9. It takes 22 points at the right edge, inside the 26 of padding that keep the text clear
  // of it.
  clear->move(box->width() - kKeywordBoxClearIconSize.width() - 10, (kBoxSize.height() - kKeywordBoxClearIconSize.height()) / 2);
  watchWhileAlive<std::string>(box, keyword, [box, clear](const std::string& value) {
    const QString shown = QString::fromStdString(value);
    // Setting equal text again would throw the cursor to the end while the user types in the
    // middle.
    if (box->text() != shown) box->setText(shown);
    clear->setVisible(!value.empty());
  });
  // textEdited fires for the user's edits but not for setText, so the watch above does not feed
  // back into the keyword.
  QObject::connect(box, &QLineEdit::textEdited, box, [&keyword](const QString& value) { keyword.set(value.toStdString()); });
  QObject::connect(box, &QLineEdit::returnPressed, box, [search] { search(); });
  QObject::connect(clear, &QPushButton::clicked, box, [&keyword, search, clearSearches] {
    // Emptied before the search runs, so that the search reads the empty keyword.
    keyword.set("");
    if (clearSearches) search();
  });
  row->addWidget(box);
  row->addSpacing(kSearchGap);

  parts.search = new QPushButton(AppImages::pixmap(QStringLiteral("images/search_icon.png")), searchText, parent);
  QPushButton* button = parts.search;
  button->setIconSize({14, 14});
  button->setFixedSize(kSearchSize);
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::NoFocus);
  button->setStyleSheet(QStringLiteral("QPushButton { background: #0D86FF; color: white; border: none;"
                                       " border-radius: 4px; font-size: 10pt; }"
                                       "QPushButton:pressed { background: #2457D6; }"));
  QObject::connect(button, &QPushButton::clicked, button, [search] { search(); });
  row->addWidget(button);
  return parts;
}

}  // namespace app
