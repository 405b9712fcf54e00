/*
 * Reads a JSON array of strings from the source tree and rejects the file whole at the first
 * problem, so a caller gets all the keys or none.
 */
#include "KeysInNoTable.h"

#include <boost/json.hpp>

#include <fstream>
#include <sstream>

std::filesystem::path KeysInNoTable::fileIn(const std::filesystem::path& sourceRoot) {
    return sourceRoot / "app/lang/keys-in-no-table.json";
}

std::optional<std::vector<std::string>> KeysInNoTable::load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + " cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    boost::system::error_code parseError;
    const boost::json::value list = boost::json::parse(text.str(), parseError);
    // An empty file fails to parse and ends here too, while an empty array passes and yields an
    // empty list.
    if (parseError || !list.is_array()) {
        error = file.string() + " is not a JSON array";
        return std::nullopt;
    }
    std::vector<std::string> keys;
    for (const auto& key : list.as_array()) {
        if (!key.is_string()) {
            error = file.string() + " holds a member that is not a text";
            return std::nullopt;
        }
        keys.emplace_back(key.as_string());
    }
    // On success error is left as the caller passed it.
    return keys;
}
