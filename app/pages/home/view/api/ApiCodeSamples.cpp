/*
 * Writes a small program around a link for each of five languages. codeSample escapes the link for
 * the language's string literal and returns it between two fixed pieces of source, so the link can
 * be told apart from the code around it. copiedSample joins those pieces for the clipboard and
 * adds what PHP needs to run as a file. The labels, the enum and sampleLanguageAt share one order
 * and have to be changed together.
 */
#include "pages/home/view/api/ApiCodeSamples.h"

namespace app {
namespace {

// Backslash escapes for the C-family literals: the quote, the backslash and line breaks.
std::string cStyleEscaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      // Bytes of multi-byte UTF-8 characters match no case above and pass through unchanged.
      default: out += c;
    }
  }
  return out;
}

// Inside double quotes the shell still expands $ and ` and reads \ and ".
std::string shellEscaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // For example a$b becomes a\$b. Line breaks stay as they are, since a double-quoted shell
    // string may span lines.
    if (c == '\\' || c == '"' || c == '$' || c == '`') out += '\\';
    out += c;
  }
  return out;
}

// A single-quoted PHP string knows only two escapes: \\ and \'.
std::string phpSingleQuoted(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // For example it's becomes it\'s. A dollar sign needs nothing, because single quotes do not
    // expand variables.
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out;
}

// Ends with the opening quote of the Go string, and kGoAfter starts with the closing one, so the
// escaped link has to go directly between them.
const char* const kGoBefore =
    "package main\n"
    "\n"
    "import (\n"
    "    \"fmt\"\n"
    "    \"net/http\"\n"
    "    \"io\"\n"
    ")\n"
    "\n"
    "func main() {\n"
    "    url := \"";

const char* const kGoAfter =
    "\"\n"
    "    method := \"GET\"\n"
    "\n"
    "    client := &http.Client{}\n"
    "    req, err := http.NewRequest(method, url, nil)\n"
    "    if err != nil {\n"
    "        fmt.Println(err)\n"
    "        return\n"
    "    }\n"
    "    res, err := client.Do(req)\n"
    "    if err != nil {\n"
    "        fmt.Println(err)\n"
    "        return\n"
    "    }\n"
    "    defer res.Body.Close()\n"
    "\n"
    "    body, err := io.ReadAll(res.Body)\n"
    "    if err != nil {\n"
    "        fmt.Println(err)\n"
    "        return\n"
    "    }\n"
    "    fmt.Println(string(body))\n"
    "}";

// Starts with the single quote that closes the address, which is why the link is escaped for
// single quotes.
const char* const kPhpAfter =
    "',\n"
    "    CURLOPT_RETURNTRANSFER => true,\n"
    "    CURLOPT_ENCODING => '',\n"
    "    CURLOPT_MAXREDIRS => 10,\n"
    "    CURLOPT_TIMEOUT => 0,\n"
    "    CURLOPT_FOLLOWLOCATION => true,\n"
    "    CURLOPT_HTTP_VERSION => CURL_HTTP_VERSION_1_1,\n"
    "    CURLOPT_CUSTOMREQUEST => 'GET',\n"
    "));\n"
    "\n"
    "$response = curl_exec($curl);\n"
    "\n"
    "curl_close($curl);\n"
    "echo $response;";

}  // namespace

// Built on the first call and kept for the whole run, so the returned reference stays valid. A
// label's position is the index that sampleLanguageAt takes.
const std::vector<std::string>& sampleLanguageLabels() {
  static const std::vector<std::string> labels{"C#", "Curl", "GO", "JavaScript", "PHP"};
  return labels;
}

// Index 2 gives go, while -1 and 5 fall back to csharp. The upper bound is php as the last
// enumerator, so a language added behind it needs a new bound here.
SampleLanguage sampleLanguageAt(int index) {
  return index >= 0 && index <= static_cast<int>(SampleLanguage::php) ? static_cast<SampleLanguage>(index)
                                                                        : SampleLanguage::csharp;
}

std::string escapedForLiteral(SampleLanguage language, const std::string& text) {
  switch (language) {
    case SampleLanguage::curl: return shellEscaped(text);
    case SampleLanguage::php: return phpSingleQuoted(text);
    case SampleLanguage::csharp:
    case SampleLanguage::go:
    case SampleLanguage::javascript: return cStyleEscaped(text);
  }
  // Reached just for a value outside the enum; the text then comes back unescaped.
  return text;
}

// The link is escaped once, up front, and the cases insert only that form. For curl, a link part
// a=$1 is written a=\$1 between the double quotes.
CodeSample codeSample(SampleLanguage language, const std::string& link) {
  const std::string literal = escapedForLiteral(language, link);
  switch (language) {
    case SampleLanguage::csharp:
      return {"var client = new HttpClient();\n"
              "var request = new HttpRequestMessage(HttpMethod.Get, \"",
              literal,
              "\");\n"
              "var response = await client.SendAsync(request);\n"
              "response.EnsureSuccessStatusCode();\n"
              "Console.WriteLine(await response.Content.ReadAsStringAsync());"};
    case SampleLanguage::curl: return {"curl --location \"", literal, "\""};
    case SampleLanguage::go: return {kGoBefore, literal, kGoAfter};
    case SampleLanguage::javascript:
      return {"const requestOptions = {\n"
              "    method: \"GET\",\n"
              "    redirect: \"follow\"\n"
              "};\n"
              "\n"
              "fetch(\"",
              literal,
              "\", requestOptions)\n"
              "    .then((response) => response.text())\n"
              "    .then((result) => console.log(result))\n"
              "    .catch((error) => console.error(error));"};
    case SampleLanguage::php:
      return {"$curl = curl_init();\n"
              "\n"
              "curl_setopt_array($curl, array(\n"
              "    CURLOPT_URL => '",
              literal, kPhpAfter};
  }
  // A value outside the enum gives a sample of three empty strings.
  return {};
}

// The opening tag is added to the copy alone, so for PHP the clipboard differs from shown(); the
// other languages copy exactly what shown() gives.
std::string copiedSample(SampleLanguage language, const std::string& link) {
  const std::string shown = codeSample(language, link).shown();
  return language == SampleLanguage::php ? "<?php\n\n" + shown : shown;
}

}  // namespace app
