// The proxy list with many lines, as the page shows it: 10,000 lines in the home controller's
// list, the table model and a 440-point row box on an offscreen window. Measures a sort by each
// column (both ways), a reset of the model by a new list (through the first paint), and each
// scroll step down to the end, where the lazy loader asks for more without waiting for it.
// Prints the median and worst of RUNS runs of each.
// Usage: proxy-list-table [LINES] [RUNS]
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "CryptoUtils.h"
#include "common/Observable.h"
#include "pages/home/view/ispProxy/HomeListCell.h"
#include "pages/home/view/ispProxy/LazyLoadScrollView.h"
#include "pages/home/view/ispProxy/ProxyListTableModel.h"
#include "pages/home/view/ispProxy/TableSortViewModels.h"

namespace {

struct Timing {
  double median, worst;
};

Timing summary(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back()};
}

double elapsedMs(const std::function<void()>& work) {
  QElapsedTimer clock;
  clock.start();
  work();
  return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

std::vector<app::LineModel> lines(int count, unsigned seed) {
  static const char* kCountries[] = {"US", "GB", "DE", "JP", "BR"};
  static const char* kCities[] = {"New York City", "Columbus", "london", "Zurich", "amsterdam", "Tokyo", "Sao Paulo"};
  static const char* kIsps[] = {"AT&T", "Comcast Cable", "Verizon", "BT", "Deutsche Telekom", "NTT", "Vivo"};
  std::mt19937 random(seed);
  std::vector<app::LineModel> rows;
  rows.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    app::LineModel line;
    line.ip = CryptoUtils::brindleEncrypto(std::to_string(random() % 223 + 1) + "." + std::to_string(random() % 256) +
                                                "." + std::to_string(random() % 256) + "." + std::to_string(random() % 256));
    line.ping = std::to_string(30 + random() % 69);
    line.country = kCountries[random() % 5];
    line.state = "State " + std::to_string(random() % 50);
    line.city = kCities[random() % 7];
    line.postal = std::to_string(10000 + random() % 89999);
    line.isp = kIsps[random() % 7];
    rows.push_back(std::move(line));
  }
  return rows;
}

void settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const int count = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;

  app::Observable<std::vector<app::LineModel>> lineList;
  app::ProxyListSortViewModel sort;
  QTableView rows;
  app::ProxyListTableModel model(lineList);
  rows.setModel(&model);
  rows.setItemDelegate(new app::HomeListCell([] { return -1; }, &rows));
  rows.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  rows.verticalHeader()->setDefaultSectionSize(app::HomeListCell::kRowHeight);
  rows.verticalHeader()->hide();
  rows.horizontalHeader()->hide();
  rows.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  rows.resize(1050, 440);
  rows.show();
  int endOfPage = 0;
  app::LazyLoadScrollView loader(&rows, [&] { ++endOfPage; }, [] { return false; });
  model.setFetchMore([&] { return loader.canLoadMore(); }, [&] { loader.loadMore(); });

  std::vector<std::vector<app::LineModel>> loads;
  for (int i = 0; i < runs; ++i) loads.push_back(lines(count, 7u + static_cast<unsigned>(i)));

  std::vector<double> resets;
  for (int i = 0; i < runs; ++i) {
    auto next = loads[static_cast<std::size_t>(i)];
    resets.push_back(elapsedMs([&] {
      lineList.set(std::move(next));
      rows.grab();  // the first paint deciphers the shown rows
    }));
    settle();
  }

  std::printf("proxy list with %d lines, %d runs each (median / worst ms)\n", count, runs);
  const Timing reset = summary(resets);
  std::printf("  %-28s %8.1f %8.1f\n", "model reset + first paint", reset.median, reset.worst);

  static const char* kKeys[] = {"IP", "ping", "country", "state", "city", "zip", "ISP"};
  double worstSort = 0;
  for (int key = 1; key <= 7; ++key) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
      lineList.set(loads[static_cast<std::size_t>(i)]);
      const bool ascending = i % 2 == 0;
      ms.push_back(elapsedMs([&] {
        sort.proxyListSort(lineList, key, ascending);
        rows.grab();
      }));
    }
    const Timing t = summary(ms);
    worstSort = std::max(worstSort, t.worst);
    std::printf("  sort by %-20s %8.1f %8.1f\n", kKeys[key - 1], t.median, t.worst);
  }

  // Scrolling down a page at a time to the end; the step that reaches it asks for more.
  lineList.set(loads.front());
  settle();
  std::vector<double> steps;
  QScrollBar* bar = rows.verticalScrollBar();
  while (bar->value() < bar->maximum()) {
    steps.push_back(elapsedMs([&] {
      bar->setValue(std::min(bar->maximum(), bar->value() + bar->pageStep()));
      rows.grab();
    }));
  }
  const Timing scroll = summary(steps);
  std::printf("  %-28s %8.2f %8.2f  (%zu steps, %d request(s) for more)\n", "scroll step", scroll.median, scroll.worst,
              steps.size(), endOfPage);
  std::printf("targets: sort < 50 ms (worst %.1f), reset < 100 ms (worst %.1f)\n", worstSort, reset.worst);
  return 0;
}
