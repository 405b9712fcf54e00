/*
 * Keeps a dialog box centred on a page and closes the page on a press outside that box. On a
 * resize the box moves first, because placeBesideBox() lets a subclass position its extras from
 * the new origin. Closing goes through the host.
 */
#include "pages/login/view/FullLayerPage.h"

#include <QMouseEvent>

#include "common/DialogHost.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

FullLayerPage::FullLayerPage(const SignInContext& context, QSize boxSize, QWidget* parent)
    : QWidget(parent), context_(context), box_(dialogBox(this, boxSize)) {
  setAttribute(Qt::WA_TranslucentBackground);
}

FullLayerPage::~FullLayerPage() {
  // Deletes the children while this class's members still exist; ~QWidget would delete them only
  // after those members were destroyed.
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
}

void FullLayerPage::closeDialog() { context_.host.close(this); }

QPoint FullLayerPage::boxOrigin() const {
  return {(width() - box_->width()) / 2, (height() - box_->height()) / 2};
}

void FullLayerPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  box_->move(boxOrigin());
  placeBesideBox();
}

void FullLayerPage::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (!box_->geometry().contains(event->position().toPoint())) closeDialog();
}

}  // namespace app
