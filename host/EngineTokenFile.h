#pragma once
// The in-process engine's local API asks every caller for the token of its current start. The
// application gets it in-process; a script beside the application (the developer's run, a
// user's own tool) reads it from the file that QUENBY_ENGINE_TOKEN_FILE names: each start's
// token is written there (mode 0600) once the engine serves.
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace host {

class EngineTokenFile : public QObject {
 public:
  // Null when the variable is not set.
  static std::unique_ptr<EngineTokenFile> fromEnvironment();

  explicit EngineTokenFile(QString path);

  const QString& path() const { return path_; }

 private:
  void writeWhenChanged();

  QString path_;
  std::string written_;
  QTimer poll_;
};

}  // namespace host
