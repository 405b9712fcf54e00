/*
 * Parses a JSON object into a table of texts that is searched by key. Each key and text has its
 * placeholder replaced and goes through add, which appends the pair to entries_ and stores its
 * position in indexByKey_. A lookup goes from key to position to text, so reordering or removing
 * entries would break the index.
 */
#include "TranslationTable.h"

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

namespace {

std::string replaceAll(std::string_view text, std::string_view placeholder, std::string_view replacement) {
    // An empty placeholder matches everywhere without moving the search forward, so the loop below
    // would never end.
    if (placeholder.empty())
        return std::string(text);
    std::string result;
    std::size_t from = 0;
    for (std::size_t at = text.find(placeholder); at != std::string_view::npos;
         at = text.find(placeholder, from)) {
        result.append(text.substr(from, at - from)).append(replacement);
        from = at + placeholder.size();
    }
    result.append(text.substr(from));
    return result;
}

} // namespace

std::optional<TranslationTable> TranslationTable::fromJson(std::string_view json,
                                                           std::string_view placeholder,
                                                           std::string_view replacement,
                                                           std::string& error) {
    boost::system::error_code ec;
    const boost::json::value root = boost::json::parse(json, ec);
    if (ec) {
        error = "not JSON: " + ec.message();
        return std::nullopt;
    }
    const boost::json::object* members = root.if_object();
    if (!members) {
        error = "not a JSON object";
        return std::nullopt;
    }
    TranslationTable table;
    for (const auto& member : *members) {
        const boost::json::string* text = member.value().if_string();
        if (!text) {
            error = "text of \"" + std::string(member.key()) + "\" is not a string";
            return std::nullopt;
        }
        // Keys that differ in the JSON can meet after replacement: with placeholder "{m}" and
        // replacement "x", the keys "{m}" and "x" both become "x", and the whole load fails.
        if (!table.add(replaceAll(member.key(), placeholder, replacement),
                       replaceAll(*text, placeholder, replacement))) {
            error = "key \"" + std::string(member.key()) + "\" appears twice";
            return std::nullopt;
        }
    }
    return table;
}

bool TranslationTable::add(std::string key, std::string text) {
    // The index copies the key because the entry still needs it, and the size before the append is
    // the new entry's position. A duplicate leaves both containers unchanged.
    if (!indexByKey_.emplace(key, entries_.size()).second)
        return false;
    entries_.emplace_back(std::move(key), std::move(text));
    return true;
}

const std::string* TranslationTable::find(std::string_view key) const {
    const auto found = indexByKey_.find(key);
    return found == indexByKey_.end() ? nullptr : &entries_[found->second].second;
}
