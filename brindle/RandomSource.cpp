/*
 * Draws random integers and texts from a generator kept per thread, so concurrent calls share no
 * generator state and need no lock.
 */
#include "RandomSource.h"

#include <random>

namespace brindle {
namespace {

std::mt19937_64& threadGenerator() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  return generator;
}

}  // namespace

long long randomBelow(long long low, long long high) {
  if (high <= low) return low;
  // The distribution includes both its ends, hence high - 1; the check above keeps it from being
  // empty.
  std::uniform_int_distribution<long long> distribution(low, high - 1);
  return distribution(threadGenerator());
}

std::string randomText(std::string_view alphabet, std::size_t count) {
  std::string out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    out.push_back(alphabet[static_cast<std::size_t>(randomBelow(0, static_cast<long long>(alphabet.size())))]);
  }
  return out;
}

}  // namespace brindle
