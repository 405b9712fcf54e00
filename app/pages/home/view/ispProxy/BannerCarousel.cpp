/*
 * Lays the banner pictures side by side on a strip and moves that strip behind a viewport one
 * picture wide. A new banner list rebuilds pictures, dots and addresses together, so one position
 * means the same banner in all three. Drags, sideways wheel turns and dot taps arrive through the
 * event filter and end in showPage, which starts the slide and writes the shared index. The dots
 * are coloured from that index, so a change made elsewhere recolours them too, but does not move
 * the strip.
 */
#include "pages/home/view/ispProxy/BannerCarousel.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "common/NetworkImage.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

namespace {
// A drag this far counts as a turn, not a tap.
constexpr int kDragThreshold = 30;
constexpr const char* kDotOn = "#1F2329";
constexpr const char* kDotOff = "#C9CDD4";
}  // namespace

BannerCarousel::BannerCarousel(Observable<std::vector<BannerModel>>& banners, Observable<int>& index, Open open,
                               QWidget* parent)
    : QWidget(parent),
      index_(index),
      open_(std::move(open)),
      viewport_(new QWidget(this)),
      strip_(new QWidget(viewport_)),
      dotRow_(new QWidget(this)),
      slide_(strip_, "pos") {
  viewport_->setFixedSize(kSide, kSide);
  viewport_->installEventFilter(this);
  slide_.setDuration(kSlideMs);
  slide_.setEasingCurve(QEasingCurve::OutCubic);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(viewport_, 0, Qt::AlignHCenter);
  column->addWidget(dotRow_, 0, Qt::AlignHCenter);
  auto* dots = new QHBoxLayout(dotRow_);
  dots->setContentsMargins(0, 0, 0, 0);
  dots->setSpacing(6);
  watchWhileAlive<std::vector<BannerModel>>(this, banners, [this](const std::vector<BannerModel>& list) { rebuild(list); });
  watchWhileAlive<int>(this, index_, [this](int) { paintDots(); });
}

void BannerCarousel::rebuild(const std::vector<BannerModel>& banners) {
  qDeleteAll(pictures_);
  qDeleteAll(dots_);
  pictures_.clear();
  dots_.clear();
  addresses_.clear();
  for (std::size_t i = 0; i < banners.size(); ++i) {
    auto* picture = new NetworkImageView(QSize(kSide, kSide), QString(), strip_);
    picture->move(static_cast<int>(i) * kSide, 0);
    picture->setAddress(QString::fromStdString(banners[i].img));
    picture->installEventFilter(this);
    // Made after the card is on screen: a child outside a layout shows only when told.
    picture->show();
    pictures_.push_back(picture);
    addresses_.push_back(banners[i].jump_url);
    auto* dot = new QWidget(dotRow_);
    dot->setFixedSize(kDotSize, kDotSize);
    dot->setCursor(Qt::PointingHandCursor);
    dot->installEventFilter(this);
    dotRow_->layout()->addWidget(dot);
    dots_.push_back(dot);
  }
  // The strip keeps the width of one page even when the list is empty.
  strip_->resize(std::max<int>(1, static_cast<int>(banners.size())) * kSide, kSide);
  dotRow_->setVisible(banners.size() > 1);
  // A shorter list may leave the index past its end: index 4 with three banners becomes 2, and an
  // empty list gives 0. The strip jumps there without a slide.
  const int page = pageCount() == 0 ? 0 : std::clamp(index_(), 0, pageCount() - 1);
  strip_->move(-page * kSide, 0);
  if (index_() != page) index_.set(page);
  // The dots are new widgets and need their colours even when the index did not change.
  paintDots();
}

void BannerCarousel::paintDots() {
  for (int i = 0; i < pageCount(); ++i) {
    dots_[static_cast<std::size_t>(i)]->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;")
                                                          .arg(QLatin1String(i == index_() ? kDotOn : kDotOff)));
  }
}

void BannerCarousel::turn(int pages) {
  if (pageCount() == 0) return;
  // The remainder of a negative number is negative in C++, so the count is added before the second
  // remainder. With three pages, back from 0 gives -1, then 2; on from 2 gives 0.
  showPage(((index_() + pages) % pageCount() + pageCount()) % pageCount());
}

void BannerCarousel::slideTo(int page) {
  if (page < 0 || page >= pageCount()) return;
  showPage(page);
}

// Starts from where the strip stands now, so a turn during a slide goes on without a jump. The
// index changes at once rather than at the end, so a quick second turn counts from the new page.
// Page 2 ends at x = -360.
void BannerCarousel::showPage(int page) {
  slide_.stop();
  slide_.setStartValue(strip_->pos());
  slide_.setEndValue(QPoint(-page * kSide, 0));
  slide_.start();
  index_.set(page);
}

// Dots are handled first and wheel events next, since those may come from the viewport as well as
// from a picture. What remains concerns the pictures.
bool BannerCarousel::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (auto dot = std::find(dots_.begin(), dots_.end(), watched); dot != dots_.end()) {
    if (type == QEvent::MouseButtonRelease) slideTo(static_cast<int>(dot - dots_.begin()));
    return QWidget::eventFilter(watched, event);
  }
  if (type == QEvent::Wheel) {
    const auto* wheel = static_cast<QWheelEvent*>(event);
    const int sideways = wheel->angleDelta().x();
    // One wheel event turns one page, however large its delta. A purely vertical one is passed on,
    // so whatever holds the carousel can still scroll.
    if (sideways != 0) turn(sideways < 0 ? 1 : -1);
    return sideways != 0;
  }
  auto picture = std::find(pictures_.begin(), pictures_.end(), watched);
  if (picture == pictures_.end()) return QWidget::eventFilter(watched, event);
  // Screen coordinates keep press and release comparable even if a slide moves the picture in
  // between.
  const auto pointerX = [event] { return static_cast<QMouseEvent*>(event)->globalPosition().toPoint().x(); };
  switch (type) {
    case QEvent::MouseButtonPress:
      pressX_ = pointerX();
      dragging_ = false;
      break;
    case QEvent::MouseMove:
      if (std::abs(pointerX() - pressX_) > kDragThreshold) dragging_ = true;
      break;
    case QEvent::MouseButtonRelease: {
      const int moved = pointerX() - pressX_;
      // Press at 200 and release at 160 gives -40, the next page; release at 180 is a tap. Once
      // the pointer has gone past the threshold the gesture stays a drag, even if it returns close
      // to the start.
      if (dragging_ || std::abs(moved) > kDragThreshold) {
        turn(moved < 0 ? 1 : -1);
      } else if (open_) {
        open_(addresses_[static_cast<std::size_t>(picture - pictures_.begin())]);
      }
      return true;
    }
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace app
