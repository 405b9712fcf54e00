#pragma once
// Pictures at addresses the service hands out (the activity pop-up, banners, images inside
// notices): fetched without the service's session headers, http and https only, at most
// kMaxBytes and kMaxSide pixels a side, decoded off the GUI thread, kept in a small cache.
// A picture carried inside its address ("data:image/...") takes the same caps and decoding.
#include <QCache>
#include <QImage>
#include <QNetworkAccessManager>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace app {

class NetworkImageLoader : public QObject {
  Q_OBJECT
 public:
  static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;
  static constexpr int kMaxSide = 4096;
  static constexpr int kTimeoutMs = 20000;
  static constexpr int kMaxRedirects = 5;

  // The application's one loader; it goes with the application object.
  static NetworkImageLoader& instance();

  // http, https or an inline picture.
  static bool isLoadable(const QUrl& url);

  // done gets the picture, or a null image when the address is not loadable, the
  // transfer fails or is too large, or the bytes are no picture. It runs later on this thread
  // (never inside this call), and only while receiver lives.
  void load(const QUrl& url, QObject* receiver, std::function<void(const QImage&)> done);

 private:
  explicit NetworkImageLoader(QObject* parent);
  void decodeInBackground(const QByteArray& bytes, const QString& key, std::function<void(const QImage&)> deliver);
  void finish(const QString& key, const QImage& image);

  QNetworkAccessManager manager_;
  // Cost in kilobytes of pixels: about 64 MB of pictures.
  QCache<QString, QImage> cache_{64 * 1024};
};

// A picture from the network, drawn over a local placeholder while it loads (and if it
// never does), faded in when it arrives and scaled to fill the view.
class NetworkImageView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kFadeMs = 300;

  // placeholderImage: a named image, or empty for an empty space.
  NetworkImageView(QSize size, const QString& placeholderImage, QWidget* parent = nullptr);

  void setAddress(const QString& address);
  bool hasImage() const { return !image_.isNull(); }
  const QString& address() const { return address_; }

 signals:
  void clicked();
  void finished(bool loaded);

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The press is taken so the release comes here, not to whatever lies below.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPixmap placeholder_;
  QPixmap image_;
  QString address_;
  QVariantAnimation fade_;
  int generation_ = 0;
};

}  // namespace app
