// The feedback form and the message centre's state through the home controller that owns
// them, against the sandbox service.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

#include "http/HttpCall.h"
#include "pages/home/controller/HomeControllerFixture.h"
#include "pages/home/viewModel/HomeMessageCenterViewModel.h"
#include "utils/TestApplication.h"

namespace app {
namespace {

using testing::borrowed;
using testing::waitFor;

// Used up by one request: the request after it gets the sandbox's ordinary answer, which lets a
// test follow a failure with a success. The delay holds the reply back so that a test can act
// while the request is still open.
sandbox::ScriptedReply failure(int code, std::string msg, std::chrono::milliseconds delay = {}) {
  sandbox::ScriptedReply reply;
  reply.code = code;
  reply.msg = std::move(msg);
  reply.delay = delay;
  reply.times = 1;
  return reply;
}

class AccountViewModelTest : public testing::HomeControllerFixture {
 public:
  // The clipboard needs a GUI application, made before the fixture would make a plain one.
  static void SetUpTestSuite() { testApplication<QGuiApplication>(); }

 protected:
  // Requests report to the fixture's own ui_, so their toasts and loading overlays can be read
  // from ui_.events. Toasts raised by the form itself are read from toaster_ instead.
  AccountViewModelTest() { registry_.put<RequestUi>(borrowed<RequestUi>(ui_)); }
  // A reply must not reach the controller after the test has gone with it.
  ~AccountViewModelTest() override {
    // Calls in progress are direct children of the application object, so none left there means no
    // reply is outstanding.
    waitFor([] { return QCoreApplication::instance()->findChildren<HttpCall*>(Qt::FindDirectChildrenOnly).isEmpty(); });
  }

  // Counts from the start of the test, so a test that triggers a further request compares with a
  // count taken beforehand.
  std::size_t sent(const std::string& path) const { return sandbox_.recordsOf(path).size(); }
  std::string lastToast() const { return toaster_.events.empty() ? "" : toaster_.events.back(); }
};

// ---- feedback ----

class FeedbackViewModelTest : public AccountViewModelTest {
 protected:
  FeedbackViewModel& form() { return controller().feedbackViewModel; }
  void fill(std::int64_t type, const std::string& description, const std::string& contact = {}) {
    form().questionType.set(type);
    form().descriptionController.set(description);
    form().contactController.set(contact);
  }
  // Submit; true when the dialog was told to close.
  bool submit() {
    // The callback writes to this local, so the wait must outlast the sending. For a refused form
    // nothing is being sent, the wait has nothing to wait for, and closed stays false.
    bool closed = false;
    form().feedback([&] { closed = true; });
    waitFor([&] { return !form().isSending(); });
    return closed;
  }
};

TEST_F(FeedbackViewModelTest, TheTypeIsCheckedBeforeTheDescriptionAndNothingIsSentOnARefusal) {
  // The first row has both faults and expects the toast about the type, which fixes the order of
  // the two checks. The third has a valid type, so the description check is reached.
  const struct {
    std::int64_t type;
    std::string description, toast;
  } cases[] = {
      {0, "", "info:Please select the question type"},
      {0, "Port 30001 drops", "info:Please select the question type"},
      {2, "", "info:\"Detailed description\" Can not be empty!"},
  };
  for (const auto& c : cases) {
    fill(c.type, c.description);
    EXPECT_FALSE(submit());
    EXPECT_EQ(lastToast(), c.toast) << c.type << "/" << c.description;
    EXPECT_EQ(form().descriptionController(), c.description) << "the form keeps what was typed";
  }
  // Counted once after the loop, so a request from any of the three rows would show here.
  EXPECT_EQ(sent("/log/feedback"), 0u);
}

TEST_F(FeedbackViewModelTest, TheFormIsSentAsTypedWithTheEnglishTypeAndClosesTheDialogOnSuccess) {
  storeSignIn();
  // The rows also pin down what is not altered: a single space counts as a description,
  // surrounding spaces and the line break are sent untrimmed, and text outside ASCII arrives
  // unchanged.
  const struct {
    std::int64_t type;
    std::string cate, description, contact;
  } cases[] = {
      {1, "Technical failure", "Port 30001 drops after an hour", "me@example.test"},
      {2, "Consultation for use", " ", ""},
      {3, "Optimization recommendations", "  spaces kept  \n", "@telegram_me"},
      {4, "Others", "端口 30001 一小时后断开", ""},
  };
  for (const auto& c : cases) {
    fill(c.type, c.description, c.contact);
    EXPECT_TRUE(submit()) << c.cate;
    EXPECT_EQ(lastToast(), "info:Feedback success");
    const auto record = sandbox_.recordsOf("/log/feedback").back();
    // Compares the full set of keys, so an extra field fails the test, and "email" has to be
    // present even when the contact is empty.
    EXPECT_EQ(testing::formKeys(record), (std::vector<std::string>{"cate", "content", "email"}));
    EXPECT_EQ(record.formValue("cate"), c.cate);
    EXPECT_EQ(record.formValue("content"), c.description);
    EXPECT_EQ(record.formValue("email"), c.contact);
  }
  EXPECT_EQ(sent("/log/feedback"), 4u);
}

TEST_F(FeedbackViewModelTest, AFailureKeepsTheDialogAndTheFormAndAllowsAnotherTry) {
  // The scripted failure is spent on the first submit; the second sends the same untouched form
  // and succeeds, giving two requests in all.
  sandbox_.api().script("/log/feedback", failure(1, "Feedback is closed for maintenance"));
  fill(1, "Port 30001 drops", "me@example.test");
  EXPECT_FALSE(submit());
  EXPECT_EQ(ui_.events.back(), "toast:Feedback is closed for maintenance");
  EXPECT_EQ(form().questionType(), 1);
  EXPECT_EQ(form().descriptionController(), "Port 30001 drops");
  EXPECT_EQ(form().contactController(), "me@example.test");
  EXPECT_TRUE(submit()) << "the next Submit sends again";
  EXPECT_EQ(sent("/log/feedback"), 2u);
}

TEST_F(FeedbackViewModelTest, ASecondSubmitWhileTheFirstIsOnItsWaySendsNothing) {
  // The 400 ms delay keeps the first request open while the second call is made. An immediate
  // reply could end the sending before the guard is tested.
  sandbox_.api().script("/log/feedback", failure(1, "slow", std::chrono::milliseconds(400)));
  fill(1, "Port 30001 drops");
  int closes = 0;
  form().feedback([&] { ++closes; });
  form().feedback([&] { ++closes; });
  EXPECT_TRUE(form().isSending());
  ASSERT_TRUE(waitFor([&] { return !form().isSending(); }));
  EXPECT_EQ(sent("/log/feedback"), 1u);
  // Neither callback runs: the first request fails and the second call is dropped.
  EXPECT_EQ(closes, 0);
}

TEST_F(FeedbackViewModelTest, OpeningAgainEmptiesTheFormButKeepsTheTab) {
  fill(3, "typed", "contact");
  form().feedbackTabIndex.set(FeedbackViewModel::kConnectTab);
  form().resetForm();
  EXPECT_EQ(form().questionType(), 0);
  EXPECT_EQ(form().descriptionController(), "");
  EXPECT_EQ(form().contactController(), "");
  EXPECT_EQ(form().feedbackTabIndex(), FeedbackViewModel::kConnectTab);
}

TEST_F(FeedbackViewModelTest, CopyingTheSupportAddressPutsItOnTheClipboardAndSaysSo) {
  form().copyEmail("help@quenby.test");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "help@quenby.test");
  EXPECT_EQ(lastToast(), "success:Copy success!");
}

// ---- the message centre ----

class MessageCenterTest : public AccountViewModelTest {
 protected:
  // The order matters: the sign-in has to be stored before the lists are requested, and the tests
  // expect the lists to be there when they first use the centre.
  MessageCenterTest() {
    storeSignIn();
    load();
    centre_ = std::make_unique<HomeMessageCenterViewModel>(controller());
  }
  // ASSERT_TRUE returns from the function it stands in, so this must stay void. On a failure it
  // leaves load() but not the constructor that called it.
  void load() {
    const auto lists = sent("/v2/msg/notice_list");
    controller().getMsgNoticeListRequest(false);
    ASSERT_TRUE(waitFor([&] { return sent("/v2/msg/notice_list") == lists + 1 && controller().noticeListModel().notice; }));
    // The request is recorded before its reply is handled, and on a reload the old notice is still
    // set, so the condition above can hold too early. A condition that is never true simply runs
    // the full 50 ms, giving the reply time to arrive.
    waitFor([] { return false; }, 50);
  }
  // One path serves both reading and deleting, so each id carries its type, as in "read:301" or
  // "delete:502", in the order the service received them.
  std::vector<std::string> readIds() const {
    std::vector<std::string> ids;
    for (const auto& record : sandbox_.recordsOf("/v2/msg/read_notice")) {
      ids.push_back(record.formValue("type") + ":" + record.formValue("id"));
    }
    return ids;
  }
  // Looks at the controller's model rather than the centre's view of it, so it shows whether a
  // change reached the shared state.
  std::vector<std::int64_t> unreadOf(int tab) const {
    std::vector<std::int64_t> ids;
    for (const auto& n : HomeMessageCenterViewModel::listOf(controller_->noticeListModel(), tab)) {
      if (n.is_read == 0) ids.push_back(n.id);
    }
    return ids;
  }
  std::unique_ptr<HomeMessageCenterViewModel> centre_;
};

TEST_F(MessageCenterTest, OpeningAnUnreadMessageSendsOneReadAndClearsItsDotAReadOneSendsNothing) {
  EXPECT_TRUE(readIds().empty()) << "loading the lists marks nothing read";
  ASSERT_EQ(unreadOf(HomeMessageCenterViewModel::kNewsTab), (std::vector<std::int64_t>{301, 303}));
  int republished = 0;
  // Counts how often the shared lists are published; opening a message that is already read must
  // not add to it.
  controller().noticeListModel.watch([&](const auto&) { ++republished; });

  centre_->openMessage(0);
  EXPECT_TRUE(centre_->isShowDetail());
  EXPECT_EQ(centre_->selectedMessage()->id, 301);
  // Checked before any waiting, so the dot cannot depend on the service's reply.
  EXPECT_EQ(unreadOf(HomeMessageCenterViewModel::kNewsTab), (std::vector<std::int64_t>{303})) << "the dot goes at once";
  EXPECT_EQ(republished, 1);
  ASSERT_TRUE(waitFor([&] { return readIds().size() == 1; }));

  centre_->backToList();
  centre_->openMessage(1);  // 302, read already
  centre_->openMessage(0);  // 301, read now
  // That nothing was sent can only be shown by giving a stray request time to arrive.
  waitFor([] { return false; }, 300);
  EXPECT_EQ(readIds(), (std::vector<std::string>{"read:301"}));
  EXPECT_EQ(republished, 1);

  // Replaces the local lists with the service's, so 301 stays read only if the service recorded
  // it.
  load();
  EXPECT_EQ(unreadOf(HomeMessageCenterViewModel::kNewsTab), (std::vector<std::int64_t>{303})) << "the service kept it";
}

TEST_F(MessageCenterTest, ReadAllSendsOneReadPerUnreadMessageOfTheShownTabOnly) {
  centre_->selectTab(HomeMessageCenterViewModel::kMessagesTab);
  centre_->readAll();
  EXPECT_TRUE(unreadOf(HomeMessageCenterViewModel::kMessagesTab).empty());
  EXPECT_EQ(unreadOf(HomeMessageCenterViewModel::kNewsTab).size(), 2u) << "the other tab is left alone";
  ASSERT_TRUE(waitFor([&] { return readIds().size() == 1; }));
  EXPECT_EQ(readIds(), (std::vector<std::string>{"read:501"}));

  centre_->selectTab(HomeMessageCenterViewModel::kNewsTab);
  centre_->readAll();
  ASSERT_TRUE(waitFor([&] { return readIds().size() == 3; }));
  // Nothing is unread by now, so the count has to stay at three: 501 from the first tab, 301 and
  // 303 from the second.
  centre_->readAll();
  waitFor([] { return false; }, 300);
  auto ids = readIds();
  // 501 was confirmed before the others were sent, so it is left in first place and just the two
  // after it are sorted.
  std::sort(ids.begin() + 1, ids.end());  // the two requests go out together
  EXPECT_EQ(ids, (std::vector<std::string>{"read:501", "read:301", "read:303"}));
}

TEST_F(MessageCenterTest, DeletingShowsTheBusyOverlayTwiceAndReloadsWhateverTheOutcome) {
  centre_->selectTab(HomeMessageCenterViewModel::kMessagesTab);
  ui_.events.clear();
  const auto lists = sent("/v2/msg/notice_list");
  centre_->deleteMessage(502);
  // One loading and dismiss pair belongs to the delete and one to the reload after it, hence four
  // events.
  ASSERT_TRUE(waitFor([&] { return sent("/v2/msg/notice_list") == lists + 1 && ui_.events.size() == 4; }));
  EXPECT_EQ(ui_.events, (std::vector<std::string>{"loading", "dismiss", "loading", "dismiss"}));
  EXPECT_EQ(readIds(), (std::vector<std::string>{"delete:502"}));
  // The overlay may be gone before the new list is in place. Of 501, 502 and 503 two remain, which
  // moves 503 to position 1.
  waitFor([&] { return centre_->shownList().size() == 2; });
  ASSERT_EQ(centre_->shownList().size(), 2u);
  EXPECT_EQ(centre_->shownList()[1].id, 503);

  // Refuses the next delete once. The reload must still go out, and it brings back the same two
  // messages.
  sandbox_.api().script("/v2/msg/read_notice", failure(1, "Deleting is not possible now"));
  centre_->deleteMessage(501);
  ASSERT_TRUE(waitFor([&] { return sent("/v2/msg/notice_list") == lists + 2; }));
  waitFor([] { return false; }, 100);
  EXPECT_EQ(centre_->shownList().size(), 2u) << "the service kept the message";
}

TEST_F(MessageCenterTest, TabsReturnToTheListAndAPositionOutsideTheListShowsNothing) {
  // Position 2 is 303 in the news and 503 in the messages, so keeping the position across the
  // switch selects a different message.
  centre_->openMessage(2);
  EXPECT_EQ(centre_->selectedMessage()->id, 303);
  centre_->selectTab(HomeMessageCenterViewModel::kMessagesTab);
  EXPECT_FALSE(centre_->isShowDetail());
  EXPECT_EQ(centre_->selectedPosition(), 2u) << "the position stays";
  EXPECT_EQ(centre_->selectedMessage()->id, 503);
  // Position 2 is still selected while the lists vanish, so the lookup has to cope with a position
  // past the end.
  controller().noticeListModel.set(NoticeListModel{});
  EXPECT_FALSE(centre_->selectedMessage()) << "an absent list is empty";
  EXPECT_TRUE(centre_->shownList().empty());
}

TEST_F(MessageCenterTest, SignedOutNothingIsSent) {
  // Signing out after the lists were loaded leaves unread messages in place, so the missing
  // sign-in is what stops the requests, not an empty list.
  config().saveIsLogin(false);
  // Counts requests on all paths, so a reload of the lists would be noticed as well as a read or a
  // delete.
  const auto before = sandbox_.api().records().size();
  centre_->openMessage(0);
  centre_->readAll();
  centre_->deleteMessage(301);
  waitFor([] { return false; }, 300);
  EXPECT_EQ(sandbox_.api().records().size(), before);
  EXPECT_FALSE(signIn_.events.empty());
  EXPECT_EQ(signIn_.events.back(), "signed-out");
}

}  // namespace
}  // namespace app
