#pragma once
// Ready-to-run requests for a today-list link in the languages of the users' own scripts.
// The link sits inside the language's string quotes, escaped for that literal, so whatever a
// value holds it can neither end the string nor be expanded by a shell.
#include <string>
#include <vector>

namespace app {

// In the order of the language buttons.
enum class SampleLanguage { csharp, curl, go, javascript, php };

struct CodeSample {
  std::string before;   // up to and including the opening quote
  std::string literal;  // the link as written between the quotes
  std::string after;    // from the closing quote on

  // What the pane shows.
  std::string shown() const { return before + literal + after; }
};

// The button labels, shown as written: "C#", "Curl", "GO", "JavaScript", "PHP".
const std::vector<std::string>& sampleLanguageLabels();
SampleLanguage sampleLanguageAt(int index);

CodeSample codeSample(SampleLanguage language, const std::string& link);
// What Copy puts on the clipboard: the shown text, a PHP script opened with "<?php".
std::string copiedSample(SampleLanguage language, const std::string& link);
// The text as the body of that language's string literal (C# regular, shell double-quoted, Go
// interpreted, JavaScript double-quoted, PHP single-quoted).
std::string escapedForLiteral(SampleLanguage language, const std::string& text);

}  // namespace app
