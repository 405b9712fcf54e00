/*
 * Formats a message as one line and queues its UTF-8 bytes to be printed in the application
 * object's thread.
 */
#include "utils/Logger.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace app {

QString Logger::line(const QString& text, bool isError) {
  return QStringLiteral("** %1. isError: [%2]").arg(text, isError ? QStringLiteral("true") : QStringLiteral("false"));
}

void Logger::write(const QString& text, bool isError) {
  // The lambda holds its own copy of the bytes, since it runs after write() has returned.
  const QByteArray bytes = (line(text, isError) + QLatin1Char('\n')).toUtf8();
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [bytes] {
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
        std::fflush(stdout);
      },
      Qt::QueuedConnection);
}

}  // namespace app
