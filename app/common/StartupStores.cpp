/*
 * Opens the two start-up stores and derives the first locale from the saved language text. open
 * must run first: without a preferences store languageModel reports nothing stored and the locale
 * is "en". The text is parsed again at each question, not cached.
 */
#include "common/StartupStores.h"

#include <QStandardPaths>

#include <boost/json/parse.hpp>

namespace app {

namespace {

const QString kStoreDirectory = QStringLiteral("/quenby-s5-proxy/");

}  // namespace

StorePaths StorePaths::standard() {
  return {QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + kStoreDirectory +
              QStringLiteral("preferences.ini"),
          QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + kStoreDirectory +
              QStringLiteral("file_store.json")};
}

std::optional<QString> StartupStores::open() {
  std::optional<QString> fileStoreError = fileStore_.open();
  preferences_ = PreferencesStore::open(preferencesPath_);
  std::optional<QString> preferencesError;
  if (!preferences_) preferencesError = QStringLiteral("%1: cannot be opened as a private file").arg(preferencesPath_);
  // Both stores have been tried by now; when both fail, only the file store's error is returned.
  return fileStoreError ? fileStoreError : preferencesError;
}

JsonResult<std::optional<SettingLanguageModel>> StartupStores::languageModel() const {
  const std::optional<std::string> stored =
      preferences_ ? preferences_->textValue(kLanguageModelKey.data()) : std::nullopt;
  // Nothing stored is a success holding an empty optional, which callers can tell from an error.
  if (!stored) return std::optional<SettingLanguageModel>();
  boost::system::error_code ec;
  const boost::json::value parsed = boost::json::parse(*stored, ec);
  if (ec || !parsed.is_object()) return JsonError{std::string(kLanguageModelKey), "not a JSON object"};
  JsonResult<SettingLanguageModel> model = SettingLanguageModel::fromJson(parsed.as_object());
  if (!model) return model.error();
  return std::optional<SettingLanguageModel>(std::move(*model));
}

// The double dereference relies on languageChosen having found both a readable result and a model
// in it.
std::string StartupStores::startLocale() const { return languageChosen() ? (**languageModel()).code : "en"; }

bool StartupStores::languageChosen() const {
  const auto model = languageModel();
  return model && *model && !(*model)->code.empty();
}

}  // namespace app
