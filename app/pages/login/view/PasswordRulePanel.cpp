/*
 * Shows the three password rules as rows that follow their observables. The constructor makes the
 * arrow and the box, then addRow() builds each row, paints its present state and watches for
 * changes. The panel evaluates no rule itself: it only displays what PasswordRules has stored.
 */
#include "pages/login/view/PasswordRulePanel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"

namespace app {

PasswordRulePanel::PasswordRulePanel(PasswordRules& rules, const SignInContext& context, QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* arrow = imageLabel(QStringLiteral("images/login/left_arrows.png"), this);
  layout->addWidget(arrow, 0, Qt::AlignTop);
  arrow->setContentsMargins(0, 14, 0, 0);
  // The label grows by the same 14 points as its top margin, so the arrow moves down without
  // losing room for its picture.
  arrow->setFixedHeight(arrow->height() + 14);

  auto* box = new QFrame(this);
  box->setObjectName(QStringLiteral("ruleBox"));
  box->setStyleSheet(QStringLiteral("QFrame#ruleBox { background: white; border-radius: 8px; }"));
  box->setFixedWidth(kBoxWidth);
  auto* rows = new QVBoxLayout(box);
  rows->setContentsMargins(14, 12, 14, 12);
  rows->setSpacing(8);
  addRow(rows, 0, context.tr("6-20 characters"), rules.lengthOk);
  addRow(rows, 1, context.tr("Must contain one letter (no restrictions, uppercase or lowercase)"), rules.hasLetter);
  addRow(rows, 2, context.tr("Must contain a special character"), rules.hasSpecial);
  layout->addWidget(box, 0, Qt::AlignTop);
  // Nothing here places the panel in a parent layout, so it takes its size from its own contents.
  adjustSize();
}

void PasswordRulePanel::addRow(QLayout* rows, int row, const QString& text, Observable<bool>& holds) {
  auto* line = new QWidget;
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  const auto index = static_cast<std::size_t>(row);
  icons_[index] = imageLabel(QStringLiteral("images/login/ruleNotPass.png"), line);
  texts_[index] = new QLabel(text, line);
  // The box has a fixed width, so a long or translated rule has to continue on further lines.
  texts_[index]->setWordWrap(true);
  layout->addWidget(icons_[index], 0, Qt::AlignTop);
  layout->addWidget(texts_[index], 1);
  rows->addWidget(line);
  // The panel lives no longer than its dialog's rules, so the watch needs no end.
  auto show = [this, index](const bool& passed) {
    passed_[index] = passed;
    icons_[index]->setPixmap(AppImages::pixmap(passed ? QStringLiteral("images/login/rulePass.png")
                                                      : QStringLiteral("images/login/ruleNotPass.png")));
    texts_[index]->setStyleSheet(QStringLiteral("color: %1; font-size: 9pt;")
                                     .arg(QLatin1String(passed ? SignInStyle::kGrey : SignInStyle::kRed)));
  };
  // Painted once by hand so that the row has a colour and a stored state before the first change;
  // with fresh rules, which are all false, it starts red.
  show(holds());
  holds.watch(show);
}

// Returns the state last painted, not the rule's current value. Row must be 0 to 2, as the index
// is not checked.
bool PasswordRulePanel::rulePassedShown(int row) const { return passed_[static_cast<std::size_t>(row)]; }

}  // namespace app
