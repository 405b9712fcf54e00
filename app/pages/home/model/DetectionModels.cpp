/*
 * Names the keys under which detection rows and detection targets are written; the writer macro
 * gives them toJson and no reader.
 */
#include "pages/home/model/DetectionModels.h"

#include "common/JsonFields.h"

namespace app {
namespace {

// The run's state and failure members have no entry and so stay out of the JSON.
constexpr std::tuple kLastIspLineFields{
    field("port", &LastIspLineModel::port),
    field("line", &LastIspLineModel::line),
};

constexpr std::tuple kDetectURLFields{
    field("type", &DetectURLModel::type),
    field("url", &DetectURLModel::url),
    field("canDeleted", &DetectURLModel::canDeleted),
};

}  // namespace

APP_JSON_WRITER(LastIspLineModel, kLastIspLineFields)
APP_JSON_WRITER(DetectURLModel, kDetectURLFields)

}  // namespace app
