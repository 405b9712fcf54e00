#pragma once

#include <span>
#include <string_view>

// The translation resources compiled into the library: one JSON text per locale.
struct EmbeddedTable {
    std::string_view locale;
    std::string_view json;
};

std::span<const EmbeddedTable> embeddedTables();
