#pragma once
// The design the three today-list link views share: the filter panel, the URL box with Copy
// (and "Use now" where the endpoint answers in a browser), and the example area with its
// selector: the parameter example, the code samples or the failure reasons. Every value the
// view owns starts afresh each time it is built.
#include <QComboBox>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

#include <array>
#include <deque>
#include <string>

#include "common/Observable.h"
#include "pages/home/view/HomeViewContext.h"
#include "pages/home/view/api/ApiWidgets.h"
#include "pages/home/view/api/ApiCodeSamples.h"
#include "pages/home/view/api/TodayListApiFilterValues.h"
#include "pages/home/view/api/TodayListApiLink.h"

namespace app {

class ApiReasonsView;
class HomeApiSearchView;

class HomeTodayListApiLinkView : public QWidget {
 public:
  static constexpr int kSelectorItems = 3;
  static const std::array<const char*, kSelectorItems>& selectorKeys();

  HomeTodayListApiLinkView(const HomeViewContext& context, TodayListApiKind kind, QWidget* parent = nullptr);
  ~HomeTodayListApiLinkView() override;

  TodayListApiFilterValues& values() { return values_; }
  HomeApiSearchView* searchView() const { return search_; }
  // The link as the URL box shows it now.
  std::string link() const;
  ApiLinkText* urlText() const { return url_; }
  QPushButton* copyButton() const { return copy_; }
  // Null in the custom-extraction view.
  QPushButton* useNowButton() const { return useNow_; }
  QComboBox* selector() const { return selector_; }
  QPushButton* languageButton(int index) const { return languages_[index]; }
  QWidget* languageRow() const { return languageRow_; }

  // The pane the example area shows now, and its parts while it is that pane.
  QWidget* pane() const { return pane_; }
  ApiLinkText* exampleText() const { return exampleText_; }
  QPushButton* exampleCheckBox(int index) const;
  QTextEdit* codeText() const { return codeText_; }
  QPushButton* codeCopyButton() const { return codeCopy_; }
  ApiReasonsView* reasons() const { return reasons_; }

  Observable<int> exampleIndex{0};
  Observable<int> languageIndex{0};

 private:
  QWidget* urlView();
  QWidget* exampleHeadView();
  QWidget* exampleView();
  QWidget* codeView();
  QWidget* reasonView();
  ApiLinkBase linkBase() const;
  void showUrl();
  void showExample();
  void showCode();
  void rebuildPane();
  void useNow();
  void watchValues(std::function<void()> changed);

  HomeViewContext context_;
  TodayListApiFilterValues values_;
  // The first port in effect when the URL box was built, and when the pane was.
  std::string urlFallbackPort_;
  std::string paneFallbackPort_;
  HomeApiSearchView* search_ = nullptr;
  ApiLinkText* url_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* useNow_ = nullptr;
  QComboBox* selector_ = nullptr;
  QWidget* languageRow_ = nullptr;
  std::array<QPushButton*, 5> languages_{};
  QWidget* area_ = nullptr;
  QWidget* pane_ = nullptr;
  ApiLinkText* exampleText_ = nullptr;
  std::vector<QPushButton*> checkBoxes_;
  std::deque<Observable<bool>> highlights_;
  QTextEdit* codeText_ = nullptr;
  QPushButton* codeCopy_ = nullptr;
  ApiReasonsView* reasons_ = nullptr;
};

// "Forward Random Proxy": binds matching IPs of today's list to local ports.
class HomeTodayListApiOneView : public HomeTodayListApiLinkView {
 public:
  explicit HomeTodayListApiOneView(const HomeViewContext& context, QWidget* parent = nullptr)
      : HomeTodayListApiLinkView(context, TodayListApiKind::randomIp, parent) {}
};

// "Today List Proxies": lists matching IPs of today's list.
class HomeTodayListApiTwoView : public HomeTodayListApiLinkView {
 public:
  explicit HomeTodayListApiTwoView(const HomeViewContext& context, QWidget* parent = nullptr)
      : HomeTodayListApiLinkView(context, TodayListApiKind::proxyList, parent) {}
};

// "Custom Proxy Extraction": binds the IP of today's list with a given serial number.
class HomeTodayListApiThreeView : public HomeTodayListApiLinkView {
 public:
  explicit HomeTodayListApiThreeView(const HomeViewContext& context, QWidget* parent = nullptr)
      : HomeTodayListApiLinkView(context, TodayListApiKind::customIp, parent) {}
};

}  // namespace app
