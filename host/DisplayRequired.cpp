#include "DisplayRequired.h"

#include <cstdio>
#include <cstdlib>

namespace host {
namespace {

constexpr int kExitCannotStart = 1;

QtMessageHandler handlerBefore = nullptr;

// Qt's one fatal message while the application object is built is the platform's failure to
// open a display. The process is half set up then, so it ends at once, without the
// destructors that an ordinary exit would run.
void answerMissingDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    if (handlerBefore) handlerBefore(type, context, message);
    return;
  }
  std::fprintf(stderr,
               "Quenby S5 Proxy cannot start: it needs a display, and none could be opened. Start it in a desktop "
               "session, or name a display with DISPLAY, WAYLAND_DISPLAY or -display.\nQt: %s\n",
               message.toLocal8Bit().constData());
  std::fflush(nullptr);
  std::_Exit(kExitCannotStart);
}

}  // namespace

std::unique_ptr<QApplication> applicationOnADisplay(int& argc, char* argv[]) {
  handlerBefore = qInstallMessageHandler(answerMissingDisplay);
  auto application = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(handlerBefore);
  return application;
}

}  // namespace host
