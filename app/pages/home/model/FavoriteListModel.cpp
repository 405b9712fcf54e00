/*
 * Maps a favourite's JSON keys to its members through one table that both the reader and the
 * writer use.
 */
#include "pages/home/model/FavoriteListModel.h"

#include "common/JsonFields.h"

namespace app {
namespace {

// Just ping and cate may be absent or null. A favourite without remark does not read at all
// ("remark: missing"), even when the remark would be blank.
constexpr std::tuple kFavoriteListFields{
    field("sn", &FavoriteListModel::sn),
    field("server", &FavoriteListModel::server),
    field("ip", &FavoriteListModel::ip),
    field("ping", &FavoriteListModel::ping),
    field("country", &FavoriteListModel::country),
    field("state", &FavoriteListModel::state),
    field("city", &FavoriteListModel::city),
    field("area", &FavoriteListModel::area),
    field("isp", &FavoriteListModel::isp),
    field("postal", &FavoriteListModel::postal),
    field("online", &FavoriteListModel::online),
    field("forward", &FavoriteListModel::forward),
    field("cate", &FavoriteListModel::cate),
    field("remark", &FavoriteListModel::remark),
};

}  // namespace

APP_JSON_READER_WRITER(FavoriteListModel, kFavoriteListFields)

}  // namespace app
