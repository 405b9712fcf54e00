#pragma once
// The message centre's contents: the service's news ("notice") and the account's own messages
// ("msg"), newest first, written in every language the service offers. Bodies are HTML with
// links, a picture this server draws, an SVG it serves and an SVG inline in a data address;
// one body is plain text and one is empty, as real messages come.
#include <cstdint>
#include <string>
#include <vector>

namespace sandbox {

struct NoticeText {
  std::string title;
  std::string brief;
  std::string content;
};

struct CatalogNotice {
  std::int64_t id = 0;
  std::string createTime;
  std::int64_t showType = 0;
  bool readAtStart = false;
  NoticeText text;
};

struct NoticeCatalog {
  // In the language of code (English for a code the service does not offer); pictures are
  // addressed at base, the address the client used to reach this server.
  static std::vector<CatalogNotice> news(const std::string& code, const std::string& base);
  static std::vector<CatalogNotice> messages(const std::string& code, const std::string& base);
};

}  // namespace sandbox
