#pragma once
// Readers of POST bodies: application/x-www-form-urlencoded and multipart/form-data (fields
// only; file parts are skipped). Pure functions over bytes: no sockets, no allocation beyond
// the values, bounded by FormLimits.
#include "FormValues.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine::api {

struct FormLimits {
  std::size_t maxFields = 256;
  std::size_t maxPartHeaderBytes = 8 * 1024;
};

struct FormParse {
  FormValues values;
  std::string error;  // empty when the whole body was read
};

// "%XX" decoded, "+" read as a blank; nullopt on a malformed escape.
std::optional<std::string> decodeFormComponent(std::string_view text);

// A pair with a malformed escape is skipped (and reported); the others are kept.
FormParse parseUrlEncoded(std::string_view body, const FormLimits& limits = {});

// A malformed body yields no values at all: half a multipart form is never used.
FormParse parseMultipart(std::string_view body, std::string_view boundary, const FormLimits& limits = {});

// The boundary parameter of a multipart/form-data Content-Type; nullopt for another type or
// a missing or malformed boundary.
std::optional<std::string> multipartBoundary(std::string_view contentType);

// Chooses the reader by Content-Type; another type gives an empty form without an error.
FormParse parseFormBody(std::string_view contentType, std::string_view body, const FormLimits& limits = {});

}  // namespace engine::api
