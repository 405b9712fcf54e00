/*
 * Guards a controller's start with a flag and queues its ready step on the event loop.
 */
#include "common/BaseGetController.h"

#include <QTimer>

namespace app {

BaseGetController::BaseGetController(ObjectRegistry& registry, QObject* parent) : QObject(parent), registry_(registry) {}

void BaseGetController::onInit() {
  if (initialized_) return;
  initialized_ = true;
  QTimer::singleShot(0, this, [this] {
    onReady();
    emit ready();
  });
  // The zero timer fires only from the event loop, so this assignment precedes onReady().
  request = registry_.find<RequestRepository>();
}

void BaseGetController::onReady() {}

}  // namespace app
