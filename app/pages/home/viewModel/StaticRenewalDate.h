#pragma once
// The expiry a renewal gives a used static IP, and how the renewal dialog writes it.
#include <QString>

#include <cstdint>

namespace app {

// A running IP is extended from its own end, one that has run out (or has no expiry, 0) from
// now; all in Unix seconds.
std::int64_t renewedExpiry(std::int64_t expired, std::int64_t now, std::int64_t days);
// "yyyy/MM/dd" in the local time zone.
QString expiryDateText(std::int64_t seconds);

}  // namespace app
