#pragma once
// One overlay layer of the main window: while its flag is on, its content is built on the page
// and placed; when the flag turns off the content goes. The page stacks the slots in order.
#include <QPointer>
#include <QWidget>

#include <functional>

#include "common/Observable.h"

namespace app {

class HomeLayerSlot : public QObject {
 public:
  using Build = std::function<QWidget*(QWidget* page)>;
  // Where the content lies on a page of that size.
  using Place = std::function<QRect(QSize page, QWidget* content)>;

  // shown may be null while the flag's owner does not exist yet: the layer then never shows.
  // restack runs after content was built, so the page keeps the layers' order.
  HomeLayerSlot(QWidget* page, Observable<bool>* shown, Build build, Place place, std::function<void()> restack);

  QWidget* content() const { return content_; }
  void place();
  static Place fill();
  static Place centred();
  static Place fromTopRight(int top, int right);

 private:
  void show(bool on);

  QWidget* page_;
  Build build_;
  Place place_;
  std::function<void()> restack_;
  QPointer<QWidget> content_;
};

}  // namespace app
