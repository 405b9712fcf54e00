/*
 * Turns rows of the proxy, today and favourite lists into sort keys and passes them to sortBy with
 * the list and the direction. Each keyOf maps a column number, counted from 1, to a number or to
 * UTF-16 text. One column gives the same kind of key for every row, and this must stay so for keys
 * to be comparable. Missing or unreadable values get a fixed fallback rather than an error.
 */
#include "pages/home/view/ispProxy/TableSortViewModels.h"

#include <QString>

#include <algorithm>
#include <charconv>

#include "pages/home/controller/PortBindingForm.h"

namespace app {
namespace sortkeys {

std::int64_t firstNumberOf(const std::string& ip) {
  const auto end = ip.find('.');
  const std::string_view head = std::string_view(ip).substr(0, end);
  std::int64_t value = 0;
  const auto [rest, error] = std::from_chars(head.data(), head.data() + head.size(), value);
  const bool wholeNumber = !head.empty() && error == std::errc() && rest == head.data() + head.size() && value >= 0;
  return wholeNumber ? value : -1;
}

std::int64_t ipv4Order(const std::string& ip) {
  // Each part shifted by one into 0..1023 (a part that does not read is 0), four 10-bit fields.
  constexpr std::int64_t kPartRange = 1024;
  std::int64_t order = 0;
  std::size_t start = 0;
  for (int part = 0; part < 4; ++part) {
    std::int64_t field = 0;
    if (start <= ip.size()) {
      const auto dot = ip.find('.', start);
      const std::string_view text =
          std::string_view(ip).substr(start, dot == std::string::npos ? std::string::npos : dot - start);
      std::int64_t value = 0;
      const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (!text.empty() && error == std::errc() && rest == text.data() + text.size() && value >= 0) {
        // The shift keeps a real 0 (field 1) apart from an unreadable part (field 0). The cap
        // turns a part of 5000 into 1023, so it cannot spill into the field before it.
        field = std::min(value, kPartRange - 2) + 1;
      }
      // One past the end marks the text as used up, so "10.1" gives the fields 11, 2, 0, 0.
      start = dot == std::string::npos ? ip.size() + 1 : dot + 1;
    }
    order = order * kPartRange + field;
  }
  return order;
}

std::int64_t pingOf(const std::optional<std::string>& ping) {
  constexpr std::int64_t kMissingPing = 32;
  if (!ping) return kMissingPing;
  std::int64_t value = 0;
  const auto [rest, error] = std::from_chars(ping->data(), ping->data() + ping->size(), value);
  // A text that is not wholly a number sorts as a missing ping, at 32; a negative number is kept
  // as it is.
  return error == std::errc() && rest == ping->data() + ping->size() ? value : kMissingPing;
}

std::u16string text(const std::string& utf8) { return QString::fromStdString(utf8).toStdU16String(); }

}  // namespace sortkeys

namespace {

using sortkeys::text;

std::u16string optionalText(const std::optional<std::string>& value) { return text(value.value_or("")); }

}  // namespace

// The keys are the column positions of ProxyListTableModel plus one, so the two must change
// together. Key 1 deciphers the IP on each call, which makes it the costly one.
SortKey ProxyListSortViewModel::keyOf(const LineModel& row, int key) {
  switch (key) {
    case 1: return sortkeys::firstNumberOf(decipheredOrEmpty(row.ip));
    case 2: return sortkeys::pingOf(row.ping);
    case 3: return text(row.country);
    case 4: return text(row.state);
    case 5: return text(row.city);
    case 6: return optionalText(row.postal);
    default: return optionalText(row.isp);
  }
}

void ProxyListSortViewModel::proxyListSort(Observable<std::vector<LineModel>>& list, int key, bool ascending) {
  sortBy(list, key, ascending, [](const LineModel& row, int k) { return keyOf(row, k); });
}

// Key numbers belong to their own list: 4 is the city here but the state among favourites.
SortKey TodayListSortViewModel::keyOf(const TodayListModel& row, int key) {
  switch (key) {
    case 1: return sortkeys::firstNumberOf(decipheredOrEmpty(row.ip));
    case 2: return sortkeys::pingOf(row.ping);
    case 3: return text(row.country);
    case 4: return text(row.city);
    case 5: return text(row.postal);
    case 6: return text(row.isp);
    // Unix seconds as text: ten-digit counts of this era compare in time order.
    case 7: return text(row.bind_time);
    // A row without the flag counts as not usable and shares the key 0 with those.
    case 8: return std::int64_t{row.usable.value_or(false) ? 1 : 0};
    default: return text(row.online);
  }
}

void TodayListSortViewModel::todayListSort(Observable<std::vector<TodayListModel>>& list, int key, bool ascending,
                                           std::vector<TodayListModel>* sameRows) {
  sortBy(list, key, ascending, [](const TodayListModel& row, int k) { return keyOf(row, k); }, sameRows);
}

SortKey FavoriteListSortViewModel::keyOf(const FavoriteListModel& row, int key) {
  switch (key) {
    // A favourite's IP is stored plain.
    case 1: return sortkeys::firstNumberOf(row.ip);
    case 2: return sortkeys::pingOf(row.ping);
    case 3: return text(row.country);
    case 4: return text(row.state);
    case 5: return text(row.city);
    case 6: return text(row.postal);
    case 7: return text(row.isp);
    default: return text(row.online);
  }
}

void FavoriteListSortViewModel::favoriteListSort(Observable<std::vector<FavoriteListModel>>& list, int key,
                                                 bool ascending, std::vector<FavoriteListModel>* sameRows) {
  sortBy(list, key, ascending, [](const FavoriteListModel& row, int k) { return keyOf(row, k); }, sameRows);
}

}  // namespace app
