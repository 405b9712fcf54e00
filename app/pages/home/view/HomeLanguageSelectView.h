#pragma once
// The language dialog: one row per language the service offers, the chosen one marked. A
// click switches the whole application at once and leaves the dialog open; its title follows
// the new language.
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <cstddef>
#include <functional>
#include <vector>

#include "pages/home/model/SettingLanguageModel.h"
#include "pages/home/view/HomeViewContext.h"

namespace app {

class HomeLanguageSelectCell : public QWidget {
  // Found by type (findChild, findChildren), which without its own meta-object would match
  // any widget.
  Q_OBJECT

 public:
  static constexpr int kHeight = 30;
  static constexpr int kMark = 14;

  HomeLanguageSelectCell(SettingLanguageModel language, std::function<void()> onClick, QWidget* parent = nullptr);

  const SettingLanguageModel& language() const { return language_; }
  bool isHovered() const { return hovered_; }
  // The mark's image: selected, else hovered, else normal.
  QString markImage() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  SettingLanguageModel language_;
  std::function<void()> onClick_;
  bool hovered_ = false;
};

class HomeLanguageSelectView : public QFrame {
 public:
  static constexpr QSize kSize{390, 196};
  static constexpr int kHeaderHeight = 40;
  static constexpr int kListHeight = 120;

  // onPick receives the index of the clicked row.
  HomeLanguageSelectView(const HomeViewContext& context, std::function<void(std::size_t)> onPick,
                         QWidget* parent = nullptr);

  void retranslate();
  QLabel* title() const { return title_; }
  QPushButton* closeButton() const { return close_; }
  QScrollArea* list() const { return list_; }
  std::vector<HomeLanguageSelectCell*> cells() const;

 private:
  void rebuildRows(const std::vector<SettingLanguageModel>& languages);

  HomeViewContext context_;
  std::function<void(std::size_t)> onPick_;
  QLabel* title_;
  QPushButton* close_;
  QScrollArea* list_;
};

}  // namespace app
