#pragma once
// The rule state of a new-password field, fresh for each opening of its dialog: the three
// rules are evaluated on every change of the text, never before the first one.
#include <QString>

#include "common/Observable.h"

namespace app {

struct PasswordRules {
  Observable<bool> rulesMet{false};
  Observable<bool> passwordFocused{false};
  Observable<bool> lengthOk{false};
  Observable<bool> hasLetter{false};
  Observable<bool> hasSpecial{false};
  Observable<bool> passwordObscured{true};
  Observable<bool> confirmObscured{true};

  void evaluate(const QString& password);
};

}  // namespace app
