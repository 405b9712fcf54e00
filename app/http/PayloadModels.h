#pragma once
// A reply's payload read as the models a caller expects: nullopt when it has another shape or
// an element does not read.
#include <boost/json/value.hpp>

#include <optional>
#include <vector>

#include "common/JsonFields.h"

namespace app {

template <class M>
std::optional<M> objectModel(const boost::json::value& payload) {
  const auto* object = payload.if_object();
  if (!object) return std::nullopt;
  auto model = M::fromJson(*object);
  if (!model) return std::nullopt;
  return *std::move(model);
}

template <class M>
std::optional<std::vector<M>> arrayModels(const boost::json::value& payload) {
  const auto* array = payload.if_array();
  if (!array) return std::nullopt;
  auto models = readModelArray<M>(*array);
  if (!models) return std::nullopt;
  return *std::move(models);
}

}  // namespace app
