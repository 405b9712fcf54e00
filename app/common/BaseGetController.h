#pragma once
// The base of the application's controllers: a start step that runs once, a ready step after
// the next frame, and the one request repository in `request` from the start step on.
#include <QObject>

#include <memory>

#include "common/ObjectRegistry.h"

namespace app {

class RequestRepository;

class BaseGetController : public QObject {
  Q_OBJECT
 public:
  explicit BaseGetController(ObjectRegistry& registry, QObject* parent = nullptr);

  // Only the first call does anything.
  void onInit();
  bool initialized() const { return initialized_; }

  std::shared_ptr<RequestRepository> request;

 signals:
  void ready();

 protected:
  // Runs after the event loop has drawn the next frame; subclasses extend it.
  virtual void onReady();
  ObjectRegistry& registry() { return registry_; }

 private:
  ObjectRegistry& registry_;
  bool initialized_ = false;
};

}  // namespace app
