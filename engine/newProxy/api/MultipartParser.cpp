/*
 * Splits a multipart body into its form fields in one forward pass over a view that shrinks as it
 * is consumed. The first delimiter line fixes the line break for the whole body, and from it the
 * delimiter that ends each part is built. After that every part goes through headers, content and
 * the rest of its boundary line until a closing "--" is met. A malformed step throws, and
 * parseMultipart turns that into the error text of its result, dropping the fields read so far.
 */
#include "FormParser.h"
#include "MediaType.h"

#include <algorithm>
#include <cctype>

namespace engine::api {

namespace {

struct MultipartError {
  std::string text;
};

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

void skipPadding(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
}

// The first "--boundary" that starts a line; the text before it is preamble.
std::size_t findFirstDelimiter(std::string_view body, std::string_view dashBoundary) {
  // A match in the middle of a line is passed over and the search resumes one byte later. Testing
  // for '\n' alone covers both CRLF and LF.
  for (std::size_t at = body.find(dashBoundary); at != std::string_view::npos; at = body.find(dashBoundary, at + 1)) {
    if (at == 0 || body[at - 1] == '\n') return at;
  }
  return std::string_view::npos;
}

// The line break the sender uses, read after the first delimiter: CRLF as RFC 2046 says, or
// a bare LF from hand-written clients.
std::string_view takeLineBreak(std::string_view& text) {
  // Blanks may follow the boundary before the line ends. The returned views point at string
  // literals, so the reader can keep one in lineBreak_ after the body has moved on.
  skipPadding(text);
  if (text.starts_with("\r\n")) {
    text.remove_prefix(2);
    return "\r\n";
  }
  if (text.starts_with("\n")) {
    text.remove_prefix(1);
    return "\n";
  }
  return {};
}

// The first matching line wins; its value keeps the blank after the colon, which parseMediaType
// skips.
std::string_view dispositionHeader(std::string_view headers, std::string_view lineBreak) {
  while (!headers.empty()) {
    const auto end = headers.find(lineBreak);
    auto line = headers.substr(0, end);
    headers = end == std::string_view::npos ? std::string_view() : headers.substr(end + lineBreak.size());
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto colon = line.find(':');
    if (colon != std::string_view::npos && equalsIgnoreCase(line.substr(0, colon), "content-disposition")) {
      return line.substr(colon + 1);
    }
  }
  return {};
}

// The field name of a part, or empty for a part that is not a form field (a file, or no name).
std::string fieldName(std::string_view headers, std::string_view lineBreak) {
  // Without a disposition header the text is empty, which parseMediaType answers with nullopt.
  auto disposition = parseMediaType(dispositionHeader(headers, lineBreak));
  if (!disposition || disposition->value != "form-data" || disposition->params.count("filename")) return {};
  auto name = disposition->params.find("name");
  return name == disposition->params.end() ? std::string() : name->second;
}

class MultipartReader {
 public:
  // Only the boundary is copied: the body and the limits must outlive the reader.
  MultipartReader(std::string_view body, std::string_view boundary, const FormLimits& limits)
      : body_(body), dashBoundary_("--" + std::string(boundary)), limits_(limits) {}

  FormValues read() {
    openFirstPart();
    while (!finished_) readPart();
    return std::move(values_);
  }

 private:
  void openFirstPart() {
    const auto at = findFirstDelimiter(body_, dashBoundary_);
    if (at == std::string_view::npos) throw MultipartError{"multipart body without its boundary"};
    body_.remove_prefix(at + dashBoundary_.size());
    // A body that opens with the closing boundary has no parts and gives empty values without an
    // error.
    if (body_.starts_with("--")) {
      finished_ = true;
      return;
    }
    lineBreak_ = takeLineBreak(body_);
    if (lineBreak_.empty()) throw MultipartError{"malformed multipart boundary line"};
    // The line break before a boundary belongs to the delimiter, not to the content: "a\r\n--B"
    // yields "a", while line breaks further up in the value are kept.
    delimiter_ = std::string(lineBreak_) + dashBoundary_;
  }

  void readPart() {
    const auto headers = takeHeaders();
    const auto end = body_.find(delimiter_);
    if (end == std::string_view::npos) throw MultipartError{"multipart body ends inside a part"};
    const auto content = body_.substr(0, end);
    body_.remove_prefix(end + delimiter_.size());
    if (auto name = fieldName(headers, lineBreak_); !name.empty()) {
      // Counted before the comparison: with maxFields 2 the third named field throws. Files and
      // unnamed parts are skipped and do not count.
      if (++fields_ > limits_.maxFields) throw MultipartError{"too many form fields"};
      values_.add(std::move(name), std::string(content));
    }
    closePart();
  }

  std::string_view takeHeaders() {
    if (body_.starts_with(lineBreak_)) {  // a part without headers
      body_.remove_prefix(lineBreak_.size());
      return {};
    }
    const std::string blankLine = std::string(lineBreak_) + std::string(lineBreak_);
    const auto end = body_.find(blankLine);
    // The limit covers the header text without the blank line; a length equal to it still passes.
    if (end == std::string_view::npos || end > limits_.maxPartHeaderBytes) {
      throw MultipartError{"malformed or oversized multipart part headers"};
    }
    const auto headers = body_.substr(0, end);
    body_.remove_prefix(end + blankLine.size());
    return headers;
  }

  void closePart() {
    if (body_.starts_with("--")) {
      finished_ = true;
      return;
    }
    // The line must end as the first one did. This also stops a longer boundary: with "B" as the
    // boundary, "--Bx" leaves "x" where the line break should be.
    if (takeLineBreak(body_) != lineBreak_) throw MultipartError{"malformed multipart boundary line"};
  }

  std::string_view body_;
  std::string dashBoundary_;
  const FormLimits& limits_;
  std::string_view lineBreak_;
  std::string delimiter_;
  FormValues values_;
  std::size_t fields_ = 0;
  bool finished_ = false;
};

}  // namespace

FormParse parseMultipart(std::string_view body, std::string_view boundary, const FormLimits& limits) {
  try {
    return FormParse{MultipartReader(body, boundary, limits).read(), {}};
  } catch (const MultipartError& error) {
    return FormParse{{}, error.text};
  }
}

}  // namespace engine::api
