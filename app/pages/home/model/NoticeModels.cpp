/*
 * Two tables pair the members of a notice, and of the reply holding two lists of notices, with
 * their JSON keys; the macros at the end build fromJson and toJson from them.
 */
#include "pages/home/model/NoticeModels.h"

#include "common/JsonFields.h"

namespace app {
namespace {

constexpr std::tuple kNoticeFields{
    field("id", &NoticeModel::id),
    field("title", &NoticeModel::title),
    field("brief", &NoticeModel::brief),
    field("content", &NoticeModel::content),
    field("create_time", &NoticeModel::create_time),
    field("show_type", &NoticeModel::show_type),
    field("is_read", &NoticeModel::is_read),
};

constexpr std::tuple kNoticeListFields{
    field("msg", &NoticeListModel::msg),
    field("notice", &NoticeListModel::notice),
};

}  // namespace

APP_JSON_READER_WRITER(NoticeModel, kNoticeFields)
APP_JSON_READER_WRITER(NoticeListModel, kNoticeListFields)

}  // namespace app
