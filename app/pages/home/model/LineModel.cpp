/*
 * Maps a proxy line's JSON keys to its members through one table shared by the reader and the
 * writer.
 */
#include "pages/home/model/LineModel.h"

#include "common/JsonFields.h"

namespace app {
namespace {

// A null ping reads as empty, while a null state fails the line with "state: null". The key
// "operator" is a C++ keyword, hence the differently named member.
constexpr std::tuple kLineFields{
    field("ip", &LineModel::ip),
    field("code", &LineModel::code),
    field("ping", &LineModel::ping),
    field("country", &LineModel::country),
    field("city", &LineModel::city),
    field("isp", &LineModel::isp),
    field("sn", &LineModel::sn),
    field("server", &LineModel::server),
    field("postal", &LineModel::postal),
    field("state", &LineModel::state),
    field("forward", &LineModel::forward),
    field("isp_type", &LineModel::isp_type),
    field("operator", &LineModel::operator_),
    field("pool_tag", &LineModel::pool_tag),
    field("domain", &LineModel::domain),
    field("domain2", &LineModel::domain2),
    field("expireTime", &LineModel::expireTime),
};

}  // namespace

APP_JSON_READER_WRITER(LineModel, kLineFields)

}  // namespace app
