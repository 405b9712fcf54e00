/*
 * Dims an area in a single fill of its rectangle minus the rounded hole, so pixels inside the hole
 * stay untouched.
 */
#include "pages/home/view/guide/HolePainter.h"

#include <QPainterPath>

namespace app {

void HolePainter::paint(QPainter& painter, QSize size) const {
  QPainterPath whole;
  whole.addRect(QRectF(0, 0, size.width(), size.height()));
  QPainterPath cutOut;
  cutOut.addRoundedRect(hole, radius, radius);
  // Gives the caller its painter back with the render hints it had.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(whole.subtracted(cutOut), QColor(0, 0, 0, 128));
  painter.restore();
}

}  // namespace app
