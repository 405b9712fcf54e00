/*
 * Maps a language entry to and from JSON through one table; isSelected has no row, so the dialog's
 * mark is not stored.
 */
#include "pages/home/model/SettingLanguageModel.h"

#include "common/JsonFields.h"

namespace app {
namespace {

constexpr std::tuple kSettingLanguageFields{
    field("img", &SettingLanguageModel::img),
    field("name", &SettingLanguageModel::name),
    field("code", &SettingLanguageModel::code),
    field("url", &SettingLanguageModel::url),
};

}  // namespace

APP_JSON_READER_WRITER(SettingLanguageModel, kSettingLanguageFields)

}  // namespace app
