#pragma once
// Case-insensitive matching of the stand-in's Latin names and codes.
#include <cctype>
#include <string>

namespace sandbox {

inline std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace sandbox
