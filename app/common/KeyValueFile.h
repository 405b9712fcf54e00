#pragma once
// A small key-value store kept as one JSON object in a file: read whole at open, written whole
// on save, the file 0600 in a 0700 directory.
#include <QString>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <optional>
#include <string_view>

namespace app {

class KeyValueFile {
 public:
  explicit KeyValueFile(QString path) : path_(std::move(path)) {}

  // A missing file opens as an empty store; the error text for an unreadable file or one that
  // is not a JSON object (the store then stays empty, and the file is left as it is).
  std::optional<QString> open();

  const boost::json::value* value(std::string_view key) const { return values_.if_contains(key); }
  // The text under key; nullopt when absent or not a text.
  std::optional<std::string> text(std::string_view key) const;
  void setValue(std::string_view key, boost::json::value value) { values_[key] = std::move(value); }
  void remove(std::string_view key) { values_.erase(key); }

  std::optional<QString> save() const;
  const QString& path() const { return path_; }

 private:
  QString path_;
  boost::json::object values_;
};

}  // namespace app
