/*
 * Maps one IP taken today to and from JSON through a single table, for entries that come from a
 * reply as well as those the application records itself.
 */
#include "pages/home/model/TodayListModel.h"

#include "common/JsonFields.h"

namespace app {
namespace {

// A member takes part in JSON only through a row here. isChecked has none, so a tick is gone once
// an entry is written and read back.
constexpr std::tuple kTodayListFields{
    field("sn", &TodayListModel::sn),
    field("server", &TodayListModel::server),
    field("ip", &TodayListModel::ip),
    field("ping", &TodayListModel::ping),
    field("bind_time", &TodayListModel::bind_time),
    field("country", &TodayListModel::country),
    field("code", &TodayListModel::code),
    field("state", &TodayListModel::state),
    field("city", &TodayListModel::city),
    field("expire_time", &TodayListModel::expire_time),
    field("area", &TodayListModel::area),
    field("isp", &TodayListModel::isp),
    field("postal", &TodayListModel::postal),
    field("online", &TodayListModel::online),
    field("usable", &TodayListModel::usable),
    field("forward", &TodayListModel::forward),
    field("cate", &TodayListModel::cate),
};

}  // namespace

APP_JSON_READER_WRITER(TodayListModel, kTodayListFields)

}  // namespace app
