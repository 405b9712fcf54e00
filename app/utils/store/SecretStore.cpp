/*
 * Holds secrets in a map and mirrors changes to either the keychain or secrets.json. open()
 * chooses the keychain only if it gave a clear answer for each configured item, and otherwise
 * reads the file. Afterwards value() looks only at the map, while setValue() and remove() change
 * the map first and then rewrite the file or start a keychain job. A job that fails later switches
 * the store to the file, which is written from the map. Keychain replies arrive through the Qt
 * event loop, so the owning thread must run one.
 */
#include "utils/store/SecretStore.h"

#include <boost/json/object.hpp>
#include <boost/json/parse.hpp>

#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include "common/JsonText.h"
#include "utils/store/PrivateFiles.h"

namespace app {
namespace {

// Absent is a valid answer, as on a first run, and keeps the keychain in use; unavailable rules it
// out.
enum class KeychainRead { found, absent, unavailable };

// Waits, bounded, for one keychain read: start-up needs the secrets before the first request.
KeychainRead readKeychainItem(const SecretStore::Options& options, const std::string& item, std::string& out) {
  QKeychain::ReadPasswordJob job(options.serviceName);
  // The job lives on the stack, so it must not delete itself when it finishes.
  job.setAutoDelete(false);
  job.setKey(QString::fromStdString(item));
  QEventLoop loop;
  bool finished = false;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
    finished = true;
    loop.quit();
  });
  // The bound applies to one item, not to the whole read: three items that each answer just under
  // 3000 ms take almost 9 seconds. A timeout ends the series at once, because readKeychain() stops
  // there.
  QTimer::singleShot(options.keychainWaitMs, &loop, &QEventLoop::quit);
  job.start();
  // If the job finished inside start(), quit() came before exec() and had no effect; entering the
  // loop now would wait for the timer.
  if (!finished) loop.exec();
  if (!finished) return KeychainRead::unavailable;
  if (job.error() == QKeychain::EntryNotFound) return KeychainRead::absent;
  if (job.error() != QKeychain::NoError) return KeychainRead::unavailable;
  out = job.textData().toStdString();
  return KeychainRead::found;
}

std::optional<std::map<std::string, std::string>> readKeychain(const SecretStore::Options& options) {
  std::map<std::string, std::string> values;
  for (const auto& item : options.items) {
    std::string value;
    const KeychainRead read = readKeychainItem(options, item, value);
    // One item without an answer discards those already read, so the values never come from a mix
    // of both stores.
    if (read == KeychainRead::unavailable) return std::nullopt;
    if (read == KeychainRead::found) values[item] = value;
  }
  return values;
}

// A missing, unreadable or malformed file gives an empty map, and members that are not strings are
// skipped.
std::map<std::string, std::string> readSecretFile(const QString& path) {
  std::map<std::string, std::string> values;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return values;
  const QByteArray content = file.readAll();
  boost::system::error_code error;
  const auto parsed = boost::json::parse(std::string_view(content.constData(), content.size()), error);
  if (error || !parsed.is_object()) return values;
  for (const auto& [key, value] : parsed.as_object()) {
    if (const auto* text = value.if_string()) values[std::string(key)] = std::string(*text);
  }
  return values;
}

}  // namespace

std::unique_ptr<SecretStore> SecretStore::open(const Options& options, std::string& error) {
  if (options.tryKeychain) {
    if (auto values = readKeychain(options)) {
      return std::unique_ptr<SecretStore>(new SecretStore(options, true, std::move(*values)));
    }
  }
  if (!ensurePrivateDirectory(options.directory)) {
    error = "cannot make the directory " + options.directory.toStdString() + " private";
    return nullptr;
  }
  const QString path = options.directory + "/secrets.json";
  // A missing file is not created here; the first saveFile() makes it.
  if (QFile::exists(path) && !ensurePrivateFile(path)) {
    error = "cannot make " + path.toStdString() + " private";
    return nullptr;
  }
  return std::unique_ptr<SecretStore>(new SecretStore(options, false, readSecretFile(path)));
}

SecretStore::SecretStore(Options options, bool usesKeychain, std::map<std::string, std::string> values)
    : options_(std::move(options)),
      usesKeychain_(usesKeychain),
      values_(std::move(values)),
      jobContext_(std::make_unique<QObject>()) {}

SecretStore::~SecretStore() = default;

std::optional<std::string> SecretStore::value(const std::string& item) const {
  auto found = values_.find(item);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

std::string SecretStore::setValue(const std::string& item, const std::string& value) {
  values_[item] = value;
  if (!usesKeychain_) return saveFile();
  writeKeychain(item, value);
  return {};
}

std::string SecretStore::remove(const std::string& item) {
  values_.erase(item);
  if (!usesKeychain_) return saveFile();
  writeKeychain(item, std::nullopt);
  return {};
}

void SecretStore::writeKeychain(const std::string& item, const std::optional<std::string>& value) {
  QKeychain::Job* job = nullptr;
  if (value) {
    auto* write = new QKeychain::WritePasswordJob(options_.serviceName);
    write->setTextData(QString::fromStdString(*value));
    job = write;
  } else {
    job = new QKeychain::DeletePasswordJob(options_.serviceName);
  }
  // start() returns before the job is done, so the job has to free itself after reporting.
  job->setAutoDelete(true);
  job->setKey(QString::fromStdString(item));
  QObject::connect(job, &QKeychain::Job::finished, jobContext_.get(), [this](QKeychain::Job* done) {
    // EntryNotFound is no failure here: deleting an item that was never stored already leaves the
    // wanted state.
    if (done->error() != QKeychain::NoError && done->error() != QKeychain::EntryNotFound) fallBackToFile();
  });
  job->start();
}

// A keyring that stopped answering (locked, its daemon gone) must not lose what was saved.
void SecretStore::fallBackToFile() {
  // Several jobs may be under way and fail one after another; the first failure writes the whole
  // map, and the later ones stop here.
  if (!usesKeychain_) return;
  usesKeychain_ = false;
  // open() returns before preparing the directory when it chooses the keychain, so it may not
  // exist yet.
  if (ensurePrivateDirectory(options_.directory)) saveFile();
}

std::string SecretStore::saveFile() const {
  // Writes one flat object of strings, the form readSecretFile() accepts.
  boost::json::object object;
  for (const auto& [key, value] : values_) object[key] = value;
  return writePrivateFileAtomically(filePath(), QByteArray::fromStdString(toJsonText(object))).toStdString();
}

QString SecretStore::filePath() const { return options_.directory + "/secrets.json"; }

}  // namespace app
