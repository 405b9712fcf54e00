/*
 * Holds form fields in a vector in arrival order; add, get and contains share the linear,
 * case-sensitive search in find.
 */
#include "FormValues.h"

#include <algorithm>

namespace engine::api {

void FormValues::add(std::string key, std::string value) {
  if (find(key)) return;
  fields_.emplace_back(std::move(key), std::move(value));
}

std::string FormValues::get(std::string_view key, std::string_view fallback) const {
  const auto* field = find(key);
  return field ? field->second : std::string(fallback);
}

bool FormValues::contains(std::string_view key) const { return find(key) != nullptr; }

// The pointer refers into fields_, so a later add that grows the vector can leave it dangling.
const std::pair<std::string, std::string>* FormValues::find(std::string_view key) const {
  auto it = std::find_if(fields_.begin(), fields_.end(), [&](const auto& field) { return field.first == key; });
  return it == fields_.end() ? nullptr : &*it;
}

}  // namespace engine::api
