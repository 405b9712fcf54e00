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

bool startsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

}  // namespace

const char* FeedbackViewModel::questionTypeText(std::int64_t type) {
  if (type < 1 || type > kQuestionTypeCount) return "";
  return kQuestionTypes[static_cast<std::size_t>(type - 1)];
}

std::size_t FeedbackViewModel::characterCount(const std::string& text) {
  std::size_t count = 0;
  for (char byte : text) count += startsCharacter(byte) ? 1 : 0;
  return count;
}

std::string FeedbackViewModel::clipped(const std::string& text, std::size_t max) {
  std::size_t seen = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (startsCharacter(text[at]) && seen++ == max) return text.substr(0, at);
  }
  return text;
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
  if (!repository) return;
  isSending.set(true);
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
