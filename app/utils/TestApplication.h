#pragma once
// One Qt application object per test process, made on first use (tests run with
// QT_QPA_PLATFORM=offscreen). It is never destroyed: Qt's own statics (the test input
// devices) would otherwise go after it at exit. A program holds tests of several kinds, so an
// application made earlier serves a later request when it is of the kind asked for.
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace app {

template <class Application>
Application& testApplication() {
  if (QCoreApplication* existing = QCoreApplication::instance()) {
    if (auto* wanted = qobject_cast<Application*>(existing)) return *wanted;
    std::fprintf(stderr, "a %s was made before this test asked for a %s\n", existing->metaObject()->className(),
                 Application::staticMetaObject.className());
    std::abort();
  }
  static int argc = 1;
  static char name[] = "quenby-test";
  static char* argv[] = {name, nullptr};
  return *new Application(argc, argv);
}

}  // namespace app
