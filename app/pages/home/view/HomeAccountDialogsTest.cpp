// The language dialog, the feedback dialog and the message centre, driven as the user drives
// them in the running window against the sandbox.
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "TranslationMgr.h"
#include "pages/home/view/HomeFeedbackView.h"
#include "pages/home/view/HomeLanguageSelectView.h"
#include "pages/home/view/HomeMessageCenterView.h"
#include "pages/home/view/HomePersonalCenterView.h"
#include "pages/home/view/HomeSupportBox.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/HomeWindowFixture.h"
#include "pages/home/view/ImportantNoticeView.h"

namespace app {
namespace {

using testing::waitFor;

// Scripts a refusal for one request only: code 1 with the message given. With times at 1 the next
// request to the same path gets the sandbox's usual answer, so a test can fail once and then
// succeed.
sandbox::ScriptedReply failure(std::string msg) {
  sandbox::ScriptedReply reply;
  reply.code = 1;
  reply.msg = std::move(msg);
  reply.times = 1;
  return reply;
}

class AccountDialogsTest : public testing::HomeWindowFixture {
 protected:
  // The language and the sign-in are stored before start(), so the application comes up with both.
  // The important notice is put away, and the language list is awaited because the tests build on
  // its rows.
  void startSignedIn(const std::string& locale = "en") {
    storeLanguage(locale);
    storeSignIn();
    start();
    home().showImportantNotice.set(false);
    ASSERT_TRUE(waitFor([&] { return !home().settingViewModel.languageList().empty(); }));
  }
  // Turns each request to the read_notice path into "type:id", in the order sent. Deleting goes
  // through the same path, so the list can hold "read:301" as well as "delete:502".
  std::vector<std::string> readRequests() const {
    std::vector<std::string> ids;
    for (const auto& record : sandbox_.recordsOf("/v2/msg/read_notice")) {
      ids.push_back(record.formValue("type") + ":" + record.formValue("id"));
    }
    return ids;
  }
  // The condition is never true, so this waits the whole time. Tests call it before checking that
  // something did not happen, to give a late request or link the time to show up.
  void settle(int milliseconds = 200) { waitFor([] { return false; }, milliseconds); }
  // The language the running application stored.
  std::string storedLanguage() {
    // Empty when no language has been stored, which is how a test tells "never chosen" from a
    // choice.
    const auto model = shell_.registry().find<Config>()->getLanguageModel();
    return model ? model->code : "";
  }
};

// ---- the language dialog ----

HomeLanguageSelectCell* cellOf(HomeLanguageSelectView& view, const std::string& code) {
  // Null when no row has the code, so tests name only codes that the language list holds.
  for (auto* cell : view.cells()) {
    if (cell->language().code == code) return cell;
  }
  return nullptr;
}

TEST_F(AccountDialogsTest, APickedLanguageSwitchesTheOpenWindowAtOnceAndTheDialogStaysOpen) {
  startSignedIn("en");
  alerts().showLanguageSelectViewAlert();
  auto* view = top<HomeLanguageSelectView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->size(), HomeLanguageSelectView::kSize);
  EXPECT_EQ(view->list()->height(), HomeLanguageSelectView::kListHeight);
  const auto languages = home().settingViewModel.languageList();
  ASSERT_EQ(view->cells().size(), languages.size());
  // The scroll bar check below needs more rows than the four that fit.
  ASSERT_GT(languages.size(), 4u);
  for (auto* cell : view->cells()) EXPECT_EQ(cell->height(), HomeLanguageSelectCell::kHeight);
  EXPECT_GT(view->list()->verticalScrollBar()->maximum(), 0) << "more than four rows scroll";
  EXPECT_EQ(cellOf(*view, "en")->markImage(), "images/language_sel.png") << "the saved language is marked";
  EXPECT_EQ(cellOf(*view, "ru")->markImage(), "images/language_nor.png");
  QEvent enter(QEvent::Enter);
  // The enter event is sent to the row directly, so the hover mark does not depend on where the
  // real pointer is.
  QApplication::sendEvent(cellOf(*view, "ru"), &enter);
  EXPECT_EQ(cellOf(*view, "ru")->markImage(), "images/language_hov.png");
  QApplication::sendEvent(cellOf(*view, "en"), &enter);
  EXPECT_EQ(cellOf(*view, "en")->markImage(), "images/language_sel.png") << "selected wins over hovered";

  // Kept before the switch, to compare with the same tab's text afterwards.
  const QString englishTab = topBar().tab(1)->textLabel()->text();
  // The row may lie outside the visible part of the list, where a click would not reach it.
  view->list()->ensureWidgetVisible(cellOf(*view, "zh-tw"));
  click(cellOf(*view, "zh-tw"));
  EXPECT_EQ(top<HomeLanguageSelectView>(), view) << "the dialog stays open";
  // tr already answers in the new language here, so this compares the title with the new text; the
  // next check rules out that both are still English.
  EXPECT_EQ(view->title()->text().toStdString(), tr("Language"));
  EXPECT_NE(view->title()->text(), QStringLiteral("Language")) << "the title is in the new language";
  EXPECT_NE(topBar().tab(1)->textLabel()->text(), englishTab) << "the window behind it follows";
  EXPECT_EQ(storedLanguage(), "zh-tw");
  // Checks every row, so the old mark must be gone as well as the new one set.
  for (auto* cell : view->cells()) {
    EXPECT_EQ(cell->language().isSelected, cell->language().code == "zh-tw") << cell->language().code;
  }

  // The same row again repeats the switch and keeps the marks.
  click(cellOf(*view, "zh-tw"));
  EXPECT_EQ(storedLanguage(), "zh-tw");
  EXPECT_TRUE(cellOf(*view, "zh-tw")->language().isSelected);
  click(view->closeButton());
  EXPECT_EQ(dialogs().count(), 0);

  alerts().showLanguageSelectViewAlert();
  EXPECT_TRUE(cellOf(*top<HomeLanguageSelectView>(), "zh-tw")->language().isSelected) << "the last pick is shown";
  clickOutside();
  EXPECT_EQ(dialogs().count(), 0);
}

TEST_F(AccountDialogsTest, WithNoLanguageChosenTheDialogMarksTheLanguageTheWindowSpeaks) {
  // The same start as startSignedIn but with no language stored, so the dialog has no choice to
  // mark.
  storeSignIn();
  start();
  home().showImportantNotice.set(false);
  ASSERT_TRUE(waitFor([&] { return !home().settingViewModel.languageList().empty(); }));
  ASSERT_EQ(storedLanguage(), "");
  // Reads the dialog on top at each call, so it serves the second opening too. It goes by the
  // picture a row shows and collects every marked row, so two marks would fail the comparison.
  const auto marked = [&] {
    std::vector<std::string> codes;
    for (auto* cell : top<HomeLanguageSelectView>()->cells()) {
      if (cell->markImage() == QLatin1String("images/language_sel.png")) codes.push_back(cell->language().code);
    }
    return codes;
  };
  alerts().showLanguageSelectViewAlert();
  EXPECT_EQ(marked(), std::vector<std::string>{"en"});
  ASSERT_TRUE(waitFor([&] { return !overlay().loadingShown(); }));
  // Put away again just before the picture, so that the notice is not in it.
  home().showImportantNotice.set(false);
  shot("language-dialog-unchosen");
  click(top<HomeLanguageSelectView>()->closeButton());

  // The system's language changes while the application runs, and the window follows it.
  shell_.registry().find<TranslationMgr>()->useSystemLocale("fr_FR.UTF-8");
  alerts().showLanguageSelectViewAlert();
  EXPECT_EQ(marked(), std::vector<std::string>{"fr"});
  EXPECT_EQ(storedLanguage(), "") << "marking chooses nothing";
}

// ---- the feedback dialog ----

TEST_F(AccountDialogsTest, FeedbackChecksTheTypeThenTheDescriptionSendsAsTypedAndClosesOnSuccess) {
  startSignedIn();
  // Text left in the view model beforehand makes the empty field below prove that opening clears
  // it.
  home().feedbackViewModel.descriptionController.set("left from before");
  alerts().showFeedbackViewAlert();
  auto* view = top<HomeFeedbackView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->size(), HomeFeedbackView::kSize);
  EXPECT_EQ(view->shownTab(), view->questionPanel());
  EXPECT_TRUE(view->description()->toPlainText().isEmpty()) << "each opening empties the form";

  // Pressed with both the type and the description missing, so the toast shows which of them is
  // checked first.
  click(view->submitButton());
  EXPECT_TRUE(toastShown("Please select the question type"));
  click(view->typeChoice(3));
  EXPECT_EQ(home().feedbackViewModel.questionType(), 3);
  click(view->submitButton());
  EXPECT_TRUE(toastShown("\"Detailed description\" Can not be empty!"));
  // Neither refused press may reach the service; the count is taken after both.
  EXPECT_EQ(sent("/log/feedback"), 0u);

  // A failure keeps the dialog and everything typed.
  sandbox_.api().script("/log/feedback", failure("Feedback is closed for maintenance"));
  view->description()->setFocus();
  // A single space is enough to pass the check for an empty description, so the text is not
  // trimmed first.
  QTest::keyClicks(view->description(), " ");
  click(view->submitButton());
  // The request is counted when the sandbox has it, which can be before the dialog has dealt with
  // the answer. The button being enabled again shows that the refusal has been handled, and only
  // then can the form be checked.
  ASSERT_TRUE(waitFor([&] { return sent("/log/feedback") == 1 && view->submitButton()->isEnabled(); }));
  EXPECT_EQ(top<HomeFeedbackView>(), view);
  EXPECT_EQ(view->description()->toPlainText(), " ");
  EXPECT_EQ(home().feedbackViewModel.questionType(), 3);

  click(view->submitButton());
  EXPECT_TRUE(toastShown("Feedback success"));
  ASSERT_TRUE(waitFor([&] { return dialogs().count() == 0; })) << "success closes the dialog";
  // The path has two records by now, the refused one and this one, so the last is taken. The
  // chosen type 3 goes out as its name, not as its number.
  const auto record = sandbox_.recordsOf("/log/feedback").back();
  EXPECT_EQ(record.formValue("cate"), "Optimization recommendations");
  EXPECT_EQ(record.formValue("content"), " ") << "a blank description is sent as typed";
  EXPECT_EQ(record.formValue("email"), "");
}

TEST_F(AccountDialogsTest, ALongDescriptionIsKeptAndSentWhole) {
  startSignedIn();
  alerts().showFeedbackViewAlert();
  auto* view = top<HomeFeedbackView>();
  ASSERT_NE(view, nullptr);
  click(view->typeChoice(1));
  view->description()->setFocus();
  view->description()->insertPlainText(QStringLiteral("端口"));  // as an input method gives it
  // A long paste, with characters outside the basic plane, and typing after it.
  const QString pasted = QString(2999, QLatin1Char('a')) + QStringLiteral("😀😀");
  // The paste takes its text from the clipboard, as the user's would, and not from a call that
  // sets the field.
  QApplication::clipboard()->setText(pasted);
  view->description()->paste();
  QTest::keyClicks(view->description(), "b");
  // In all 3004 characters, but 3006 QChars, since each of the two emoji takes a surrogate pair: 2
  // + 2999 + 4 + 1. A length limit, or a cut between the halves of a pair, would make the
  // comparisons fail.
  const QString typed = QStringLiteral("端口") + pasted + QStringLiteral("b");
  EXPECT_EQ(view->description()->toPlainText(), typed);
  EXPECT_EQ(QString::fromStdString(home().feedbackViewModel.descriptionController()), typed);

  click(view->submitButton());
  ASSERT_TRUE(waitFor([&] { return sent("/log/feedback") == 1; }));
  EXPECT_EQ(QString::fromStdString(sandbox_.recordsOf("/log/feedback").back().formValue("content")), typed);
}

TEST_F(AccountDialogsTest, ConnectUsCopiesTheSupportAddressAndOpensOnlyWebLinksAndTheTabIsKept) {
  startSignedIn();
  alerts().showFeedbackViewAlert();
  auto* view = top<HomeFeedbackView>();
  click(view->tabButton(FeedbackViewModel::kConnectTab));
  EXPECT_NE(view->shownTab(), view->questionPanel());
  // One address everywhere, the setting's, although the service's configuration names another.
  const QString address = alerts().homeContext().supportEmail;
  ASSERT_FALSE(address.isEmpty());
  // Makes sure that the service names another address; if both were the same, the checks below
  // could not tell which one is shown.
  ASSERT_EQ(home().configModel().email.value_or(""), "support@sandbox.test");
  // Never shown; it is built from the same context only to compare its address with the dialog's.
  const HomeSupportBox supportBox(alerts().homeContext(), QStringLiteral("images/help_icon.png"));
  EXPECT_EQ(supportBox.emailButton()->text().toStdString(), address.toStdString());
  EXPECT_EQ(view->emailAddress()->text().toStdString(), address.toStdString());
  click(view->copyButton());
  EXPECT_EQ(QApplication::clipboard()->text(), address);
  EXPECT_TRUE(toastShown("Copy success!"));
  click(view->telegramLink());
  click(view->helpCenterLink());
  // Waits for both links and then compares them in the order of the clicks.
  ASSERT_TRUE(waitFor([&] { return opened_.size() == 2; }));
  EXPECT_EQ(opened_, (std::vector<QString>{"https://sandbox.test/chat", "https://sandbox.test/help"}));

  // An address from the service that is not a web address opens nothing; without an e-mail
  // in the configuration the address stays the same.
  auto config = home().configModel();
  config.telegram = "file:///etc/passwd";
  config.email.reset();
  // The changed copy is set back as a whole, and the dialog is closed and opened again to show it.
  home().configModel.set(config);
  click(view->closeButton());
  alerts().showFeedbackViewAlert();
  view = top<HomeFeedbackView>();
  EXPECT_NE(view->shownTab(), view->questionPanel()) << "the last tab is kept";
  click(view->telegramLink());
  // A link could still open after the click returns, so the count is checked only after a wait. It
  // stays at the two from before.
  settle();
  EXPECT_EQ(opened_.size(), 2u);
  EXPECT_EQ(view->emailAddress()->text(), address);
  // The clipboard still holds the address from the first copy; without clearing it the check would
  // pass even if the button did nothing.
  QApplication::clipboard()->clear();
  click(view->copyButton());
  EXPECT_EQ(QApplication::clipboard()->text(), address);
}

// ---- the message centre ----

class MessageCentreTest : public AccountDialogsTest {
 protected:
  // Opens the centre and returns it once its list has been asked for and the loading sign is gone.
  // The requests are counted before opening, as others may have been sent earlier, and one more is
  // expected.
  HomeMessageCenterView* open() {
    const auto lists = sent("/v2/msg/notice_list");
    alerts().showMessageCenterViewAlert();
    auto* view = top<HomeMessageCenterView>();
    EXPECT_NE(view, nullptr);
    EXPECT_TRUE(waitFor([&] { return sent("/v2/msg/notice_list") == lists + 1 && !overlay().loadingShown(); }));
    settle(100);
    return view;
  }
  // One flag per card in the order shown, so a single comparison covers which cards are unread and
  // how many there are.
  static std::vector<bool> dots(HomeMessageCenterView& view) {
    std::vector<bool> shown;
    for (auto* card : view.cards()) shown.push_back(card->showsUnreadDot());
    return shown;
  }
  // The document's picture at address once it has arrived.
  static bool pictureArrived(HomeMessageCenterView& view, const QString& address) {
    // The resource is an empty variant, or may hold a null image, until the picture is there, so
    // both are ruled out.
    const QVariant picture = view.detailBody()->document()->resource(QTextDocument::ImageResource, QUrl(address));
    return picture.canConvert<QImage>() && !picture.value<QImage>().isNull();
  }
  static QStringList pictureAddresses(const std::string& html) {
    QStringList found;
    const QString text = QString::fromStdString(html);
    // Finds each src=" and takes what stands before the next quote. In <img src="a.png"> the match
    // is at 5, the address starts at 10 and the closing quote is at 15, which gives the 5
    // characters a.png.
    for (qsizetype at = text.indexOf(QLatin1String("src=\"")); at >= 0; at = text.indexOf(QLatin1String("src=\""), at + 1)) {
      const qsizetype start = at + 5;
      found << text.mid(start, text.indexOf(QLatin1Char('"'), start) - start);
    }
    return found;
  }
};

TEST_F(MessageCentreTest, OpeningTheCentreReadsNothingAndOpeningAnUnreadMessageReadsOnlyIt) {
  startSignedIn();
  auto* view = open();
  EXPECT_EQ(view->size(), HomeMessageCenterView::kSize);
  EXPECT_TRUE(window().isActiveWindow()) << "its cards flash no window of their own";
  EXPECT_TRUE(readRequests().empty()) << "opening the centre marks nothing read";
  ASSERT_EQ(view->cards().size(), 3u);
  // The list starts with a message that was read before, between two unread ones; the steps below
  // need both kinds.
  EXPECT_EQ(dots(*view), (std::vector<bool>{true, false, true}));

  click(view->cards()[0]);
  EXPECT_TRUE(view->showsDetail());
  ASSERT_TRUE(waitFor([&] { return readRequests().size() == 1; }));
  EXPECT_EQ(readRequests(), (std::vector<std::string>{"read:301"}));
  click(view->backLink());
  EXPECT_FALSE(view->showsDetail());
  EXPECT_EQ(dots(*view), (std::vector<bool>{false, false, true})) << "its dot goes at once";
  // Opens one message that was read from the start and one read a moment ago. Neither may be
  // reported again, so after the wait there is still just the one request.
  click(view->cards()[1]);  // read already
  click(view->backLink());
  click(view->cards()[0]);  // read now
  settle(300);
  EXPECT_EQ(readRequests().size(), 1u);

  // "Read All" reads the unread messages of the shown tab only.
  click(view->tabButton(HomeMessageCenterViewModel::kMessagesTab));
  EXPECT_FALSE(view->showsDetail()) << "a tab returns to the list";
  ASSERT_EQ(view->cards().size(), 3u);
  click(view->readAllLink());
  ASSERT_TRUE(waitFor([&] { return readRequests().size() == 2; }));
  // One request more, for the one unread message of this tab. The third message of the other tab
  // keeps its dot, as the last check shows.
  EXPECT_EQ(readRequests().back(), "read:501");
  EXPECT_EQ(dots(*view), (std::vector<bool>{false, false, false}));
  click(view->tabButton(HomeMessageCenterViewModel::kNewsTab));
  EXPECT_EQ(dots(*view), (std::vector<bool>{false, false, true}));
}

TEST_F(MessageCentreTest, TheBodyRendersItsPicturesAndOpensOnlyWebLinksAndCopyTakesItsText) {
  startSignedIn();
  auto* view = open();
  click(view->cards()[0]);
  // A copy, so the checks below compare with the message as it was when opened.
  const NoticeModel maintenance = *view->state().selectedMessage();
  EXPECT_EQ(view->detailTitle()->text().toStdString(), maintenance.title);
  EXPECT_EQ(view->detailTime()->text().toStdString(), maintenance.create_time);
  const QStringList pictures = pictureAddresses(maintenance.content);
  ASSERT_EQ(pictures.size(), 2) << "a served PNG and an inline SVG";
  // Each picture is awaited by itself. An inline picture has its whole data in the address, so the
  // failure text shows only the first 60 characters.
  for (const QString& address : pictures) {
    EXPECT_TRUE(waitFor([&] { return pictureArrived(*view, address); })) << address.left(60).toStdString();
  }

  // The signal is sent as the text view would send it for a clicked link, so the message need not
  // contain these addresses.
  emit view->detailBody()->anchorClicked(QUrl(QStringLiteral("https://sandbox.test/status")));
  emit view->detailBody()->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
  emit view->detailBody()->anchorClicked(QUrl(QStringLiteral("javascript:alert(1)")));
  ASSERT_TRUE(waitFor([&] { return !opened_.empty(); }));
  // The first address has arrived by now; the wait lets the other two show themselves if they were
  // to open. Comparing the whole list then proves that only the web address did.
  settle();
  EXPECT_EQ(opened_, (std::vector<QString>{"https://sandbox.test/status"}));
  EXPECT_EQ(top<HomeMessageCenterView>(), view) << "a link leaves the dialog open";

  const struct {
    std::size_t position;
    int tab;
  } bodies[] = {{0, HomeMessageCenterViewModel::kNewsTab},
                {1, HomeMessageCenterViewModel::kNewsTab},
                {2, HomeMessageCenterViewModel::kMessagesTab}};
  for (const auto& body : bodies) {
    // Choosing a tab also leaves the detail of the message before, so the cards can be clicked
    // again.
    click(view->tabButton(body.tab));
    click(view->cards()[body.position]);
    const NoticeModel message = *view->state().selectedMessage();
    // A known text on the clipboard shows when a copy has left it alone, as it must for a message
    // with an empty body.
    QApplication::clipboard()->setText(QStringLiteral("left on the clipboard"));
    click(view->copyButton());
    EXPECT_TRUE(toastShown("复制成功"));
    // Three cases: an empty body leaves the clipboard as it was, a body without "<" is copied as
    // it stands, and one with markup is copied as its plain text.
    const QString expected = message.content.empty() ? QStringLiteral("left on the clipboard")
                             : message.content.find('<') == std::string::npos
                                 ? QString::fromStdString(message.content)
                                 : plainTextOfHtml(QString::fromStdString(message.content));
    EXPECT_EQ(QApplication::clipboard()->text(), expected) << message.id;
    EXPECT_FALSE(QApplication::clipboard()->text().contains(QLatin1Char('<'))) << message.id;
    EXPECT_FALSE(QApplication::clipboard()->text().contains(QChar::ObjectReplacementCharacter))
        << message.id << ": a picture is no text";
  }
}

TEST_F(MessageCentreTest, DeletingReloadsTheListAndAShortenedListShowsAnEmptyDetail) {
  startSignedIn();
  auto* view = open();
  click(view->tabButton(HomeMessageCenterViewModel::kMessagesTab));
  // Counted after the tab is chosen, so the one request more can only be the reload after
  // deleting.
  const auto lists = sent("/v2/msg/notice_list");
  click(view->cards()[1]->deleteButton());
  ASSERT_TRUE(waitFor([&] { return sent("/v2/msg/notice_list") == lists + 1 && view->cards().size() == 2; }));
  // The whole list is compared, so a "read" sent for the same click would fail here too.
  EXPECT_EQ(readRequests(), (std::vector<std::string>{"delete:502"}));
  EXPECT_FALSE(view->showsDetail()) << "the delete button does not open the message";

  // Opens the message at position 1 and then cuts the list to one entry, so the position shown no
  // longer exists. The detail must stay open with its title, time and body blank.
  click(view->cards()[1]);
  auto shortened = home().noticeListModel();
  shortened.msg->resize(1);
  home().noticeListModel.set(shortened);
  EXPECT_TRUE(view->showsDetail());
  EXPECT_TRUE(view->detailTitle()->text().isEmpty());
  EXPECT_TRUE(view->detailTime()->text().isEmpty());
  EXPECT_TRUE(view->detailBody()->toPlainText().isEmpty());
  // A default list has no messages at all, which is another case than a list that became shorter.
  home().noticeListModel.set(NoticeListModel{});
  click(view->backLink());
  EXPECT_TRUE(view->showsEmptyList()) << "an absent list shows the empty picture";
}

TEST_F(MessageCentreTest, TheNoticeCardsViewOpensThatNoticeAndReadsOnlyIt) {
  startSignedIn();
  home().importantNoticeShow();
  ASSERT_TRUE(waitFor([&] { return home().showImportantNotice() && page().layer(HomePage::Layer::importantNotice); }));
  auto* card = dynamic_cast<ImportantNoticeView*>(page().layer(HomePage::Layer::importantNotice));
  ASSERT_NE(card, nullptr);
  // Kept before the click, so the checks below do not depend on the notice still being set.
  const std::int64_t id = home().importantNotice->id;
  click(card->viewLink());
  auto* view = top<HomeMessageCenterView>();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(waitFor([&] { return view->showsDetail(); }));
  EXPECT_EQ(view->state().selectedMessage()->id, id);
  ASSERT_TRUE(waitFor([&] { return readRequests().size() == 1; }));
  settle();
  // The whole list must be this one request, so the other unread messages were not touched by the
  // way in through the notice.
  EXPECT_EQ(readRequests(), (std::vector<std::string>{"read:" + std::to_string(id)}));
}

// ---- the personal centre card ----

class PersonalCenterTest : public AccountDialogsTest {
 protected:
  // Null when the card is not shown, so a test can compare it with the pointer it had to see that
  // the card stayed open.
  HomePersonalCenterView* card() {
    return dynamic_cast<HomePersonalCenterView*>(page().layer(HomePage::Layer::personalCenter));
  }
  HomePersonalCenterView* openCard() {
    const auto lists = sent("/v2/msg/notice_list");
    home().showPersonalCenterView();
    // Signed in, opening the card asks for the message lists, and the dot depends on them. Signed
    // out nothing is awaited, since waiting for that request would only use up the time.
    if (login().isLogin()) waitFor([&] { return sent("/v2/msg/notice_list") == lists + 1; });
    settle(100);
    return card();
  }
  // Counts over the whole run. Tests take the number before a step and compare with one more, as
  // starting up may have made calls of its own.
  std::size_t engineCallsOf(const char* method) const {
    return static_cast<std::size_t>(std::count_if(engineCalls_.begin(), engineCalls_.end(),
                                                  [&](const MethodCall& call) { return call.method == method; }));
  }
};

TEST_F(PersonalCenterTest, EachRowClosesTheCardAndLeadsWhereItSaysButGetFreeIpsStaysOpen) {
  startSignedIn();
  auto* view = openCard();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->width(), HomePersonalCenterView::kWidth);
  EXPECT_EQ(view->idLabel()->text(), "ID: demo");
  EXPECT_TRUE(waitFor([&] { return view->showsUnreadDot(); })) << "the sandbox holds unread messages";
  EXPECT_EQ(view->loginRow()->text()->text().toStdString(), tr("Log Out"));

  click(view->freeIpsLink());
  EXPECT_EQ(card(), view) << "Get Free IPs leaves the card open";
  click(view->rechargeLink());
  EXPECT_FALSE(home().showPersonalCenter());
  ASSERT_TRUE(waitFor([&] { return opened_.size() == 2; }));
  // The first address comes from the free IPs link and the second from the recharge link, so the
  // order shows that each led to its own page.
  EXPECT_EQ(opened_, (std::vector<QString>{"https://sandbox.test/invite", "https://sandbox.test/pay"}));

  // Each entry names a row, how to find it on a card and what shows that it led to its place. Help
  // Center waits for a third opened link, so it counts on the two opened above and on no other row
  // opening one.
  const struct {
    const char* row;
    std::function<PersonalCenterRow*(HomePersonalCenterView&)> pick;
    std::function<bool()> arrived;
  } rows[] = {
      {"Notify", [](auto& v) { return v.notifyRow(); }, [&] { return top<HomeMessageCenterView>() != nullptr; }},
      {"Feedback", [](auto& v) { return v.feedbackRow(); }, [&] { return top<HomeFeedbackView>() != nullptr; }},
      {"Language", [](auto& v) { return v.languageRow(); }, [&] { return top<HomeLanguageSelectView>() != nullptr; }},
      {"Help Center", [](auto& v) { return v.helpCenterRow(); }, [&] { return opened_.size() == 3; }},
      {"Update", [](auto& v) { return v.updateRow(); },
       [&] { return home().showUpdate() || overlay().toastShown().has_value(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.row);
    while (dialogs().count() > 0) dialogs().pop();
    // A click closes the card, so each row gets a newly opened one; a pointer from the round
    // before must not be used.
    auto* shown = openCard();
    ASSERT_NE(shown, nullptr);
    click(row.pick(*shown));
    EXPECT_FALSE(home().showPersonalCenter()) << "the card closes first";
    EXPECT_TRUE(waitFor(row.arrived));
  }
  EXPECT_EQ(opened_.back(), "https://sandbox.test/help");
  EXPECT_EQ(sent("/v2/check_version"), 1u) << "the update check is reached from the card";
}

TEST_F(PersonalCenterTest, LogOutSignsOutAndTellsTheEngineAndTheCardThenOffersLogIn) {
  startSignedIn();
  home().showUpdate.set(false);
  const auto stops = engineCallsOf("Stop");
  click(openCard()->loginRow());
  EXPECT_FALSE(home().showPersonalCenter());
  // Both are awaited together, as the sign-out and the engine's stop need not be seen at the same
  // moment.
  ASSERT_TRUE(waitFor([&] { return !login().isLogin() && engineCallsOf("Stop") == stops + 1; }));
  EXPECT_NE(alerts().loginPage(), nullptr) << "the login dialog opens";
  shot("personal-centre-signed-out-login");
  while (dialogs().count() > 0) dialogs().pop();

  auto* view = openCard();
  EXPECT_EQ(view->idLabel()->text(), "ID: --");
  EXPECT_FALSE(view->showsUnreadDot()) << "no dot for the signed-out account's messages";
  EXPECT_EQ(view->loginRow()->text()->text().toStdString(), tr("Log In"));
  click(view->loginRow());
  EXPECT_NE(alerts().loginPage(), nullptr);
  // Gives a wrongly sent stop the time to arrive before the count is compared with the one after
  // Log Out.
  settle();
  EXPECT_EQ(engineCallsOf("Stop"), stops + 1) << "Log In signs nothing out";
}

TEST_F(PersonalCenterTest, TheCardFollowsASignInWhileItIsShownAndTheDotFollowsTheLists) {
  storeLanguage("en");
  // No sign-in is stored here, so the login dialog comes up by itself. It is awaited and closed
  // first, which leaves the card to be opened while signed out.
  startShell();
  ASSERT_TRUE(waitFor([&] { return alerts().loginPage() != nullptr; }));
  while (dialogs().count() > 0) dialogs().pop();
  auto* view = openCard();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->idLabel()->text(), "ID: --");
  EXPECT_FALSE(view->showsUnreadDot());
  // The account goes straight into the values behind the login fields, with the login dialog
  // closed, so the card is the view under test.
  login().loginEmailController.set(QString::fromLatin1(testing::kDemoUser));
  login().loginPasswordController.set(QString::fromLatin1(testing::kDemoPassword));
  login().login();
  ASSERT_TRUE(waitFor([&] { return login().isLogin(); }));
  // The same card object as before the sign-in is asked, so it must have updated itself and not
  // been built anew.
  EXPECT_EQ(view->idLabel()->text(), "ID: demo") << "the shown card switches at once";
  EXPECT_EQ(view->loginRow()->text()->text().toStdString(), tr("Log Out"));
  // The flag is set by hand in both directions, so the dot is checked apart from what the
  // sandbox's lists contain.
  home().hasUnreadNotice.set(true);
  EXPECT_TRUE(view->showsUnreadDot());
  home().hasUnreadNotice.set(false);
  EXPECT_FALSE(view->showsUnreadDot());
}

// ---- what the customer sees, in each language ----

class AccountDialogShots : public AccountDialogsTest, public ::testing::WithParamInterface<const char*> {};

// Walks through the dialogs in one language and takes a picture of each. The few checks only make
// sure that a picture is not taken before its content is there.
TEST_P(AccountDialogShots, EachDialogAsTheCustomerSeesIt) {
  startSignedIn(GetParam());
  home().showPersonalCenterView();
  ASSERT_TRUE(waitFor([&] { return page().layer(HomePage::Layer::personalCenter) != nullptr; }));
  settle(300);
  home().showImportantNotice.set(false);
  shot("personal-centre-signed-in");
  home().showPersonalCenter.set(false);

  alerts().showLanguageSelectViewAlert();
  shot("language-dialog");
  dialogs().pop();

  alerts().showFeedbackViewAlert();
  auto* feedback = top<HomeFeedbackView>();
  click(feedback->typeChoice(1));
  // The text starts with a translated phrase, so the picture shows the description in the language
  // of the run.
  feedback->description()->setPlainText(QString::fromStdString(tr("Technical failure")) +
                                        QStringLiteral(": 30001 → 30003, 2024-06-10 09:30"));
  QTest::keyClicks(feedback->contact(), "me@example.test");
  shot("feedback-question");
  click(feedback->tabButton(FeedbackViewModel::kConnectTab));
  shot("feedback-connect");
  click(feedback->tabButton(FeedbackViewModel::kQuestionTab));
  dialogs().pop();

  alerts().showMessageCenterViewAlert();
  auto* centre = top<HomeMessageCenterView>();
  ASSERT_TRUE(waitFor([&] { return centre->cards().size() == 3 && !overlay().loadingShown(); }));
  shot("message-centre-list");
  click(centre->cards()[0]);
  const auto content = centre->state().selectedMessage()->content;
  // Waits for the first picture of the opened message. The address is what stands between the
  // first src=" and the next quote: x src="a.png" y is cut to a.png" y and then to a.png. The
  // message must also name the expected picture file, so another message on top of the list would
  // fail here.
  ASSERT_TRUE(waitFor([&] {
    const auto pictures = content.find("notice-maintenance.png") != std::string::npos;
    const QVariant picture = centre->detailBody()->document()->resource(
        QTextDocument::ImageResource,
        QUrl(QString::fromStdString(content).section(QLatin1String("src=\""), 1, 1).section(QLatin1Char('"'), 0, 0)));
    return pictures && picture.canConvert<QImage>() && !picture.value<QImage>().isNull();
  }));
  settle(100);
  shot("message-centre-notice");
  click(centre->tabButton(HomeMessageCenterViewModel::kMessagesTab));
  // Empties the list while its tab is shown, to get the picture of the empty state without
  // deleting anything.
  home().noticeListModel.set(NoticeListModel{});
  shot("message-centre-empty");
  dialogs().pop();

  login().logout();
  ASSERT_TRUE(waitFor([&] { return !login().isLogin(); }));
  // The card is opened first and the dialogs over the page are closed after it, so that the login
  // dialog does not cover it in the picture.
  home().showPersonalCenterView();
  while (dialogs().count() > 0) dialogs().pop();
  ASSERT_TRUE(waitFor([&] { return page().layer(HomePage::Layer::personalCenter) != nullptr; }));
  home().showImportantNotice.set(false);
  shot("personal-centre-signed-out");
}

// Each locale is a test of its own, so a failure in one language does not keep the others from
// running.
INSTANTIATE_TEST_SUITE_P(Locales, AccountDialogShots, ::testing::Values("en", "zh-tw", "vi", "ru", "th"));

}  // namespace
}  // namespace app
