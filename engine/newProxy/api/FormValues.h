#pragma once
// The values of one submitted form, in the order they came. A key sent twice keeps its first
// value; a key sent without "=" or with nothing after it is present with the empty value.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::api {

class FormValues {
 public:
  void add(std::string key, std::string value);
  // The key's value when the form holds the key (even empty), fallback otherwise.
  std::string get(std::string_view key, std::string_view fallback = {}) const;
  bool contains(std::string_view key) const;
  std::size_t size() const { return fields_.size(); }
  const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }

 private:
  const std::pair<std::string, std::string>* find(std::string_view key) const;

  std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace engine::api
