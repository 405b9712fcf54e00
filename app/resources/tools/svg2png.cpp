// Renders one SVG source to a PNG of the given size: svg2png IN.svg OUT.png WIDTH HEIGHT.
// The build runs it for every image the screens name.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList args = application.arguments();
  if (args.size() != 5) {
    std::fprintf(stderr, "usage: svg2png IN.svg OUT.png WIDTH HEIGHT\n");
    return 2;
  }
  bool widthOk = false;
  bool heightOk = false;
  const QSize size(args[3].toInt(&widthOk), args[4].toInt(&heightOk));
  if (!widthOk || !heightOk || size.isEmpty()) {
    std::fprintf(stderr, "svg2png: bad size %s x %s\n", qPrintable(args[3]), qPrintable(args[4]));
    return 2;
  }
  QSvgRenderer renderer(args[1]);
  if (!renderer.isValid()) {
    std::fprintf(stderr, "svg2png: cannot read %s\n", qPrintable(args[1]));
    return 1;
  }
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  painter.end();
  QDir().mkpath(QFileInfo(args[2]).absolutePath());
  if (!image.save(args[2], "PNG")) {
    std::fprintf(stderr, "svg2png: cannot write %s\n", qPrintable(args[2]));
    return 1;
  }
  return 0;
}
