#pragma once
// One Qt application object per test program, made on first use (tests run with
// QT_QPA_PLATFORM=offscreen). It is never destroyed: Qt's own statics (the test input
// devices) would otherwise go after it at exit.
namespace app {

template <class Application>
Application& testApplication() {
  static int argc = 1;
  static char name[] = "quenby-test";
  static char* argv[] = {name, nullptr};
  static Application* application = new Application(argc, argv);
  return *application;
}

}  // namespace app
