/*
 * Keeps a file in step with the in-process engine's API token by comparing the two on a repeating
 * timer. The timer runs on the owner's event loop, so nothing is written before that loop turns.
 */
#include "EngineTokenFile.h"

#include "Engine.h"
#include "EntryPoints.h"
#include "runner/TokenFile.h"
#include "utils/Logger.h"

namespace host {

namespace {

// The engine announces nothing when it starts; a look four times a second costs nothing.
constexpr int kPollMilliseconds = 250;

}  // namespace

std::unique_ptr<EngineTokenFile> EngineTokenFile::fromEnvironment() {
  const QByteArray path = qgetenv("QUENBY_ENGINE_TOKEN_FILE");
  if (path.isEmpty()) return nullptr;
  return std::make_unique<EngineTokenFile>(QString::fromLocal8Bit(path));
}

EngineTokenFile::EngineTokenFile(QString path) : path_(std::move(path)) {
  poll_.setInterval(kPollMilliseconds);
  connect(&poll_, &QTimer::timeout, this, &EngineTokenFile::writeWhenChanged);
  poll_.start();
}

void EngineTokenFile::writeWhenChanged() {
  const std::string token = engine::processEngine().apiToken();
  if (token.empty() || token == written_) return;
  // Noted before the write, so a path that cannot be written logs one error per token instead of
  // four a second.
  written_ = token;
  const std::string error = engine::runner::writeTokenFile(path_.toStdString(), token, false);
  if (!error.empty()) app::Logger::write(QStringLiteral("engine token file: %1").arg(QString::fromStdString(error)), true);
}

}  // namespace host
