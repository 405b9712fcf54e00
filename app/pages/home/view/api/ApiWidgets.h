#pragma once
// Pieces the API page's views share: their colours, a written-out link with coloured pieces,
// the highlight check-box, the reason tabs with their explanation, and a copy that ends in
// the success toast.
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/Observable.h"
#include "pages/home/view/HomeViewContext.h"
#include "pages/home/view/api/TodayListApiLink.h"

namespace app {

namespace ApiStyle {
inline constexpr const char* kBlue = "#0086FF";
inline constexpr const char* kDark = "#163561";
inline constexpr const char* kGrey = "#5C708D";
inline constexpr const char* kPale = "#9FB6CC";
inline constexpr const char* kLightBorder = "#DCE4F0";
inline constexpr const char* kLightBox = "#F6F7FA";
inline constexpr const char* kNavigationText = "#43556B";
inline constexpr const char* kNavigationSelected = "#F8FAFC";
}  // namespace ApiStyle

// Deletes the widget's children now, one by one (a child may take others with it): for views
// whose children watch the view's own values, which must outlive them.
void deleteChildWidgets(QWidget* widget);

// Puts text on the clipboard and shows "Copy success!".
void copyWithToast(const HomeViewContext& context, const std::string& text);

// A link as read-only, selectable text, on as many lines as its width needs and as high as
// those lines: its filters make it as long as the customer's choices are, so no width holds
// every link on one line. It breaks after a separator ("&", "?", "/"), so each line ends with
// whole parameters, and inside a piece only where that piece alone is longer than a line. The
// marks that allow or forbid a break take no room and stay in the widget: what a customer
// selects and copies is the link as it works.
class ApiLinkText : public QPlainTextEdit {
 public:
  explicit ApiLinkText(QWidget* parent = nullptr);

  void showLink(const std::string& link);
  // The link in its pieces: a piece whose switch is on in blue, the others dark.
  void showSegments(const std::vector<ApiLinkSegment>& segments, const std::vector<bool>& highlighted);
  // Each line centred, in a larger type: the annotated example under its switches.
  void showAsExample();
  // The link as shown, without its break marks.
  QString text() const;

 protected:
  // A new width breaks the link into lines anew.
  void resizeEvent(QResizeEvent* event) override;
  QMimeData* createMimeDataFromSelection() const override;

 private:
  void fitHeight();
};

// The URL row: "URL:", the link in its box with the copy icon; a caller may add more to its
// layout.
struct ApiUrlRow {
  QWidget* row;
  QHBoxLayout* layout;
  ApiLinkText* text;
  QPushButton* copy;
};
ApiUrlRow apiUrlRow(const HomeViewContext& context, int sideMargin, QWidget* parent);

// A title with the small blue mark before it.
QWidget* sectionTitle(const QString& text, QWidget* parent = nullptr);

// One highlight switch of a parameter example: the ticked or empty box and a label, shown as
// written, blue while on. A tap flips it.
class ApiCheckBox : public QPushButton {
 public:
  ApiCheckBox(const QString& label, Observable<bool>& on, QWidget* parent = nullptr);

 private:
  void showOn(bool on);
};

// The three failure texts of the extraction endpoints as tabs, with the explanation of the
// chosen one below; it starts on "Balance is zero" whenever it is built.
class ApiReasonsView : public QWidget {
 public:
  static constexpr int kReasons = 3;
  // The tabs' keys are the engine's answers themselves.
  static const std::array<const char*, kReasons>& reasonKeys();
  static const std::array<const char*, kReasons>& explanationKeys();

  explicit ApiReasonsView(const HomeViewContext& context, QWidget* parent = nullptr);

  QPushButton* tab(int index) const { return tabs_[index]; }
  QLabel* explanation() const { return explanation_; }
  int selected() const;

 private:
  void select(int index);

  HomeViewContext context_;
  std::array<QPushButton*, kReasons> tabs_{};
  std::array<Observable<bool>, kReasons> chosen_;
  QLabel* explanation_;
};

}  // namespace app
