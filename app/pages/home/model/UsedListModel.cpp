/*
 * Maps one static IP in use to and from JSON through a single table that covers the members of the
 * model.
 */
#include "pages/home/model/UsedListModel.h"

#include "common/JsonFields.h"

namespace app {
namespace {

// Similar keys differ in type: is_offline is text, compared with "1", while is_expire and
// is_replace are integers; expire_time is display text, while expired is an optional number of
// Unix seconds.
constexpr std::tuple kUsedListFields{
    field("id", &UsedListModel::id),
    field("code", &UsedListModel::code),
    field("ip", &UsedListModel::ip),
    field("country", &UsedListModel::country),
    field("ping", &UsedListModel::ping),
    field("state", &UsedListModel::state),
    field("city", &UsedListModel::city),
    field("expire_time", &UsedListModel::expire_time),
    field("replace_time", &UsedListModel::replace_time),
    field("expired", &UsedListModel::expired),
    field("is_expire", &UsedListModel::is_expire),
    field("is_offline", &UsedListModel::is_offline),
    field("is_replace", &UsedListModel::is_replace),
    field("create_time", &UsedListModel::create_time),
    field("forward", &UsedListModel::forward),
    field("account", &UsedListModel::account),
    field("password", &UsedListModel::password),
    field("remark", &UsedListModel::remark),
    field("isp_type", &UsedListModel::isp_type),
};

}  // namespace

APP_JSON_READER_WRITER(UsedListModel, kUsedListFields)

}  // namespace app
