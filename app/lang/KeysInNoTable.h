#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The keys that screens look up although no table holds them, so they show as written in
// every language. Kept beside the tables (keys-in-no-table.json) for the checks that need it.
class KeysInNoTable {
public:
    static std::filesystem::path fileIn(const std::filesystem::path& sourceRoot);
    // Nothing, with the reason in error, when the file is not a JSON array of texts.
    static std::optional<std::vector<std::string>> load(const std::filesystem::path& file, std::string& error);
};
