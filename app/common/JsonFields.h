#pragma once
// Table-driven readers and writers for the application's JSON records.
//
// A model lists its keys once, in writing order:
//   constexpr std::tuple kFields{field("ip", &LineModel::ip), field("ping", &LineModel::ping)};
// and gets its reader from readFields and its writer from writeFields. The member's C++ type
// decides the JSON type and the rule:
//   std::string -> text, std::int64_t -> integer, double -> real, bool -> bool,
//   a model (has toJson, and fromJson when read) -> object, std::vector<E> -> list of E;
//   std::optional<T> -> the key may be absent or null; anything else is required.
// Keys the table does not name are ignored; local fields stay out of the table.
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/JsonResult.h"

namespace app {

template <class M, class T>
struct JsonField {
  std::string_view key;
  T M::*member;
};

template <class M, class T>
constexpr JsonField<M, T> field(std::string_view key, T M::*member) {
  return {key, member};
}

template <class M>
concept JsonWritable = requires(const M& model) {
  { model.toJson() } -> std::same_as<boost::json::object>;
};

template <class M>
concept JsonReadable = requires(const boost::json::object& object) {
  { M::fromJson(object) } -> std::same_as<JsonResult<M>>;
};

namespace jsonfields {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// "states" + "[2].code" -> "states[2].code"; "info" + "pwd" -> "info.pwd".
inline std::string joinKey(std::string_view outer, std::string_view inner) {
  std::string key(outer);
  if (!inner.empty() && inner.front() != '[') key += '.';
  key += inner;
  return key;
}

inline JsonError nestError(std::string_view outer, JsonError inner) {
  return {joinKey(outer, inner.key), std::move(inner.reason)};
}

inline std::string indexKey(std::size_t index) { return "[" + std::to_string(index) + "]"; }

inline JsonError typeError(const char* expected) { return {{}, std::string("expected ") + expected}; }

// Each codec reads a present, non-null value into out, or says why it cannot.
template <class T>
struct Codec;

template <>
struct Codec<std::string> {
  static std::optional<JsonError> read(const boost::json::value& value, std::string& out) {
    const auto* text = value.if_string();
    if (!text) return typeError("text");
    out.assign(text->data(), text->size());
    return std::nullopt;
  }
  static boost::json::value write(const std::string& value) { return boost::json::value(value); }
};

template <>
struct Codec<std::int64_t> {
  static std::optional<JsonError> read(const boost::json::value& value, std::int64_t& out) {
    if (const auto* integer = value.if_int64()) {
      out = *integer;
      return std::nullopt;
    }
    if (const auto* big = value.if_uint64()) {
      if (*big > static_cast<std::uint64_t>(INT64_MAX)) return typeError("integer in range");
      out = static_cast<std::int64_t>(*big);
      return std::nullopt;
    }
    if (const auto* real = value.if_double()) return fromReal(*real, out);
    return typeError("integer");
  }
  static boost::json::value write(std::int64_t value) { return boost::json::value(value); }

 private:
  // The fraction is dropped toward zero; a value no 64-bit integer holds is refused rather
  // than wrapped.
  static std::optional<JsonError> fromReal(double real, std::int64_t& out) {
    const double whole = std::trunc(real);
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (!(whole >= -kLimit && whole < kLimit)) return typeError("integer in range");
    out = static_cast<std::int64_t>(whole);
    return std::nullopt;
  }
};

template <>
struct Codec<double> {
  static std::optional<JsonError> read(const boost::json::value& value, double& out) {
    if (!value.is_number()) return typeError("real");
    out = value.to_number<double>();
    return std::nullopt;
  }
  static boost::json::value write(double value) { return boost::json::value(value); }
};

template <>
struct Codec<bool> {
  static std::optional<JsonError> read(const boost::json::value& value, bool& out) {
    const auto* flag = value.if_bool();
    if (!flag) return typeError("bool");
    out = *flag;
    return std::nullopt;
  }
  static boost::json::value write(bool value) { return boost::json::value(value); }
};

template <JsonWritable M>
struct Codec<M> {
  static std::optional<JsonError> read(const boost::json::value& value, M& out)
    requires JsonReadable<M>
  {
    const auto* object = value.if_object();
    if (!object) return typeError("object");
    auto result = M::fromJson(*object);
    if (!result) return result.error();
    out = *std::move(result);
    return std::nullopt;
  }
  static boost::json::value write(const M& value) { return value.toJson(); }
};

template <class E>
struct Codec<std::vector<E>> {
  static std::optional<JsonError> read(const boost::json::value& value, std::vector<E>& out) {
    const auto* array = value.if_array();
    if (!array) return typeError("list");
    return readArray(*array, out);
  }
  static std::optional<JsonError> readArray(const boost::json::array& array, std::vector<E>& out) {
    out.clear();
    out.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) {
      E element{};
      if (auto error = Codec<E>::read(array[i], element)) return nestError(indexKey(i), *error);
      out.push_back(std::move(element));
    }
    return std::nullopt;
  }
  static boost::json::value write(const std::vector<E>& values) { return writeArray(values); }
  static boost::json::array writeArray(const std::vector<E>& values) {
    boost::json::array array;
    array.reserve(values.size());
    for (const auto& value : values) array.push_back(Codec<E>::write(value));
    return array;
  }
};

template <class M, class T>
std::optional<JsonError> readField(const boost::json::object& object, const JsonField<M, T>& field,
                                   M& model) {
  const auto* value = object.if_contains(field.key);
  const bool empty = !value || value->is_null();
  if constexpr (IsOptional<T>::value) {
    auto& slot = model.*field.member;
    if (empty) {
      slot.reset();
      return std::nullopt;
    }
    typename T::value_type held{};
    if (auto error = Codec<typename T::value_type>::read(*value, held)) {
      return nestError(field.key, std::move(*error));
    }
    slot = std::move(held);
  } else {
    if (empty) return JsonError{std::string(field.key), value ? "null" : "missing"};
    if (auto error = Codec<T>::read(*value, model.*field.member)) {
      return nestError(field.key, std::move(*error));
    }
  }
  return std::nullopt;
}

template <class T>
boost::json::value writeValue(const T& value) {
  if constexpr (IsOptional<T>::value) {
    if (!value) return nullptr;
    return Codec<typename T::value_type>::write(*value);
  } else {
    return Codec<T>::write(value);
  }
}

}  // namespace jsonfields

// The reader of a model whose keys are the fields table: the model, or the first key that failed.
template <class M, class... T>
JsonResult<M> readFields(const boost::json::object& object,
                         const std::tuple<JsonField<M, T>...>& fields) {
  M model{};
  std::optional<JsonError> error;
  std::apply(
      [&](const auto&... each) {
        ((error = jsonfields::readField(object, each, model), !error) && ...);
      },
      fields);
  if (error) return *error;
  return model;
}

// The writer: every key of the table in table order, empty fields as null.
template <class M, class... T>
boost::json::object writeFields(const M& model, const std::tuple<JsonField<M, T>...>& fields) {
  boost::json::object object;
  object.reserve(sizeof...(T));
  std::apply(
      [&](const auto&... each) {
        (object.emplace(each.key, jsonfields::writeValue(model.*each.member)), ...);
      },
      fields);
  return object;
}

// A list where one bad element spoils the whole list, as replies are read.
template <JsonReadable M>
JsonResult<std::vector<M>> readModelArray(const boost::json::array& array) {
  std::vector<M> models;
  if (auto error = jsonfields::Codec<std::vector<M>>::readArray(array, models)) return *error;
  return models;
}

// A stored list: an entry that no longer reads is left out and described in skipped (when
// given), so one damaged entry does not cost the user the rest of the list.
template <JsonReadable M>
std::vector<M> readModelList(const boost::json::array& array, std::vector<std::string>* skipped) {
  std::vector<M> models;
  models.reserve(array.size());
  for (std::size_t i = 0; i < array.size(); ++i) {
    M model{};
    if (auto error = jsonfields::Codec<M>::read(array[i], model)) {
      if (skipped) skipped->push_back(jsonfields::nestError(jsonfields::indexKey(i), *error).describe());
      continue;
    }
    models.push_back(std::move(model));
  }
  return models;
}

// Defines the declared M::toJson (and M::fromJson) of a model from its fields table.
#define APP_JSON_WRITER(M, fields) \
  boost::json::object M::toJson() const { return ::app::writeFields(*this, fields); }
#define APP_JSON_READER_WRITER(M, fields)                                 \
  ::app::JsonResult<M> M::fromJson(const boost::json::object& object) { \
    return ::app::readFields<M>(object, fields);                          \
  }                                                                       \
  APP_JSON_WRITER(M, fields)

template <JsonWritable M>
boost::json::array writeModelList(const std::vector<M>& models) {
  return jsonfields::Codec<std::vector<M>>::writeArray(models);
}

}  // namespace app
