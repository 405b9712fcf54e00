/*
 * Maps a browser profile's keys to its members in one table for reading and writing, covering the
 * key names of both browsers.
 */
#include "pages/home/model/FingerprintBrowserModel.h"

#include "common/JsonFields.h"

namespace app {
namespace {

// With optional members, the keys one browser does not send read as empty. isOpened has no entry,
// so it is not stored.
constexpr std::tuple kFingerprintBrowserFields{
    field("type", &FingerprintBrowserModel::type),
    field("id", &FingerprintBrowserModel::id),
    field("seq", &FingerprintBrowserModel::seq),
    field("groupName", &FingerprintBrowserModel::groupName),
    field("name", &FingerprintBrowserModel::name),
    field("port", &FingerprintBrowserModel::port),
    field("remark", &FingerprintBrowserModel::remark),
    field("user_id", &FingerprintBrowserModel::user_id),
    field("group_name", &FingerprintBrowserModel::group_name),
    field("serial_number", &FingerprintBrowserModel::serial_number),
};

}  // namespace

APP_JSON_READER_WRITER(FingerprintBrowserModel, kFingerprintBrowserFields)

}  // namespace app
