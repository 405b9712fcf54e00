/*
 * Evaluates a password against three independent rules and publishes each result, then their
 * conjunction. Empty text fails all three.
 */
#include "pages/login/view/PasswordRules.h"

#include <algorithm>

#include "pages/login/view/InputFilters.h"

namespace app {
namespace {

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

}  // namespace

void PasswordRules::evaluate(const QString& password) {
  // Length counts UTF-16 units: 6 and 20 pass, 5 and 21 fail, and a character outside the basic
  // plane counts as two.
  const bool length = password.size() >= 6 && password.size() <= 20 && !password.contains(u'\n');
  lengthOk.set(length);
  hasLetter.set(std::any_of(password.begin(), password.end(), isAsciiLetter));
  hasSpecial.set(std::any_of(password.begin(), password.end(), &InputFilters::isPasswordSpecial));
  // Set last, since it reads back the three results stored just above.
  rulesMet.set(lengthOk() && hasLetter() && hasSpecial());
}

}  // namespace app
