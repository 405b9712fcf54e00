#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// One language's texts: key -> shown text, in the order the resource lists them.
class TranslationTable {
public:
    using Entry = std::pair<std::string, std::string>;

    // Reads a JSON object whose members are key -> text strings. Every occurrence of
    // `placeholder` in keys and texts becomes `replacement`, so configured values
    // (the support address) can sit inside keys. On failure returns nothing and says why.
    static std::optional<TranslationTable> fromJson(std::string_view json,
                                                    std::string_view placeholder,
                                                    std::string_view replacement,
                                                    std::string& error);

    const std::string* find(std::string_view key) const;
    const std::vector<Entry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };

    bool add(std::string key, std::string text);

    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> indexByKey_;
};
