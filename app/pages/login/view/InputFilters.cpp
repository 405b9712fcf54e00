/*
 * Filters text by testing one UTF-16 unit at a time, and puts these filters on line edits as
 * validators that rewrite the input.
 */
#include "pages/login/view/InputFilters.h"

#include <QLineEdit>

namespace app {
namespace {

const QString kPasswordSpecials = QStringLiteral("!#$%&*()_+-=[]{};':|,.<>/?@\"");

template <class Keep>
QString keeping(const QString& text, Keep keep) {
  QString kept;
  kept.reserve(text.size());
  for (const QChar c : text) {
    if (keep(c)) kept.append(c);
  }
  return kept;
}

}  // namespace

QString InputFilters::withoutIdeographs(const QString& text) {
  // A character beyond U+FFFF comes as two surrogates, both above 0x9FA5, so it passes whole.
  return keeping(text, [](QChar c) { return c.unicode() < 0x4E00 || c.unicode() > 0x9FA5; });
}

bool InputFilters::isPasswordSpecial(QChar c) { return kPasswordSpecials.contains(c); }

QString InputFilters::passwordCharacters(const QString& text) {
  return keeping(text, [](QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'z') || (u >= u'0' && u <= u'9') || isPasswordSpecial(c);
  });
}

QString InputFilters::digitsOnly(const QString& text) {
  return keeping(text, [](QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; });
}

QString InputFilters::ipAddressCharacters(const QString& text) {
  return keeping(text, [](QChar c) { return (c.unicode() >= u'0' && c.unicode() <= u'9') || c == u'.'; });
}

// Never rejects an edit, since a refusal would drop a whole paste for one denied character; it
// rewrites the text and accepts it. With a filter that drops b, "abc" with the cursor at 2 becomes
// "ac" with the cursor at 1. The cursor has to be worked out from the old text, before input is
// replaced.
QValidator::State FilterValidator::validate(QString& input, int& pos) const {
  const QString filtered = filter_(input);
  if (filtered != input) {
    // The cursor keeps its place among the characters that stayed.
    pos = static_cast<int>(filter_(input.left(pos)).size());
    input = filtered;
  }
  return Acceptable;
}

void applyNoIdeographFilter(QLineEdit* edit) {
  // The edit is given as parent because setValidator does not take ownership.
  edit->setValidator(new FilterValidator(&InputFilters::withoutIdeographs, edit));
}

void applyPasswordFilter(QLineEdit* edit) {
  edit->setValidator(new FilterValidator(&InputFilters::passwordCharacters, edit));
  edit->setMaxLength(InputFilters::kPasswordMaxLength);
}

void applyCodeFilter(QLineEdit* edit) {
  edit->setValidator(new FilterValidator(&InputFilters::digitsOnly, edit));
}

void applyIpAddressFilter(QLineEdit* edit) {
  edit->setValidator(new FilterValidator(&InputFilters::ipAddressCharacters, edit));
}

}  // namespace app
