#pragma once
// The feedback dialog's state and its form: the question type, the description (sent as
// typed, however long) and the contact. The launcher empties the form before each
// opening; the selected tab stays as it was. A failed sending keeps everything as typed.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/Observable.h"

namespace app {

class ObjectRegistry;

class FeedbackViewModel {
 public:
  static constexpr int kQuestionTab = 1;
  static constexpr int kConnectTab = 2;
  static constexpr int kQuestionTypeCount = 4;

  // The key shown for question type 1 to 4, which is also the "cate" sent; "" otherwise.
  static const char* questionTypeText(std::int64_t type);

  explicit FeedbackViewModel(ObjectRegistry& registry);
  ~FeedbackViewModel();

  void resetForm();
  // Checks and sends the form; closeDialog runs once the success toast shows. While one form
  // is on its way a second Submit sends nothing.
  void feedback(std::function<void()> closeDialog);
  void copyEmail(const std::string& text);

  Observable<bool> isHelpCenterHover{false};
  Observable<bool> isTelegramHover{false};
  Observable<int> feedbackTabIndex{kQuestionTab};
  // 0: no question type chosen.
  Observable<std::int64_t> questionType{0};
  Observable<std::string> descriptionController;
  Observable<std::string> contactController;
  Observable<bool> isSending{false};

 private:
  ObjectRegistry& registry_;
  // Replies check it before they touch this object.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace app
