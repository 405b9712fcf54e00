#include "plugin/MethodChannel.h"

#include <QCoreApplication>
#include <QEvent>

#include <atomic>
#include <mutex>

namespace app {

namespace {

// Carries one reply across threads as a posted event, so a reply never runs inside the call
// that made it and Qt drops it if the messenger is destroyed first.
class ReplyEvent : public QEvent {
 public:
  ReplyEvent(ReplyCallback onReply, MethodReply reply)
      : QEvent(type()), onReply_(std::move(onReply)), reply_(std::move(reply)) {}
  static QEvent::Type type() {
    static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
    return registered;
  }
  void run() const {
    if (onReply_) onReply_(reply_);
  }

 private:
  ReplyCallback onReply_;
  MethodReply reply_;
};

class ReplyReceiver : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() != ReplyEvent::type()) return QObject::event(event);
    static_cast<ReplyEvent*>(event)->run();
    return true;
  }
};

}  // namespace

// Posting happens under the mutex and the messenger closes the gate under it, so no event is
// ever posted to a receiver that is being destroyed.
class ReplyGate {
 public:
  explicit ReplyGate(QObject* receiver) : receiver_(receiver) {}
  void post(ReplyCallback onReply, MethodReply reply) {
    std::lock_guard lock(mu_);
    if (receiver_ != nullptr) QCoreApplication::postEvent(receiver_, new ReplyEvent(std::move(onReply), std::move(reply)));
  }
  void close() {
    std::lock_guard lock(mu_);
    receiver_ = nullptr;
  }

 private:
  std::mutex mu_;
  QObject* receiver_;
};

struct MethodResult::State {
  std::shared_ptr<ReplyGate> gate;
  ReplyCallback onReply;
  std::atomic<bool> answered{false};
};

MethodResult::MethodResult(std::shared_ptr<ReplyGate> gate, ReplyCallback onReply)
    : state_(std::make_shared<State>()) {
  state_->gate = std::move(gate);
  state_->onReply = std::move(onReply);
}

void MethodResult::deliver(MethodReply reply) const {
  if (state_->answered.exchange(true)) return;
  state_->gate->post(std::move(state_->onReply), std::move(reply));
}

MethodChannelMessenger::MethodChannelMessenger(QObject* parent) : QObject(parent) {
  auto* receiver = new ReplyReceiver;
  receiver->setParent(this);
  gate_ = std::make_shared<ReplyGate>(receiver);
}

MethodChannelMessenger::~MethodChannelMessenger() { gate_->close(); }

void MethodChannelMessenger::setMethodCallHandler(const QString& channel, MethodCallHandler handler) {
  if (handler) {
    handlers_.insert(channel, std::move(handler));
  } else {
    handlers_.remove(channel);
  }
}

void MethodChannelMessenger::invokeMethod(const QString& channel, MethodCall call, ReplyCallback onReply) {
  const MethodResult result(gate_, std::move(onReply));
  const auto handler = handlers_.constFind(channel);
  if (handler == handlers_.constEnd()) {
    result.error(QStringLiteral("no handler on channel \"%1\"").arg(channel));
    return;
  }
  (*handler)(call, result);
}

}  // namespace app
