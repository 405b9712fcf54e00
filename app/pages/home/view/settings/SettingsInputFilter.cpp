/*
 * Settles a numeric field's text with Acceptable or Invalid, without Intermediate, so each edit is
 * judged as finished text.
 */
#include "pages/home/view/settings/SettingsInputFilter.h"

#include <algorithm>

namespace app {

DigitsValidator::DigitsValidator(int maxDigits, long long highest, QObject* parent)
    : QValidator(parent), maxDigits_(maxDigits), highest_(highest) {}

QValidator::State DigitsValidator::validate(QString& input, int&) const {
  if (input.isEmpty()) return Acceptable;
  if (input.size() > maxDigits_) return Invalid;
  const bool digitsOnly =
      std::all_of(input.cbegin(), input.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
  if (!digitsOnly) return Invalid;
  // toLongLong returns 0 on overflow, so maxDigits must stay low enough for every number to fit.
  return input.toLongLong() > highest_ ? Invalid : Acceptable;
}

}  // namespace app
