/*
 * Tests lookup by type in the object registry and the start of a controller built on it. Factories
 * count or compute something visible, so the tests can tell when they ran. The controller test
 * turns the event loop by hand, because readiness arrives through it.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "common/BaseGetController.h"
#include "common/ObjectRegistry.h"
#include "utils/TestApplication.h"

namespace app {
namespace {

struct Counter {
  int value = 0;
};
struct Declared;  // never defined: lookups must still work

TEST(ObjectRegistry, CreatesOnFirstLookupAndFindsTheSameObjectByType) {
  ObjectRegistry registry;
  int made = 0;
  registry.putLazy<Counter>([&made] {
    ++made;
    return std::make_shared<Counter>();
  });
  EXPECT_EQ(made, 0) << "registration creates nothing";
  const auto first = registry.find<Counter>();
  const auto second = registry.find<Counter>();
  EXPECT_EQ(made, 1);
  // Compares the shared pointers, so an equal copy would not pass.
  EXPECT_EQ(first, second);
  EXPECT_EQ(registry.find<Declared>(), nullptr);
  EXPECT_EQ(registry.find<std::string>(), nullptr);
}

TEST(ObjectRegistry, AFactoryMayLookUpOthers) {
  ObjectRegistry registry;
  registry.put(std::make_shared<Counter>(Counter{41}));
  // The factory runs inside the outer find and calls find again for another type, giving 41 + 1.
  // It holds the registry by reference, so the registry must outlive it.
  registry.putLazy<std::string>([&registry] { return std::make_shared<std::string>(std::to_string(registry.find<Counter>()->value + 1)); });
  EXPECT_EQ(*registry.find<std::string>(), "42");
}

class ProbeController : public BaseGetController {
 public:
  using BaseGetController::BaseGetController;
  int readySteps = 0;

 protected:
  void onReady() override { ++readySteps; }
};

TEST(BaseGetController, StartsOnceAndIsReadyAfterTheNextTurnOfTheLoop) {
  // The application object must exist before events can be processed.
  testApplication<QCoreApplication>();
  ObjectRegistry registry;
  ProbeController controller(registry);
  controller.onInit();
  controller.onInit();
  EXPECT_TRUE(controller.initialized());
  EXPECT_EQ(controller.readySteps, 0) << "ready waits for the event loop";
  QCoreApplication::processEvents();
  // The second turn gives a wrongly repeated ready step the chance to show up in the count.
  QCoreApplication::processEvents();
  EXPECT_EQ(controller.readySteps, 1) << "a second start is ignored";
  EXPECT_EQ(controller.request, nullptr) << "no repository registered";
}

}  // namespace
}  // namespace app
