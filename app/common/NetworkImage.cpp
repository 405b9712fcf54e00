/*
 * Fetches pictures by address and shows them in a widget. A request is answered from the cache,
 * from data inside the address or over the network; new bytes are decoded on a pool thread, and
 * the result returns to the loader's thread to be cached and delivered. The view numbers its
 * requests so that only the latest address can set its picture, then fades it in over the
 * placeholder. Failure at any stage arrives as a null image.
 */
#include "common/NetworkImage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QPainter>
#include <QThreadPool>

#include <optional>

#include "resources/AppImages.h"
#include "utils/WebAddress.h"

namespace app {
namespace {

QImage decode(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // Asks for the size without decoding the pixels. A format that cannot tell its size this way is
  // refused as well.
  const QSize size = reader.size();
  // A small file can still claim a huge canvas: refuse it before any pixel is allocated.
  if (!size.isValid() || size.width() > NetworkImageLoader::kMaxSide || size.height() > NetworkImageLoader::kMaxSide) {
    return {};
  }
  return reader.read();
}

// The bytes of a "data:image/...," address (Base64 or percent-encoded), or none when the
// address is not one or holds more than the cap.
std::optional<QByteArray> inlinePicture(const QUrl& url) {
  if (url.scheme() != QLatin1String("data")) return std::nullopt;
  const QByteArray text = url.toEncoded();
  const qsizetype comma = text.indexOf(',');
  // Encoded text is longer than its bytes: Base64 turns 8 MB into about 10.7 MB, which fits under
  // this doubled limit. The exact cap is applied after decoding.
  if (comma < 0 || text.size() > NetworkImageLoader::kMaxBytes * 2) return std::nullopt;
  // Skips the five characters of "data:". In "data:image/png;base64,AAAA" the comma is at 21, so
  // 16 characters are taken: "image/png;base64".
  const QByteArray header = QByteArray::fromPercentEncoding(text.mid(5, comma - 5)).toLower();
  if (!header.startsWith("image/")) return std::nullopt;
  // Percent-decoding comes first for Base64 too, since its "+", "/" and "=" may be escaped in an
  // address.
  const QByteArray payload = QByteArray::fromPercentEncoding(text.mid(comma + 1));
  QByteArray bytes = header.endsWith(";base64") ? QByteArray::fromBase64(payload) : payload;
  if (bytes.isEmpty() || bytes.size() > NetworkImageLoader::kMaxBytes) return std::nullopt;
  return bytes;
}

}  // namespace

bool NetworkImageLoader::isLoadable(const QUrl& url) {
  return isWebAddress(url) || inlinePicture(url).has_value();
}

NetworkImageLoader::NetworkImageLoader(QObject* parent) : QObject(parent), manager_(this) {
  // Redirects may go from http to https but not from https back to http.
  manager_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
  manager_.setTransferTimeout(kTimeoutMs);
}

NetworkImageLoader& NetworkImageLoader::instance() {
  // The pointer turns null when the application object deletes the loader, so a later application
  // object gets a new one.
  static QPointer<NetworkImageLoader> loader;
  if (!loader) loader = new NetworkImageLoader(QCoreApplication::instance());
  return *loader;
}

void NetworkImageLoader::load(const QUrl& url, QObject* receiver, std::function<void(const QImage&)> done) {
  QPointer<QObject> alive(receiver);
  auto deliver = [alive, done = std::move(done)](const QImage& image) {
    if (alive && done) done(image);
  };
  // Even an answer known at once arrives later, as every other answer does.
  auto deliverLater = [this, deliver](const QImage& image) {
    QMetaObject::invokeMethod(this, [deliver, image] { deliver(image); }, Qt::QueuedConnection);
  };
  const QString key = url.toString();
  // The cache owns this pointer and may drop the entry before the queued call runs, so the call
  // carries its own QImage, which shares the pixels.
  if (const QImage* cached = cache_.object(key)) return deliverLater(*cached);
  if (auto bytes = inlinePicture(url)) return decodeInBackground(*bytes, key, deliver);
  if (!isWebAddress(url)) return deliverLater({});

  QNetworkRequest request(url);
  request.setMaximumRedirectsAllowed(kMaxRedirects);
  QNetworkReply* reply = manager_.get(request);
  connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
    // The total is -1 when the server gives no length, and then the received count enforces the
    // cap. An abort still emits finished, so the receiver gets its null image.
    if (received > kMaxBytes || total > kMaxBytes) reply->abort();
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply, key, deliver] {
    reply->deleteLater();
    // After redirects the reply holds the final address, which must pass the same test as the
    // first.
    const bool ok = reply->error() == QNetworkReply::NoError && isWebAddress(reply->url());
    if (!ok) return deliver({});
    // On loopback the whole body can arrive before the progress signal that would abort it.
    QByteArray bytes = reply->readAll();
    if (bytes.size() > kMaxBytes) return deliver({});
    decodeInBackground(bytes, key, deliver);
  });
}

void NetworkImageLoader::decodeInBackground(const QByteArray& bytes, const QString& key,
                                            std::function<void(const QImage&)> deliver) {
  QPointer<NetworkImageLoader> self(this);
  QThreadPool::globalInstance()->start([self, bytes, key, deliver = std::move(deliver)] {
    const QImage image = decode(bytes);
    if (!self) return;
    // Only the decoding runs on the pool thread. The cache has no lock, so it is touched on the
    // loader's thread alone.
    QMetaObject::invokeMethod(
        self,
        [self, key, image, deliver] {
          self->finish(key, image);
          deliver(image);
        },
        Qt::QueuedConnection);
  });
}

void NetworkImageLoader::finish(const QString& key, const QImage& image) {
  // Failures are not remembered, so the next request for the address tries again.
  if (image.isNull()) return;
  // A small picture still costs 1, not 0. At four bytes a pixel, 1000 by 500 costs 1953, and 4096
  // by 4096 costs 65536, exactly the whole cache.
  const auto kilobytes = static_cast<int>(std::max<qsizetype>(1, image.sizeInBytes() / 1024));
  cache_.insert(key, new QImage(image), kilobytes);
}

NetworkImageView::NetworkImageView(QSize size, const QString& placeholderImage, QWidget* parent) : QWidget(parent) {
  setFixedSize(size);
  if (!placeholderImage.isEmpty()) placeholder_ = AppImages::pixmap(placeholderImage);
  fade_.setStartValue(0.0);
  fade_.setEndValue(1.0);
  fade_.setDuration(kFadeMs);
  connect(&fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

// Drops the old picture at once, so the placeholder shows until the new one arrives. If A is
// request 1 and B is request 2, a late answer for A finds 2 in generation_ and is ignored, without
// a finished signal.
void NetworkImageView::setAddress(const QString& address) {
  address_ = address;
  image_ = {};
  fade_.stop();
  update();
  const int generation = ++generation_;
  NetworkImageLoader::instance().load(QUrl(address, QUrl::StrictMode), this, [this, generation](const QImage& image) {
    // A later address replaced this one while it loaded.
    if (generation != generation_) return;
    if (!image.isNull()) {
      // Scaled in device pixels: for a 100 by 50 view at ratio 2, a 400 by 400 picture becomes 200
      // by 200. Setting the ratio below makes that 100 by 100 in view units.
      image_ = QPixmap::fromImage(image.scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding,
                                               Qt::SmoothTransformation));
      image_.setDevicePixelRatio(devicePixelRatioF());
      fade_.start();
    }
    emit finished(!image.isNull());
  });
}

void NetworkImageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // No picture counts as 0 and a finished fade as 1, so the placeholder is skipped once the
  // picture is fully opaque.
  const double opacity = image_.isNull() ? 0.0 : fade_.state() == QAbstractAnimation::Running ? fade_.currentValue().toDouble() : 1.0;
  if (!placeholder_.isNull() && opacity < 1.0) painter.drawPixmap(rect(), placeholder_);
  if (image_.isNull()) return;
  painter.setOpacity(opacity);
  // Centred and cropped, so the picture fills the view whatever its proportions.
  const QSizeF shown = image_.deviceIndependentSize();
  // Negative on the side that overflows: a 100 by 100 picture in a 100 by 50 view starts at y =
  // -25, and the clip cuts 25 off the top and bottom.
  const QPointF origin((width() - shown.width()) / 2, (height() - shown.height()) / 2);
  painter.setClipRect(rect());
  painter.drawPixmap(origin, image_);
}

void NetworkImageView::mousePressEvent(QMouseEvent* event) { event->accept(); }

void NetworkImageView::mouseReleaseEvent(QMouseEvent* event) {
  // Letting go outside the view cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
  event->accept();
}

}  // namespace app
