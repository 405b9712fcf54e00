#include "ApiCall.h"

#include "FormParser.h"

namespace engine::api {

std::string_view ApiCall::path() const {
  const std::string_view target = request.target();
  return target.substr(0, target.find('?'));
}

FormValues ApiCall::postForm() const {
  const auto contentType = request[boost::beast::http::field::content_type];
  return parseFormBody(std::string_view(contentType.data(), contentType.size()), request.body()).values;
}

}  // namespace engine::api
