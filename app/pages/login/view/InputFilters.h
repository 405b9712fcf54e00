#pragma once
// The filters of the sign-in fields, applied to every edit (typed, pasted or composed): what
// they deny is removed from the new text, the rest stays.
#include <QLineEdit>
#include <QString>
#include <QValidator>

namespace app {

struct InputFilters {
  static constexpr int kPasswordMaxLength = 20;

  // Removes the CJK ideographs U+4E00 to U+9FA5.
  static QString withoutIdeographs(const QString& text);
  // Keeps A to z of ASCII (with [ \ ] ^ _ `), the digits and the password specials.
  static QString passwordCharacters(const QString& text);
  static QString digitsOnly(const QString& text);
  // Keeps the digits and ".", the characters of a dotted address.
  static QString ipAddressCharacters(const QString& text);
  // The specials a password may hold; each counts for the special-character rule.
  static bool isPasswordSpecial(QChar c);
};

// A validator that rewrites every edit through one of the filters above.
class FilterValidator : public QValidator {
 public:
  using Filter = QString (*)(const QString&);
  FilterValidator(Filter filter, QObject* parent) : QValidator(parent), filter_(filter) {}

  State validate(QString& input, int& pos) const override;

 private:
  Filter filter_;
};

void applyNoIdeographFilter(QLineEdit* edit);
// The password fields also stop at 20 characters (a longer paste is cut there).
void applyPasswordFilter(QLineEdit* edit);
void applyCodeFilter(QLineEdit* edit);
void applyIpAddressFilter(QLineEdit* edit);

}  // namespace app
