#pragma once
// The number fields of the settings: an edit (a key, a paste, an input method's text) that
// would leave anything but up to maxDigits digits, or a number above highest, is refused as a
// whole and the field keeps its text.
#include <QValidator>

namespace app {

class DigitsValidator : public QValidator {
 public:
  DigitsValidator(int maxDigits, long long highest, QObject* parent = nullptr);

  State validate(QString& input, int& position) const override;

 private:
  int maxDigits_;
  long long highest_;
};

}  // namespace app
