#pragma once
// Test helpers: a valid record in text, changed key by key, and what its reader said of it.
#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/JsonResult.h"
#include "common/JsonText.h"

namespace app::test {

// Patch value that removes the key instead of setting it.
inline constexpr std::string_view kRemove = "<remove>";

struct Patch {
  std::string path;  // "key" or "outer.key" through nested objects
  std::string json;  // the new value as JSON text, or kRemove
};

inline boost::json::object parseObject(std::string_view text) {
  return boost::json::parse(text).as_object();
}

inline boost::json::object patched(std::string_view base, const std::vector<Patch>& patches) {
  auto root = parseObject(base);
  for (const auto& patch : patches) {
    auto* object = &root;
    std::string_view path = patch.path;
    for (auto dot = path.find('.'); dot != std::string_view::npos; dot = path.find('.')) {
      object = &(*object)[path.substr(0, dot)].as_object();
      path.remove_prefix(dot + 1);
    }
    if (patch.json == kRemove) {
      object->erase(path);
    } else {
      (*object)[path] = boost::json::parse(patch.json);
    }
  }
  return root;
}

// "" when M's reader accepts the object, else "key: reason" of the first key that failed.
template <class M>
std::string readOutcome(const boost::json::object& object) {
  auto result = M::fromJson(object);
  return result ? std::string() : result.error().describe();
}

// The writer's output as stored text.
template <class M>
std::string written(const M& model) {
  return toJsonText(model.toJson());
}

// Stored text read back through M's reader.
template <class M>
JsonResult<M> readText(std::string_view text) {
  return M::fromJson(parseObject(text));
}

// Read and written again: the text a stored record turns into, or the reader's complaint.
template <class M>
std::string rewritten(const boost::json::object& object) {
  auto result = M::fromJson(object);
  return result ? written(*result) : result.error().describe();
}

// One row of a reader table: a sample record, changed by patches, and the expected outcome.
struct ReadCase {
  std::string name;  // the test's name: letters and digits only
  std::string (*read)(const boost::json::object&);
  std::string base;
  std::vector<Patch> patches;
  std::string expected;  // "" when the reader accepts, else "key: reason"
};

// Keeps the case's bytes out of test names and failure messages.
inline void PrintTo(const ReadCase& row, std::ostream* out) { *out << row.name; }

inline std::string readCaseName(const ::testing::TestParamInfo<ReadCase>& info) {
  return info.param.name;
}

}  // namespace app::test
