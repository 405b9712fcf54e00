#pragma once
// The feedback dialog's form. The launcher empties it before each opening; the selected tab
// stays as it was.
#include <cstdint>
#include <string>

#include "common/Observable.h"

namespace app {

class FeedbackViewModel {
 public:
  void resetForm() {
    questionType.set(0);
    descriptionController.set({});
    contactController.set({});
  }

  // 0: no question type chosen.
  Observable<std::int64_t> questionType{0};
  Observable<std::string> descriptionController;
  Observable<std::string> contactController;
};

}  // namespace app
