#pragma once
// The remark saves of the favourites, by IP: what the user typed and has not saved yet, the
// newest save sent and not answered yet, and the number of the newest save whose reply the list
// took. They last the run: the favourites page goes with every change of panel, mode or
// language, and a save it sent may fail after it went, which leaves the typed text to the
// page that shows the row next. The drafts are those of one account.
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace app {

struct FavoriteRemarkSaves {
  // Shared by the replies of the saves not answered yet: the last reply to go runs
  // whenAnswered.
  struct Unanswered {
    std::function<void()> whenAnswered;
    ~Unanswered() {
      if (whenAnswered) whenAnswered();
    }
  };
  struct Sent {
    std::uint64_t number;
    QString text;
  };
  std::string account;
  std::map<std::string, QString> drafts;
  std::map<std::string, Sent> awaited;
  std::map<std::string, std::uint64_t> applied;
  std::uint64_t next = 0;
  std::weak_ptr<Unanswered> unanswered;
};

}  // namespace app
