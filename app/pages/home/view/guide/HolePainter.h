#pragma once
// The dimmed layer of the first-run guides: the whole area in black at half opacity except a
// rounded cut-out through which the control the guide points at shows.
#include <QPainter>
#include <QRectF>
#include <QSize>

namespace app {

struct HolePainter {
  static constexpr double kRadius = 2;

  QRectF hole;  // in the coordinates of the painted area
  double radius = kRadius;

  void paint(QPainter& painter, QSize size) const;
};

}  // namespace app
