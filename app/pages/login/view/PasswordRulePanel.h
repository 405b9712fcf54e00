#pragma once
// The rule panel beside a new-password field: a left-pointing arrow and a white box with one
// row per rule, its icon and text grey when the rule holds and red otherwise.
#include <QLabel>
#include <QWidget>

#include <array>

#include "pages/login/view/PasswordRules.h"
#include "pages/login/view/SignInContext.h"

namespace app {

class PasswordRulePanel : public QWidget {
 public:
  static constexpr int kBoxWidth = 250;

  // rules must outlive the panel (the dialog owns both).
  PasswordRulePanel(PasswordRules& rules, const SignInContext& context, QWidget* parent);

  // Whether the row shows its rule as holding, top to bottom.
  bool rulePassedShown(int row) const;

 private:
  void addRow(QLayout* rows, int row, const QString& text, Observable<bool>& holds);

  std::array<QLabel*, 3> icons_{};
  std::array<QLabel*, 3> texts_{};
  std::array<bool, 3> passed_{};
};

}  // namespace app
