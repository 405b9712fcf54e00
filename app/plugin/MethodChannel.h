#pragma once
// The in-process method channel between the application and the native host: a method name and
// a map of texts go in, an optional text (or a channel error) comes back, always asynchronously
// and always on the thread that owns the messenger (the GUI thread).
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace app {

using MethodArguments = QMap<QString, QString>;

struct MethodCall {
  QString method;
  MethodArguments arguments;
};

// value: the answer (nullopt is "nothing"); error: the channel or the native side failed.
struct MethodReply {
  std::optional<QString> value;
  std::optional<QString> error;

  static MethodReply answer(std::optional<QString> text) { return {std::move(text), std::nullopt}; }
  static MethodReply failure(QString message) { return {std::nullopt, std::move(message)}; }
};

using ReplyCallback = std::function<void(const MethodReply&)>;

class ReplyGate;

// Handed to a method handler; may be answered once, from any thread. Answers after the
// messenger is gone are dropped.
class MethodResult {
 public:
  MethodResult(std::shared_ptr<ReplyGate> gate, ReplyCallback onReply);

  void success(std::optional<QString> value) const { deliver(MethodReply::answer(std::move(value))); }
  void error(QString message) const { deliver(MethodReply::failure(std::move(message))); }

 private:
  void deliver(MethodReply reply) const;

  struct State;
  std::shared_ptr<State> state_;
};

using MethodCallHandler = std::function<void(const MethodCall&, const MethodResult&)>;

class MethodChannelMessenger : public QObject {
  Q_OBJECT
 public:
  explicit MethodChannelMessenger(QObject* parent = nullptr);
  ~MethodChannelMessenger() override;

  // A later handler for the same channel replaces the earlier one; an empty one removes it.
  void setMethodCallHandler(const QString& channel, MethodCallHandler handler);
  bool hasHandler(const QString& channel) const { return handlers_.contains(channel); }

  // Call on the messenger's thread. onReply runs later on that thread, never inside this call.
  void invokeMethod(const QString& channel, MethodCall call, ReplyCallback onReply);

 private:
  QHash<QString, MethodCallHandler> handlers_;
  std::shared_ptr<ReplyGate> gate_;
};

}  // namespace app
