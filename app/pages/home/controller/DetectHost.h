#pragma once
// The detection target as the engine takes it: a host name (letters, digits, dots and dashes)
// with an optional ":port". Anything else typed into the host field never reaches the engine.
#include <cstdint>
#include <string>
#include <string_view>

#include "pages/home/model/DetectionModels.h"

namespace app {

bool isDetectHost(std::string_view text);

// The text without the characters U+4E00 to U+9FA5, which the host field drops as typed.
std::string withoutHanCharacters(std::string_view text);

// The usage log's name of a detection mode (0 rapid, 1 accurate); null for any other value.
const char* detectionModeName(long long extractType);

// A pickable host of the target lists; canDeleted 1 for a host the user saved.
DetectURLModel detectHostEntry(std::string url, std::int64_t canDeleted);

}  // namespace app
