/*
 * Decides from a parsed head how the body after it ends, and finds the end of a chunked body. Both
 * framing functions look at Transfer-Encoding before Content-Length; with neither field a request
 * is taken as empty, while a response that may have a body is read until the close. For a chunked
 * body, ChunkedBodyScanner is fed the bytes after the head. It keeps its place between calls and
 * has no reset, so one scanner serves one body.
 */
#include "http/BodyFraming.h"

#include <algorithm>
#include <charconv>

namespace engine::sps {

namespace {

// Leading zeros count too, so a sixteenth digit fails even when the size is small.
constexpr int kMaxSizeDigits = 15;  // below 2^60: no chunk size overflows

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

FramingResult refused(std::string error) { return {std::nullopt, std::move(error)}; }
FramingResult framed(BodyFraming::Kind kind, std::uint64_t length = 0) { return {BodyFraming{kind, length}, {}}; }

bool hasField(const std::vector<HttpHeader>& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [name](const HttpHeader& h) { return equalsIgnoringCase(h.name, name); });
}

// The fields are there: every Content-Length value, repeated fields and comma lists included,
// must be one and the same number.
FramingResult contentLengthFraming(const std::vector<HttpHeader>& headers) {
  const auto values = headerElements(headers, "content-length");
  // The field is there but headerElements drops empty elements, so "Content-Length:" ends here;
  // without this test it would pass as length 0.
  if (values.empty()) return refused("invalid Content-Length");
  std::uint64_t length = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto& value = values[i];
    std::uint64_t parsed = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    // from_chars takes no sign for an unsigned number and stops at the first non-digit, so "+7"
    // fails by ec and "7x" by end. Eighteen digits always fit in 64 bits. "7, 7" passes, while "7,
    // 8" fails at its second value.
    if (ec != std::errc() || end != value.data() + value.size() || value.size() > 18 || (i > 0 && parsed != length)) {
      return refused("invalid Content-Length");
    }
    length = parsed;
  }
  return length == 0 ? framed(BodyFraming::Kind::None) : framed(BodyFraming::Kind::Length, length);
}

// Only the last coding counts: "gzip, chunked" passes, "chunked, gzip" does not.
bool endsInChunked(const std::vector<std::string>& codings) {
  return !codings.empty() && equalsIgnoringCase(codings.back(), "chunked");
}

}  // namespace

FramingResult requestBodyFraming(const HTTPRequest& request) {
  if (hasField(request.headers, "transfer-encoding")) {
    if (!endsInChunked(headerElements(request.headers, "transfer-encoding"))) {
      return refused("unsupported Transfer-Encoding");
    }
    return framed(BodyFraming::Kind::Chunked);
  }
  if (!hasField(request.headers, "content-length")) return framed(BodyFraming::Kind::None);
  return contentLengthFraming(request.headers);
}

FramingResult responseBodyFraming(const HttpResponseHead& response, std::string_view requestMethod) {
  // Tested before the fields, since such a response can still carry a length, as a 304 with
  // "Content-Length: 5", and yet no body follows.
  if (requestMethod == "HEAD" || response.isInterim() || response.status == 204 || response.status == 304) {
    return framed(BodyFraming::Kind::None);
  }
  if (hasField(response.headers, "transfer-encoding")) {
    const bool chunked = endsInChunked(headerElements(response.headers, "transfer-encoding"));
    return framed(chunked ? BodyFraming::Kind::Chunked : BodyFraming::Kind::UntilClose);
  }
  if (!hasField(response.headers, "content-length")) return framed(BodyFraming::Kind::UntilClose);
  return contentLengthFraming(response.headers);
}

std::size_t ChunkedBodyScanner::feed(std::string_view bytes) {
  std::size_t used = 0;
  while (used < bytes.size() && state_ != State::Done && state_ != State::Failed) {
    if (state_ == State::Data) {
      // Chunk data is taken in one step, however long.
      const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(size_, bytes.size() - used));
      used += take;
      size_ -= take;
      if (size_ == 0) state_ = State::DataCarriageReturn;
      continue;
    }
    step(bytes[used]);
    // The byte that breaks the format is left out of the count, so the result covers just what was
    // accepted.
    if (state_ != State::Failed) ++used;
  }
  return used;
}

void ChunkedBodyScanner::step(char c) {
  switch (state_) {
    case State::Size: {
      const int digit = hexValue(c);
      // Sizes are hexadecimal: "1A" gives 1, then 1 * 16 + 10 = 26. A digit over the limit falls
      // through to the last branch and fails.
      if (digit >= 0 && sizeDigits_ < kMaxSizeDigits) {
        size_ = size_ * 16 + static_cast<std::uint64_t>(digit);
        ++sizeDigits_;
      } else if (sizeDigits_ > 0 && (c == ';' || c == ' ' || c == '\t')) {
        state_ = State::Extension;
      } else if (sizeDigits_ > 0 && c == '\r') {
        state_ = State::SizeLineFeed;
      } else {
        state_ = State::Failed;
      }
      break;
    }
    case State::Extension:
      if (c == '\r') state_ = State::SizeLineFeed;
      else if (c == '\n' || c == '\0') state_ = State::Failed;
      break;
    case State::SizeLineFeed:
      if (c != '\n') state_ = State::Failed;
      else state_ = size_ == 0 ? State::TrailerStart : State::Data;
      break;
    case State::DataCarriageReturn:
      state_ = c == '\r' ? State::DataLineFeed : State::Failed;
      break;
    case State::DataLineFeed:
      if (c != '\n') {
        state_ = State::Failed;
        break;
      }
      state_ = State::Size;
      // size_ needs no reset, as the data has counted it down to 0.
      sizeDigits_ = 0;
      break;
    case State::TrailerStart:
      // A CR here begins the empty line that ends the body; a byte other than LF or NUL starts a
      // trailer field, whose line end leads back to this state. "0\r\n\r\n" goes through
      // SizeLineFeed, TrailerStart and FinalLineFeed to Done.
      if (c == '\r') state_ = State::FinalLineFeed;
      else state_ = (c == '\n' || c == '\0') ? State::Failed : State::Trailer;
      break;
    case State::Trailer:
      if (c == '\r') state_ = State::TrailerLineFeed;
      else if (c == '\n' || c == '\0') state_ = State::Failed;
      break;
    case State::TrailerLineFeed:
      state_ = c == '\n' ? State::TrailerStart : State::Failed;
      break;
    case State::FinalLineFeed:
      state_ = c == '\n' ? State::Done : State::Failed;
      break;
    case State::Data:
    case State::Done:
    case State::Failed:
      break;
  }
}

}  // namespace engine::sps
