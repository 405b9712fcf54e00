#pragma once
// Where an HTTP/1.x message body ends (RFC 9112 section 6), so that a proxy port can carry one
// request and its response after another on a client connection, and the bytes after a body
// are the next message, never part of this one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "http/HttpProxyRequest.h"
#include "http/HttpResponseHead.h"

namespace engine::sps {

struct BodyFraming {
  enum class Kind { None, Length, Chunked, UntilClose };
  Kind kind = Kind::None;
  std::uint64_t length = 0;  // for Length
};

struct FramingResult {
  std::optional<BodyFraming> framing;
  std::string error;  // why the message cannot be framed safely, otherwise
};

// A request body is chunked when Transfer-Encoding ends in chunked (any other coding cannot be
// delimited: refused), else Content-Length long (every value the same number, else refused),
// else empty.
FramingResult requestBodyFraming(const HTTPRequest& request);
// A response to HEAD and a 1xx, 204 or 304 response have no body; then Transfer-Encoding
// (chunked, or any other coding read until the close), Content-Length (as for requests), and
// otherwise the body runs until the site closes.
FramingResult responseBodyFraming(const HttpResponseHead& response, std::string_view requestMethod);

// Follows a chunked body through the bytes given to it, in as many pieces as they come,
// without changing them: chunk sizes, extensions, data, the last chunk and the trailer fields.
class ChunkedBodyScanner {
 public:
  // How many of bytes belong to the body; fewer than given once it has ended (or failed).
  std::size_t feed(std::string_view bytes);
  bool finished() const { return state_ == State::Done; }
  bool failed() const { return state_ == State::Failed; }

 private:
  enum class State {
    Size, Extension, SizeLineFeed, Data, DataCarriageReturn, DataLineFeed,
    TrailerStart, Trailer, TrailerLineFeed, FinalLineFeed, Done, Failed,
  };
  void step(char c);

  State state_ = State::Size;
  std::uint64_t size_ = 0;
  int sizeDigits_ = 0;
};

}  // namespace engine::sps
