#pragma once
// Compact JSON text for stored records. Boost.JSON prints the double 5.0 as "5E0"; stored
// records write reals with a fraction ("5.0", "12.5", "1.0e+20") so the text reads as a real
// in any JSON reader.
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <string>

namespace app {

std::string toJsonText(const boost::json::value& value);
std::string toJsonText(const boost::json::object& object);
std::string toJsonText(const boost::json::array& array);

}  // namespace app
