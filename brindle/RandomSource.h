#pragma once
// Salts need variety, not secrecy: a general-purpose generator, one per thread, seeded once.
#include <string>
#include <string_view>

namespace brindle {

// A uniformly random integer in [low, high); low when the range is empty.
long long randomBelow(long long low, long long high);

// count characters drawn one after another from alphabet.
std::string randomText(std::string_view alphabet, std::size_t count);

}  // namespace brindle
