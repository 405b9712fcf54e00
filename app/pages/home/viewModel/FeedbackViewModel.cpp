/*
 * Checks the feedback form, sends it through the RequestRepository and reports by toast.
 * feedback() stops at the first failed check; otherwise it raises isSending, which the finished
 * callback lowers again. Neither callback clears the fields, which is left to resetForm.
 */
#include "pages/home/viewModel/FeedbackViewModel.h"

#include <QString>

#include <array>

#include "common/RegistryTexts.h"
#include "http/RequestRepository.h"
#include "utils/ClipboardUtil.h"

namespace app {
namespace {

constexpr std::array<const char*, FeedbackViewModel::kQuestionTypeCount> kQuestionTypes{
    "Technical failure", "Consultation for use", "Optimization recommendations", "Others"};

}  // namespace

const char* FeedbackViewModel::questionTypeText(std::int64_t type) {
  // Types start at 1 and the array at 0: type 4 reads index 3, "Others", while 0 and 5 give "".
  if (type < 1 || type > kQuestionTypeCount) return "";
  return kQuestionTypes[static_cast<std::size_t>(type - 1)];
}

FeedbackViewModel::FeedbackViewModel(ObjectRegistry& registry) : registry_(registry) {}

FeedbackViewModel::~FeedbackViewModel() = default;

void FeedbackViewModel::resetForm() {
  questionType.set(0);
  descriptionController.set({});
  contactController.set({});
}

void FeedbackViewModel::feedback(std::function<void()> closeDialog) {
  if (isSending()) return;
  if (questionType() == 0) return toast(registry_, ToastKind::info, "Please select the question type");
  // Blanks are content: only a field without any character is refused.
  if (descriptionController().empty()) {
    return toast(registry_, ToastKind::info, "\"Detailed description\" Can not be empty!");
  }
  const auto repository = registry_.find<RequestRepository>();
  // Leaves before isSending is raised; otherwise no callback would lower it and later submits
  // would be ignored.
  if (!repository) return;
  isSending.set(true);
  // A weak copy, because a shared one held by the callbacks would keep the token alive and hide
  // the destruction of this object.
  std::weak_ptr<int> alive = alive_;
  auto sent = [this, alive, closeDialog = std::move(closeDialog)] {
    if (alive.expired()) return;
    toast(registry_, ToastKind::info, "Feedback success");
    if (closeDialog) closeDialog();
  };
  auto finished = [this, alive] {
    if (!alive.expired()) isSending.set(false);
  };
  repository->feedbackRequest(questionTypeText(questionType()), descriptionController(), contactController(),
                              std::move(sent), std::move(finished));
}

void FeedbackViewModel::copyEmail(const std::string& text) {
  ClipboardUtil::setData(QString::fromStdString(text));
  toast(registry_, ToastKind::success, "Copy success!");
}

}  // namespace app
