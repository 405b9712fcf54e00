// The start-up load of the location option lists, as the application does it: on a first start
// the bundled assets are deciphered, parsed, cached and turned into the drop-downs' options; on
// a later start the cache is read instead. Prints the median and worst of RUNS runs of each.
// Usage: option-list-load [RUNS]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "common/KeyValueFile.h"
#include "pages/home/view/ispProxy/HomeSearchViewModel.h"
#include "utils/store/LocalStorage.h"
#include "utils/store/PreferenceKeys.h"
#include "utils/store/PreferencesStore.h"

namespace {

// Both figures are in milliseconds.
struct Timing {
  double median, worst;
};

// Times load alone, once per run, with prepare run before the clock starts. runs must be at least
// 1, since an empty list has no middle or last element. The median is the element at size / 2
// after sorting, so with 20 runs it is the 11th smallest and not a mean of the middle two.
Timing timed(int runs, const std::function<void()>& prepare, const std::function<void()>& load) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    prepare();
    QElapsedTimer clock;
    clock.start();
    load();
    ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back()};
}

qint64 assetBytes(const char* name) { return QFile(QStringLiteral(":/json/") + name).size(); }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  // atoi gives 0 for text that is no number; raising it to 1 keeps timed() from working on an
  // empty list.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  // Declared before the stores, so the directory is removed only after they are destroyed.
  QTemporaryDir home;
  auto preferences = app::PreferencesStore::open(home.path() + "/preferences.ini");
  if (!preferences) return 1;
  app::LocalStorage storage(*preferences);
  app::KeyValueFile fileStore(home.path() + "/file_store.json");
  // Removing the three cached texts brings back the state of a first start before each such run.
  const auto clearCache = [&] {
    for (const char* key : {app::prefs::kAreaJson, app::prefs::kIspJson, app::prefs::kPostalJson}) preferences->remove(key);
  };
  std::size_t countries = 0, cities = 0, postals = 0;
  // Builds a new model each time, so nothing held in a model carries over between runs. The counts
  // are overwritten, so those printed are the last run's.
  const auto load = [&] {
    app::HomeSearchViewModel model(*preferences, storage, fileStore, {});
    model.getLocalJsonFile();
    countries = model.countryModels().size();
    cities = model.cityModels().size();
    postals = model.postalModels().size();
  };
  // The order matters: the last of these runs leaves the cache filled, and the later runs, whose
  // prepare does nothing, read it.
  const Timing first = timed(runs, clearCache, load);
  const Timing later = timed(runs, [] {}, load);
  std::printf("assets: areaList %lld, ispList %lld, postalList %lld bytes of brindle text\n",
              static_cast<long long>(assetBytes("areaList.json")), static_cast<long long>(assetBytes("ispList.json")),
              static_cast<long long>(assetBytes("postalList.json")));
  std::printf("plain area list: %zu bytes; options: %zu countries, %zu cities, %zu zips\n",
              preferences->textValue(app::prefs::kAreaJson).value_or("").size(), countries, cities, postals);
  std::printf("%-40s %10s %10s   (%d runs each)\n", "load", "median ms", "worst ms", runs);
  std::printf("%-40s %10.1f %10.1f\n", "first start (assets, cache written)", first.median, first.worst);
  std::printf("%-40s %10.1f %10.1f\n", "later start (cache)", later.median, later.worst);
  return 0;
}
