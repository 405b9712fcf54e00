/*
 * Binds JSON keys to struct members in one table per model, from which the macros at the end build
 * fromJson and toJson. Since a single table serves both directions, a member added to a struct but
 * not to its table is neither read nor written. The entry order is the order of the keys in the
 * written text.
 */
#include "pages/home/model/ConfigModels.h"

#include "common/JsonFields.h"

namespace app {
namespace {

// The members are optional, so an absent or null key reads as empty, but a value of the wrong kind
// fails the whole model: flush_today as the text "60" gives "flush_today: expected integer".
constexpr std::tuple kConfigFields{
    field("api_check_type", &ConfigModel::api_check_type),
    field("api_show", &ConfigModel::api_show),
    field("area_json", &ConfigModel::area_json),
    field("email", &ConfigModel::email),
    field("flush_country", &ConfigModel::flush_country),
    field("flush_today", &ConfigModel::flush_today),
    field("isp_json", &ConfigModel::isp_json),
    field("postal_json", &ConfigModel::postal_json),
    field("s5_help_url", &ConfigModel::s5_help_url),
    field("telegram", &ConfigModel::telegram),
    field("time", &ConfigModel::time),
    field("today_list", &ConfigModel::today_list),
    field("ucenter_url", &ConfigModel::ucenter_url),
    field("verify_domian", &ConfigModel::verify_domian),
    field("website", &ConfigModel::website),
    field("adsbrowserhelp", &ConfigModel::adsbrowserhelp),
    field("bitebrowserhelp", &ConfigModel::bitebrowserhelp),
};

// force_update is bound to text, so a bare JSON false is refused while "false" in quotes reads.
constexpr std::tuple kUpdateFields{
    field("desc", &UpdateModel::desc),
    field("down_url", &UpdateModel::down_url),
    field("force_update", &UpdateModel::force_update),
    field("show_version", &UpdateModel::show_version),
    field("version", &UpdateModel::version),
};

constexpr std::tuple kPopupFields{
    field("img", &PopupModel::img),
    field("left_img", &PopupModel::left_img),
    field("name", &PopupModel::name),
    field("jump_url", &PopupModel::jump_url),
    field("jump_type", &PopupModel::jump_type),
    field("place", &PopupModel::place),
};

// These members are plain values, not optionals: a banner without sort fails with "sort: missing"
// instead of reading as 0.
constexpr std::tuple kBannerFields{
    field("id", &BannerModel::id),
    field("img", &BannerModel::img),
    field("jump_url", &BannerModel::jump_url),
    field("jump_type", &BannerModel::jump_type),
    field("sort", &BannerModel::sort),
};

constexpr std::tuple kGlobalBalanceFields{
    field("id", &GlobalBalanceModel::id),
    field("title", &GlobalBalanceModel::title),
    field("content", &GlobalBalanceModel::content),
    field("url", &GlobalBalanceModel::url),
    field("create_time", &GlobalBalanceModel::create_time),
};

}  // namespace

APP_JSON_READER_WRITER(ConfigModel, kConfigFields)
APP_JSON_READER_WRITER(UpdateModel, kUpdateFields)
APP_JSON_READER_WRITER(PopupModel, kPopupFields)
APP_JSON_READER_WRITER(BannerModel, kBannerFields)
APP_JSON_READER_WRITER(GlobalBalanceModel, kGlobalBalanceFields)

}  // namespace app
