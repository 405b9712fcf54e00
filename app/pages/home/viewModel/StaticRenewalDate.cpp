/*
 * Adds whole days of 86400 seconds to the later of the old end and now, so an end of 0 counts from
 * now.
 */
#include "pages/home/viewModel/StaticRenewalDate.h"

#include <QDateTime>

#include <algorithm>

namespace app {

namespace {
constexpr std::int64_t kSecondsPerDay = 86400;
}  // namespace

std::int64_t renewedExpiry(std::int64_t expired, std::int64_t now, std::int64_t days) {
  return std::max(expired, now) + days * kSecondsPerDay;
}

QString expiryDateText(std::int64_t seconds) {
  return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy/MM/dd"));
}

}  // namespace app
