/*
 * Turns ordered key and value pairs into a request body, either percent-encoded form text or a
 * JSON object, and keeps an absent value distinct from an empty one.
 */
#include "http/FormEncoding.h"

#include <boost/json/object.hpp>

#include <QUrl>

#include "common/JsonText.h"

namespace app {
namespace {

QByteArray encodeComponent(const std::string& text) {
  // Blanks become "%20" first and then "+", which no other character can produce.
  return QUrl::toPercentEncoding(QString::fromStdString(text)).replace("%20", "+");
}

}  // namespace

QByteArray encodeForm(const FormData& form) {
  QByteArray body;
  for (const auto& [key, value] : form) {
    if (!body.isEmpty()) body += '&';
    body += encodeComponent(key);
    if (value) body += '=' + encodeComponent(*value);
  }
  return body;
}

QByteArray encodeJsonForm(const FormData& form) {
  boost::json::object object;
  for (const auto& [key, value] : form) {
    // A repeated key overwrites its earlier value here, whereas encodeForm sends both pairs.
    if (value) object[key] = *value;
    else object[key] = nullptr;
  }
  return QByteArray::fromStdString(toJsonText(object));
}

}  // namespace app
