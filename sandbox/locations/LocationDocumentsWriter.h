#pragma once
// The location world written in the formats the client reads: the area, ISP and zip lists as
// JSON, and the C++ source that carries them and the sold cities into the stand-in.
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <string>

#include "LocationWorld.h"

namespace sandbox {

boost::json::array areaDocument(const LocationWorld& world);
// Only the sold countries have ISPs and zips.
boost::json::object ispDocument(const LocationWorld& world);
boost::json::object postalDocument(const LocationWorld& world);

struct DocumentTexts {
  std::string area, isp, postal;
};
// Throws std::runtime_error when a text would end the raw string that holds it.
std::string locationDocumentsSource(const LocationWorld& world, const DocumentTexts& texts);

}  // namespace sandbox
