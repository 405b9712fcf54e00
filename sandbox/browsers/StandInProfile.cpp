#include "StandInProfile.h"

#include <array>
#include <cstdio>

namespace sandbox {
namespace {

constexpr std::array kGroups{"Default", "Amazon UK", "Etsy shops", "Social media"};
constexpr std::array kNames{"Seller central", "Storefront review", "Ads manager", "Support inbox", "Market research"};
constexpr std::array kRemarks{"UK seller account", "寄賣帳號 — 每日登入", "", "Warm-up, do not post"};

// A key in the browser's own style: BitBrowser 32 hex digits, AdsPower 7 lower-case letters
// and digits. Deterministic, distinct per index.
std::string keyOf(ApiServer browser, std::size_t index) {
  char text[40];
  if (browser == ApiServer::bitBrowser) {
    // Four 32-bit fields, so the key has 32 digits whatever the index.
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", static_cast<unsigned>(index + 1), 0x5eedu,
                  0xb17b0u + static_cast<unsigned>(index), 0x1u);
    return text;
  }
  constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";
  std::string key = "j";
  std::size_t n = index * 7919 + 104729;
  for (int i = 0; i < 6; ++i, n /= 32) key += kAlphabet[n % 32];
  return key;
}

}  // namespace

std::vector<StandInProfile> standInProfiles(ApiServer browser) {
  return standInProfiles(browser, browser == ApiServer::bitBrowser ? 6 : 120);
}

std::vector<StandInProfile> standInProfiles(ApiServer browser, std::size_t count) {
  std::vector<StandInProfile> profiles;
  for (std::size_t i = 0; i < count; ++i) {
    StandInProfile profile;
    profile.key = keyOf(browser, i);
    // The fourth BitBrowser profile has no number, as an imported one may come.
    if (browser == ApiServer::bitBrowser && i != 3) profile.seq = static_cast<std::int64_t>(i + 1);
    profile.serialNumber = std::to_string(i + 1);
    profile.name = std::string(kNames[i % kNames.size()]) + " " + std::to_string(i + 1);
    profile.group = kGroups[i % kGroups.size()];
    if (i % 5 != 2) profile.remark = kRemarks[i % kRemarks.size()];
    profiles.push_back(std::move(profile));
  }
  return profiles;
}

}  // namespace sandbox
