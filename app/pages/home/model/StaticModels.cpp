/*
 * Six field tables give the static-IP models their fromJson and toJson. Two of the replies are
 * nested: StaticInfoModel holds a flat list of packages, while StaticIpAreaInfoModel holds
 * countries that each hold their own packages. StaticCountryListModel stands apart and is not part
 * of either tree.
 */
#include "pages/home/model/StaticModels.h"

#include "common/JsonFields.h"

namespace app {
namespace {

constexpr std::tuple kStaticInfoListFields{
    field("isp_type", &StaticInfoListModel::isp_type),
    field("country", &StaticInfoListModel::country),
    field("balance", &StaticInfoListModel::balance),
    field("pak_name", &StaticInfoListModel::pak_name),
    field("pak_id", &StaticInfoListModel::pak_id),
    field("static_id", &StaticInfoListModel::static_id),
};

constexpr std::tuple kStaticInfoFields{
    field("total_balance", &StaticInfoModel::total_balance),
    field("lists", &StaticInfoModel::lists),
};

// A package here has its key in id, whereas the flat list above uses pak_id, so the two tables
// can't be swapped.
constexpr std::tuple kStaticIpInfoListFields{
    field("id", &StaticIpInfoListModel::id),
    field("pak_name", &StaticIpInfoListModel::pak_name),
    field("balance", &StaticIpInfoListModel::balance),
    field("expire_day", &StaticIpInfoListModel::expire_day),
    field("is_top", &StaticIpInfoListModel::is_top),
};

// pak_list is a plain vector, unlike the optional lists members, so it can't tell an absent list
// from an empty one.
constexpr std::tuple kStaticIpInfoFields{
    field("country", &StaticIpInfoModel::country),
    field("balance", &StaticIpInfoModel::balance),
    field("pak_list", &StaticIpInfoModel::pak_list),
};

constexpr std::tuple kStaticIpAreaInfoFields{
    field("allbalance", &StaticIpAreaInfoModel::allbalance),
    field("lists", &StaticIpAreaInfoModel::lists),
};

constexpr std::tuple kStaticCountryListFields{
    field("country", &StaticCountryListModel::country),
    field("code", &StaticCountryListModel::code),
    field("name", &StaticCountryListModel::name),
};

}  // namespace

APP_JSON_READER_WRITER(StaticInfoListModel, kStaticInfoListFields)
APP_JSON_READER_WRITER(StaticInfoModel, kStaticInfoFields)
APP_JSON_READER_WRITER(StaticIpInfoListModel, kStaticIpInfoListFields)
APP_JSON_READER_WRITER(StaticIpInfoModel, kStaticIpInfoFields)
APP_JSON_READER_WRITER(StaticIpAreaInfoModel, kStaticIpAreaInfoFields)
APP_JSON_READER_WRITER(StaticCountryListModel, kStaticCountryListFields)

}  // namespace app
