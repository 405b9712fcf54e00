// The used list of the "Long-term Proxy" mode in the window as the executable runs it, signed
// in against the sandbox's static half: the rows of every state in their colours, the search,
// the sort, the empty panel and "Recall Action", the right-click rule, the edit of an IP's
// credentials, the direct-connection dialog and its formats, the change of an IP with its
// three dialogs, the delete that asks first, the regular redraw, and the pictures.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QWidgetAction>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>

#include "CryptoUtils.h"
#include "StaticStock.h"
#include "pages/home/view/HomeNavigationEntry.h"
#include "pages/home/view/HomeSetFingerprintBrowserAlert.h"
#include "pages/home/view/HomeWindowFixture.h"
#include "pages/home/view/RowContextMenu.h"
#include "pages/home/view/alert/DeleteTodayListAlert.h"
#include "pages/home/view/alert/LongProxyEditAlert.h"
#include "pages/home/view/ispProxy/HomeSearchView.h"
#include "pages/home/view/ispProxy/SearchDropDownField.h"
#include "pages/home/view/ispProxy/SortableHeader.h"
#include "pages/home/view/longProxy/HomeLongProxyLeftView.h"
#include "pages/home/view/longProxy/HomeLongProxyView.h"
#include "pages/home/view/longProxy/HomeLongRightUsedListView.h"
#include "pages/home/view/longProxy/HomeRenewSelectionAlert.h"
#include "pages/home/view/longProxy/LongChangeIpAlerts.h"
#include "pages/home/view/longProxy/LongChangeIpTableModel.h"
#include "pages/home/view/longProxy/LongChangeIpView.h"
#include "pages/home/view/longProxy/LongUsedListEmptyPanel.h"
#include "pages/home/view/longProxy/LongUsedListFilterBar.h"
#include "pages/home/view/longProxy/LongUsedListTableModel.h"
#include "pages/home/view/longProxy/UserPassView.h"
#include "pages/login/view/PasswordField.h"
#include "utils/TestTyping.h"

namespace app::testing {
namespace {

using Model = LongUsedListTableModel;
using SortColumn = LongUsedListSortViewModel::Column;

std::int64_t nowSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

QString withoutBreaks(QString text) { return text.remove(QChar(0x200B)); }

// Text committed by an input method, as ideographs usually arrive.
void compose(QWidget* widget, const QString& text) {
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QApplication::sendEvent(widget, &commit);
}

class HomeLongUsedListPageTest : public HomeWindowFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  HomeLongUsedListPageTest() {
    // Enough IPs in every dual-ISP and single-ISP package for the rows a test takes.
    for (std::int64_t package : {101, 102, 201, 203, 204}) stock().setPackageBalance(kDemoUser, package, 20);
  }

  sandbox::StaticStock& stock() { return sandbox_.api().data().staticStock(); }
  // The account takes the first free IP of that type and country; its IP.
  std::string take(int ispType, const std::string& country, const sandbox::TakeCondition& condition = {}) {
    const auto free = stock().freeLines(ispType, country);
    EXPECT_FALSE(free.empty()) << country;
    if (free.empty()) return {};
    auto taken = stock().take(kDemoUser, free.front().ip, sandbox::kTakeFromList, nowSeconds());
    const auto* record = std::get_if<sandbox::StaticTake>(&taken);
    EXPECT_NE(record, nullptr);
    if (!record) return {};
    ids_[record->line.ip] = record->id;
    stock().setCondition(kDemoUser, record->id, condition);
    return record->line.ip;
  }
  static sandbox::TakeCondition expired() { return {.expiresAt = nowSeconds() - 3600}; }

  // Signed in, on the used list, its rows loaded.
  void startOnUsedList(std::size_t rows) {
    storeLanguage(GetParam());
    storeSignIn();
    begin_ = std::stoi(sandbox_.stores_->preferences().textValue("BeginPort").value_or("0"));
    start();
    enterStaticMode();
    auto* mode = dynamic_cast<HomeLongProxyView*>(page().modePanel());
    ASSERT_NE(mode, nullptr);
    click(mode->leftView()->entry(1));
    ASSERT_NE(mode->usedListPage(), nullptr);
    ASSERT_TRUE(waitFor([&] { return !home().isStaticUsedListLoading() && statics().usedList().size() == rows; }));
    QApplication::processEvents();
  }
  HomeLongProxyViewModel& statics() { return home().longProxyViewModel; }
  HomeLongRightUsedListView* used() { return dynamic_cast<HomeLongProxyView*>(page().modePanel())->usedListPage(); }
  Model* model() { return used()->model(); }
  QTableView* table() { return used()->rows(); }
  int rowOf(const std::string& ip) {
    for (int row = 0; row < model()->rowCount(); ++row) {
      if (model()->row(row).ip == ip) return row;
    }
    ADD_FAILURE() << ip << " is not listed";
    return 0;
  }
  QString cell(const std::string& ip, int column) { return model()->index(rowOf(ip), column).data().toString(); }
  QColor colour(const std::string& ip) { return model()->index(rowOf(ip), Model::country).data(Qt::ForegroundRole).value<QColor>(); }
  // The pointer moves to that place of the rows (wherever it was before).
  void pointAt(const QPoint& at) {
    QMouseEvent move(QEvent::MouseMove, at, table()->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(table()->viewport(), &move);
  }
  void press(const QRect& at, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(table()->viewport(), button, {}, at.center());
  }
  std::string port(int offset) const { return std::to_string(begin_ + offset); }
  // The port-forward list records the IP on the port, as a binding from the used list does.
  void bindLocally(const std::string& portText, const std::string& ip) {
    PortBinding binding;
    binding.type = 5, binding.port = portText, binding.bindIP = ip;
    home().portForwards().bind(binding);
    QApplication::processEvents();
  }
  bool portBound(const std::string& portText, const std::string& ip) {
    const auto entry = home().portForwards().entry(portText);
    return entry && entry->bindIP.value_or("") == ip;
  }
  void chooseInList(HomeSearchView* list, int row) {
    ASSERT_TRUE(list->isVisible());
    QListView* view = list->listView();
    const QModelIndex index = view->model()->index(row, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
  }
  RowContextMenu* rightClick(const std::string& ip) {
    press(used()->cellRect(rowOf(ip), Model::country), Qt::RightButton);
    QApplication::processEvents();
    return RowContextMenu::current();
  }

  // A right press at the IP's row as the screen delivers it while a menu is open: the menu's
  // window takes it and the menu closes; then the platform hands the same press on to the row
  // under it unless the menu said no (the offscreen platform grabs no pointer, so it never
  // replays by itself: the hand-over is made here).
  void pressThroughMenu(QPointer<RowContextMenu> menu, const std::string& ip) {
    ASSERT_TRUE(menu && menu->isVisible());
    // Far right in the row: the menu opens left of the pointer of the click that opened it.
    const QPoint inRows = used()->cellRect(rowOf(ip), Model::expireTime).center();
    QWindow* window = menu->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint onScreen = table()->viewport()->mapToGlobal(inRows);
    ASSERT_FALSE(menu->geometry().contains(onScreen)) << "the press lands beside the menu";
    // Read as the menu closes: it goes at once after.
    bool handedOn = false;
    QObject::connect(menu, &QMenu::aboutToHide, menu, [&handedOn, menu] { handedOn = !menu->testAttribute(Qt::WA_NoMouseReplay); });
    QTest::mousePress(window, Qt::RightButton, {}, window->mapFromGlobal(onScreen));
    EXPECT_FALSE(menu && menu->isVisible());
    if (handedOn) QTest::mouseClick(table()->viewport(), Qt::RightButton, {}, inRows);
  }

  // The picture once the toasts over the dialog have gone.
  void shotWithoutToast(const std::string& screen) {
    ASSERT_TRUE(waitFor([&] { return !overlay().toastShown().has_value(); }, 5000));
    shot(screen);
  }

  int begin_ = 0;
  std::map<std::string, std::int64_t> ids_;
};

TEST_P(HomeLongUsedListPageTest, EveryRowStateShowsInItsColoursWithItsActionAndTheBoundIpWithItsPort) {
  const std::string bound = take(2, "United States");
  const std::string free = take(2, "United States");
  const std::string old = take(2, "United Kingdom", expired());
  const std::string offline = take(2, "United Kingdom", {.offline = true});
  const std::string replaceable = take(2, "Germany", {.replaceable = true});
  const std::string gone = take(2, "Germany", {.offline = true, .expiresAt = nowSeconds() - 60});
  take(1, "Japan");  // another type: not listed
  startOnUsedList(6);
  bindLocally(port(1), bound);
  bindLocally(port(2), offline);
  EXPECT_EQ(table()->model()->columnCount(), Model::kColumns);

  EXPECT_EQ(withoutBreaks(cell(bound, Model::ip)).toStdString(), bound + "(" + port(1) + ")");
  EXPECT_EQ(withoutBreaks(cell(free, Model::ip)).toStdString(), free);
  EXPECT_EQ(colour(bound), QColor("#0D86FF"));
  EXPECT_EQ(colour(free), QColor("#43556B"));
  EXPECT_EQ(colour(replaceable), QColor("#43556B"));
  for (const auto& unavailable : {old, offline, gone}) EXPECT_EQ(colour(unavailable), QColor("#F5483B")) << unavailable;
  const QString change = QString::fromStdString(tr("Change"));
  const QString renew = QString::fromStdString(tr("Renew"));
  EXPECT_EQ(cell(bound, Model::operate), renew);
  EXPECT_EQ(cell(old, Model::operate), renew);
  EXPECT_EQ(cell(offline, Model::operate), change);
  EXPECT_EQ(cell(replaceable, Model::operate), change);
  EXPECT_EQ(cell(gone, Model::operate), change);
  EXPECT_EQ(cell(free, Model::ispType).toStdString(), tr("双ISP"));
  EXPECT_EQ(cell(free, Model::password), QString::fromUtf8(Model::kMask)) << "passwords are hidden";
  EXPECT_EQ(model()->index(rowOf(old), Model::operate).data(Model::kIconRole).toString(), QString::fromLatin1(Model::kDeleteImage));
  EXPECT_EQ(model()->index(rowOf(free), Model::operate).data(Model::kIconRole).toString(), QString::fromLatin1(Model::kEditImage));

  // The columns stand in their shares of the row, the header over them.
  const int share = table()->columnWidth(Model::ispType);
  EXPECT_NEAR(table()->columnWidth(Model::ip), 3 * share / 2, 2);
  EXPECT_NEAR(table()->columnWidth(Model::city), 3 * share / 2, 2);
  EXPECT_NEAR(table()->columnWidth(Model::expireTime), 3 * share / 2, 2);
  EXPECT_EQ(used()->header()->cell(SortColumn::kCountry)->width() + SortableHeader::kDividerWidth,
            table()->columnWidth(Model::country));

  // The pointer over an edit icon lights it.
  pointAt(used()->iconRect(rowOf(free)).center());
  EXPECT_EQ(model()->index(rowOf(free), Model::operate).data(Model::kIconRole).toString(),
            QString::fromLatin1(Model::kEditHoverImage));
  shot("long-used-list");

  // A press on the IP copies it without the port.
  press(used()->cellRect(rowOf(bound), Model::ip));
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), bound);
  EXPECT_TRUE(toastShown("复制成功"));

  // The eye shows one row's password, and hides it again.
  press(used()->eyeRect(rowOf(free)));
  const std::string password = CryptoUtils::brindleDecrypto(statics().usedList()[static_cast<std::size_t>(rowOf(free))].password);
  EXPECT_EQ(cell(free, Model::password).toStdString(), password);
  EXPECT_EQ(cell(bound, Model::password), QString::fromUtf8(Model::kMask));
  press(used()->eyeRect(rowOf(free)));
  EXPECT_EQ(cell(free, Model::password), QString::fromUtf8(Model::kMask));

  // A right click on an available row opens its menu and closes it again; on any other row
  // it opens no menu.
  RowContextMenu* menu = rightClick(replaceable);
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(waitFor([&] { return menu->isVisible(); }));
  EXPECT_NE(menu->itemAction("Direct connection"), nullptr);
  rightClick(replaceable);
  ASSERT_TRUE(waitFor([&] { return RowContextMenu::current() == nullptr; })) << "the same row's menu closes";
  rightClick(free);
  ASSERT_NE(RowContextMenu::current(), nullptr);
  // The second right click as the screen delivers it: the open menu takes the press and
  // closes, and the platform hands the press on to the row under it. On another row that
  // opens the other row's menu; on the menu's own row it must not open the menu again.
  QPointer<RowContextMenu> open = RowContextMenu::current();
  pressThroughMenu(open, replaceable);
  ASSERT_NE(RowContextMenu::current(), nullptr) << "the press reached the other row";
  EXPECT_NE(RowContextMenu::current(), open.data());
  open = RowContextMenu::current();
  pressThroughMenu(open, replaceable);
  EXPECT_EQ(RowContextMenu::current(), nullptr) << "the closing press does not open the menu again";
  // On any other row it opens the renewal of that IP instead, as "Renew" does on a row
  // that needs no change.
  for (const auto& unavailable : {old, offline, gone}) {
    EXPECT_EQ(rightClick(unavailable), nullptr) << unavailable;
    auto* renewal = top<HomeRenewSelectionAlert>();
    ASSERT_NE(renewal, nullptr) << unavailable;
    EXPECT_EQ(renewal->ipLabel()->text().toStdString(), unavailable);
    clickOutside();
  }
  press(used()->actionRect(rowOf(free)));
  ASSERT_NE(top<HomeRenewSelectionAlert>(), nullptr);
  EXPECT_EQ(top<HomeRenewSelectionAlert>()->ipLabel()->text().toStdString(), free);
  clickOutside();
  EXPECT_EQ(dialogs().count(), 0);
}

TEST_P(HomeLongUsedListPageTest, SearchSortEmptyPanelAndRecallActionFollowTheirRules) {
  const std::string us = take(2, "United States");
  const std::string uk = take(2, "United Kingdom");
  const std::string de = take(2, "Germany");
  const std::string japan = take(1, "Japan");
  startOnUsedList(3);
  LongUsedListFilterBar* bar = used()->filterBar();
  EXPECT_EQ(bar->typeField()->edit()->text().toStdString(), tr("双ISP"));

  // Sorted by country, then the other way round.
  click(used()->header()->cell(SortColumn::kCountry));
  EXPECT_EQ(model()->row(0).country, "Germany");
  EXPECT_EQ(model()->row(2).country, "United States");
  click(used()->header()->cell(SortColumn::kCountry));
  EXPECT_EQ(model()->row(0).country, "United States");

  // Enter narrows the rows; the clear icon empties the box and leaves them; Search shows all.
  QTest::keyClicks(bar->searchBox(), QStringLiteral("UNITED k"));
  EXPECT_EQ(model()->rowCount(), 3) << "typing alone does not search";
  QTest::keyClick(bar->searchBox(), Qt::Key_Return);
  ASSERT_EQ(model()->rowCount(), 1);
  EXPECT_EQ(model()->row(0).ip, uk);
  EXPECT_TRUE(bar->clearIcon()->isVisible());
  click(bar->clearIcon());
  EXPECT_TRUE(bar->searchBox()->text().isEmpty());
  EXPECT_FALSE(bar->clearIcon()->isVisible());
  EXPECT_EQ(model()->rowCount(), 1);
  click(bar->searchButton());
  EXPECT_EQ(model()->rowCount(), 3);

  // The box offers the country code: a row names its country in full and is found by its code.
  for (const auto& [code, ip] : {std::pair{QStringLiteral("US"), us}, std::pair{QStringLiteral("gb"), uk}}) {
    QTest::keyClicks(bar->searchBox(), code);
    QTest::keyClick(bar->searchBox(), Qt::Key_Return);
    ASSERT_EQ(model()->rowCount(), 1) << code.toStdString();
    EXPECT_EQ(model()->row(0).ip, ip);
    click(bar->clearIcon());
  }

  // Nothing found: the panel names the search; "Recall Action" brings every type back.
  QTest::keyClicks(bar->searchBox(), QStringLiteral("203.0.113"));
  click(bar->searchButton());
  ASSERT_EQ(model()->rowCount(), 0);
  LongUsedListEmptyPanel* empty = used()->emptyPanel();
  ASSERT_TRUE(empty->isVisible());
  EXPECT_FALSE(table()->isVisible());
  EXPECT_TRUE(empty->aboutLabel()->text().endsWith(QStringLiteral("\"203.0.113\"")));
  shot("long-used-list-no-match");
  click(empty->recallLink());
  EXPECT_EQ(model()->rowCount(), 4);
  EXPECT_TRUE(bar->searchBox()->text().isEmpty());
  rowOf(japan);

  // The type list chooses single ISP: the list reloads with that type only.
  click(bar->typeField()->edit());
  ASSERT_TRUE(used()->typeDropDown()->isVisible());
  shot("long-used-list-type-dropdown");
  chooseInList(used()->typeDropDown(), 0);
  EXPECT_FALSE(used()->typeDropDown()->isVisible());
  ASSERT_TRUE(waitFor([&] { return !home().isStaticUsedListLoading() && model()->rowCount() == 1; }));
  EXPECT_EQ(model()->row(0).ip, japan);
  EXPECT_EQ(bar->typeField()->edit()->text().toStdString(), tr("单ISP"));
  for (const auto& other : {us, de}) EXPECT_NE(model()->row(0).ip, other);
}

TEST_P(HomeLongUsedListPageTest, TheEditSendsTheCredentialsAsTypedAndTheListReloads) {
  const std::string ip = take(2, "United States");
  startOnUsedList(1);
  const std::string account = model()->account(0);
  const std::string password = model()->plainPassword(0);
  press(used()->iconRect(0));
  auto* edit = top<LongProxyEditAlert>();
  ASSERT_NE(edit, nullptr);
  EXPECT_GE(edit->width(), LongProxyEditAlert::kWidth);
  EXPECT_EQ(edit->userNameField()->text().toStdString(), account);
  QLineEdit* passwordEdit = edit->passwordField()->edit();
  EXPECT_EQ(passwordEdit->text().toStdString(), password);
  EXPECT_EQ(passwordEdit->echoMode(), QLineEdit::Password) << "the password is hidden until its eye shows it";
  EXPECT_TRUE(edit->remarkField()->toPlainText().isEmpty());
  EXPECT_EQ(edit->userNameField()->placeholderText(), QStringLiteral("Enter…"));
  shot("long-proxy-edit");
  click(edit->passwordField()->eye());
  EXPECT_EQ(passwordEdit->echoMode(), QLineEdit::Normal);

  // Ideographs never stay in a field; blanks do.
  edit->userNameField()->clear();
  QTest::keyClicks(edit->userNameField(), QStringLiteral(" shop "));
  compose(edit->userNameField(), QStringLiteral("店7 "));
  EXPECT_EQ(edit->userNameField()->text(), QStringLiteral(" shop 7 "));
  compose(edit->remarkField(), QStringLiteral("备用 kept"));
  EXPECT_EQ(edit->remarkField()->toPlainText(), QStringLiteral(" kept"));
  passwordEdit->selectAll();
  compose(passwordEdit, QStringLiteral("n3w 密pass"));
  EXPECT_EQ(passwordEdit->text(), QStringLiteral("n3w pass"));

  // An empty user name or password is asked for; nothing is sent.
  const QString typedName = edit->userNameField()->text();
  edit->userNameField()->clear();
  click(edit->confirmButton());
  EXPECT_TRUE(toastShown("请输入用户名"));
  edit->userNameField()->setText(typedName);
  passwordEdit->clear();
  click(edit->confirmButton());
  EXPECT_TRUE(toastShown("请输入密码"));
  EXPECT_EQ(sent("/api/set_account"), 0u);
  QTest::keyClicks(passwordEdit, QStringLiteral("n3w pass"));

  // What a SOCKS5 login (255 bytes each) or the copied "user:pass@host" line cannot carry is
  // refused with its reason before anything goes, and stays typed.
  const std::string blank = "The username cannot contain spaces, \":\" or \"@\": the copied proxy address would not work";
  const std::string longName = "The username is too long: a proxy login carries at most 255 bytes";
  const std::string longPassword = "The password is too long: a proxy login carries at most 255 bytes";
  const QString typedPassword = passwordEdit->text();
  struct Refusal {
    QString userName, password;
    std::string reason;
  };
  const Refusal refusals[] = {
      {typedName, typedPassword, blank},
      {QStringLiteral("   "), typedPassword, blank},
      {QStringLiteral("shop\t7"), typedPassword, blank},
      {QStringLiteral("shop\u00a07"), typedPassword, blank},
      {QStringLiteral("shop\u30007"), typedPassword, blank},
      {QStringLiteral("shop:7"), typedPassword, blank},
      {QStringLiteral("shop@7"), typedPassword, blank},
      {QString(256, u'a'), typedPassword, longName},
      {QString(128, u'ж'), typedPassword, longName},  // 128 letters, 256 bytes
      {QString(10000, u'a'), typedPassword, longName},
      {QStringLiteral("shop7"), QString(256, u'p'), longPassword},
      {QStringLiteral("shop7"), QString(127, u'п') + QStringLiteral("pp"), longPassword},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.userName.left(12).toStdString() + " / " + refusal.password.left(12).toStdString());
    edit->userNameField()->setText(refusal.userName);
    passwordEdit->setText(refusal.password);
    overlay().showToast(ToastKind::info, QStringLiteral("-"));  // so that each case's own toast is seen
    click(edit->confirmButton());
    EXPECT_TRUE(toastShown(refusal.reason));
    EXPECT_EQ(edit->userNameField()->text(), refusal.userName);
    EXPECT_EQ(passwordEdit->text(), refusal.password);
  }
  EXPECT_EQ(sent("/api/set_account"), 0u);
  // At the edge, in two-byte letters, and with the password's blank: they go as typed.
  const QString edgeName = QString(127, u'ж') + QStringLiteral("a");
  const QString edgePassword = typedPassword + QString(255 - typedPassword.size(), u'x');
  ASSERT_EQ(edgeName.toUtf8().size(), 255);
  ASSERT_EQ(edgePassword.toUtf8().size(), 255);
  edit->userNameField()->setText(edgeName);
  passwordEdit->setText(edgePassword);

  // A refusal leaves the dialog with what was typed.
  sandbox::ScriptedReply refused;
  refused.code = 1, refused.msg = "Account already in use", refused.times = 1;
  sandbox_.api().script("/api/set_account", refused);
  click(edit->confirmButton());
  ASSERT_TRUE(toastShown("Account already in use"));
  EXPECT_EQ(top<LongProxyEditAlert>(), edit);

  const auto loads = sent("/api/static_used");
  click(edit->confirmButton());
  ASSERT_TRUE(waitFor([&] { return top<LongProxyEditAlert>() == nullptr; }));
  const auto sentForm = sandbox_.recordsOf("/api/set_account").back();
  EXPECT_EQ(sentForm.formValue("id"), std::to_string(ids_[ip]));
  EXPECT_EQ(sentForm.formValue("account"), edgeName.toStdString());
  EXPECT_EQ(sentForm.formValue("password"), edgePassword.toStdString());
  EXPECT_EQ(sentForm.formValue("remark"), " kept");
  EXPECT_TRUE(toastShown("编辑成功"));
  ASSERT_TRUE(waitFor([&] {
    return sent("/api/static_used") > loads && model()->rowCount() == 1 && model()->account(0) == edgeName.toStdString();
  }));
  EXPECT_EQ(stock().used(kDemoUser).front().remark, " kept");
}

// The card is modal: the keyboard stays in it through Tab, Shift+Tab and its refusals' toasts,
// and goes back to the search box it came from when the card closes, never to a field under
// the barrier.
TEST_P(HomeLongUsedListPageTest, TheKeyboardStaysInTheEditCardAndReturnsWhereItWasWhenItCloses) {
  take(2, "United States");
  startOnUsedList(1);
  QLineEdit* search = used()->filterBar()->searchBox();
  click(search);
  ASSERT_EQ(QApplication::focusWidget(), search);
  press(used()->iconRect(0));
  auto* edit = top<LongProxyEditAlert>();
  ASSERT_NE(edit, nullptr);
  const auto focusInCard = [edit] { return edit->isAncestorOf(QApplication::focusWidget()); };

  click(edit->userNameField());
  for (const auto key : {Qt::Key_Backtab, Qt::Key_Tab}) {
    for (int press = 0; press < 6; ++press) {
      QTest::keyClick(QApplication::focusWidget(), key);
      EXPECT_TRUE(focusInCard()) << (key == Qt::Key_Tab ? "Tab " : "Shift+Tab ") << press + 1 << ": "
                                 << QApplication::focusWidget()->metaObject()->className();
    }
  }

  click(edit->userNameField());
  edit->userNameField()->setText(QStringLiteral("shop 7"));
  click(edit->confirmButton());
  ASSERT_TRUE(toastShown("The username cannot contain spaces, \":\" or \"@\": the copied proxy address would not work"));
  ASSERT_TRUE(waitFor([&] { return !overlay().toastShown(); }));
  EXPECT_TRUE(focusInCard()) << QApplication::focusWidget()->metaObject()->className();

  pressEscape();
  ASSERT_EQ(top<LongProxyEditAlert>(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), search);
  EXPECT_FALSE(used()->filterBar()->typeField()->hasFocus());
}

TEST_P(HomeLongUsedListPageTest, TheEditKeepsTheStoredRemarkUntilTheUserChangesIt) {
  const std::string ip = take(2, "Germany");
  const sandbox::StaticTake before = stock().used(kDemoUser).front();
  // Written elsewhere, with ideographs that the card's typing would drop.
  const std::string stored = "remark two 备用";
  ASSERT_EQ(stock().setAccount(kDemoUser, before.id, before.account, before.password, stored), std::nullopt);
  startOnUsedList(1);
  EXPECT_EQ(cell(ip, Model::remark).toStdString(), stored);
  // Confirm, and the list reloaded after it.
  const auto confirmAndReload = [&](LongProxyEditAlert* edit) {
    const auto loads = sent("/api/static_used");
    click(edit->confirmButton());
    ASSERT_TRUE(waitFor([&] { return top<LongProxyEditAlert>() == nullptr; }));
    ASSERT_TRUE(waitFor([&] { return sent("/api/static_used") > loads && !home().isStaticUsedListLoading() && model()->rowCount() == 1; }));
  };

  // Confirm untouched: the service keeps the remark.
  press(used()->iconRect(0));
  auto* edit = top<LongProxyEditAlert>();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->remarkField()->toPlainText().toStdString(), stored);
  confirmAndReload(edit);
  EXPECT_EQ(sandbox_.recordsOf("/api/set_account").back().formValue("remark"), stored);
  EXPECT_EQ(stock().used(kDemoUser).front().remark, stored);
  EXPECT_EQ(cell(ip, Model::remark).toStdString(), stored);

  // Added to: the stored ideographs stay; those typed, composed or pasted after them go.
  press(used()->iconRect(0));
  edit = top<LongProxyEditAlert>();
  ASSERT_NE(edit, nullptr);
  QPlainTextEdit* remark = edit->remarkField();
  click(remark->viewport());
  QTest::keyClick(remark, Qt::Key_End, Qt::ControlModifier);
  typeText(remark, QStringLiteral(" x备"));
  compose(remark, QStringLiteral("用y"));
  QApplication::clipboard()->setText(QStringLiteral("中z"));
  QTest::keyClick(remark, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(remark->toPlainText().toStdString(), stored + " xyz");
  confirmAndReload(edit);
  EXPECT_EQ(stock().used(kDemoUser).front().remark, stored + " xyz");

  // Edited: the new remark is saved and shown.
  press(used()->iconRect(0));
  edit = top<LongProxyEditAlert>();
  ASSERT_NE(edit, nullptr);
  edit->remarkField()->selectAll();
  QTest::keyClicks(edit->remarkField(), QStringLiteral("remark three"));
  confirmAndReload(edit);
  EXPECT_EQ(stock().used(kDemoUser).front().remark, "remark three");
  EXPECT_EQ(cell(ip, Model::remark), "remark three");
}

TEST_P(HomeLongUsedListPageTest, DirectConnectionCopiesTheStoredFormatAndTheDialogCopiesEachFormat) {
  const std::string ip = take(2, "Germany");
  startOnUsedList(1);
  appConfig().saveStaticDirectConnectionFormat(2);
  QApplication::clipboard()->setText(QStringLiteral("untouched"));
  RowContextMenu* menu = rightClick(ip);
  ASSERT_NE(menu, nullptr);
  auto* direct = qobject_cast<QWidgetAction*>(menu->itemAction("Direct connection"));
  ASSERT_NE(direct, nullptr);
  click(qobject_cast<QWidget*>(direct->defaultWidget()));
  ASSERT_TRUE(waitFor([&] { return top<UserPassView>() != nullptr; }));
  UserPassView* view = top<UserPassView>();
  EXPECT_EQ(view->width(), UserPassView::kWidth);
  EXPECT_EQ(view->format(), 2);
  EXPECT_EQ(view->passwordLabel()->text(), QString::fromUtf8(UserPassView::kMask));
  // The service's user name, password and address are never read as markup.
  for (auto* label : view->findChildren<QLabel*>()) {
    const QString text = label->text();
    if (text.contains(QString::fromStdString(model()->account(0))) || label == view->passwordLabel()) {
      EXPECT_EQ(label->textFormat(), Qt::PlainText) << text.toStdString();
    }
  }
  EXPECT_FALSE(view->lineLabel()->text().contains(QString::fromStdString(model()->plainPassword(0))));
  shotWithoutToast("long-user-pass");
  click(view->eye());
  EXPECT_EQ(view->passwordLabel()->text().toStdString(), model()->plainPassword(0));

  std::vector<QString> copied;
  view->setClipboard([&](const QString& text) { copied.push_back(text); });
  const std::string account = model()->account(0);
  const std::string password = model()->plainPassword(0);
  const std::string forward = sandbox_.api().data().forwardAddress();
  const std::string host = forward.substr(0, forward.find(':'));
  const std::string portText = forward.substr(forward.find(':') + 1);
  const std::string lines[] = {host + ":" + portText + ":" + account + ":" + password,
                               account + ":" + password + ":" + host + ":" + portText,
                               account + ":" + password + "@" + host + ":" + portText};
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), lines[1]) << "the choice copied the stored format";
  for (int format = 1; format <= 3; ++format) {
    click(view->formatField()->edit());
    chooseInList(view->formatList(), format - 1);
    EXPECT_FALSE(view->formatList()->isVisible());
    click(view->copyButton());
    ASSERT_EQ(copied.size(), static_cast<std::size_t>(format));
    EXPECT_EQ(copied.back().toStdString(), lines[format - 1]) << format;
    EXPECT_EQ(view->lineLabel()->text().toStdString(), lines[format - 1]);
    EXPECT_EQ(home().settingViewModel.staticFormat, format);
    EXPECT_EQ(home().settingViewModel.staticFormatController(), HomeSettingViewModel::staticFormatText(format));
    EXPECT_EQ(appConfig().getStaticDirectConnectionFormat(), format);
  }
  EXPECT_TRUE(toastShown("复制成功"));
  click(view->eye());
  click(view->formatField()->edit());
  shotWithoutToast("long-user-pass-formats");
  clickOutside();
  EXPECT_EQ(top<UserPassView>(), nullptr);
}

TEST_P(HomeLongUsedListPageTest, AChangeOfAnOfflineIpRunsThroughItsDialogsAndOnlyAChangeThatWentThroughFreesThePort) {
  const std::string offline = take(2, "United States", {.offline = true});
  startOnUsedList(1);
  bindLocally(port(0), offline);
  // The candidates are the free IPs of the country, of every type.
  const auto candidates = stock().freeLines(0, "United States");

  press(used()->actionRect(0));
  ASSERT_NE(top<LongChangeIpView>(), nullptr);
  LongChangeIpView* list = top<LongChangeIpView>();
  EXPECT_EQ(list->size(), LongChangeIpView::kSize);
  ASSERT_TRUE(waitFor([&] { return list->model()->rowCount() == static_cast<int>(candidates.size()) && !overlay().loadingShown(); }));
  const auto asked = sandbox_.recordsOf("/api/v4/static_list").back();
  EXPECT_EQ(asked.formValue("country"), "United States");
  EXPECT_TRUE(std::none_of(asked.form.begin(), asked.form.end(), [](const auto& f) { return f.name == "user"; }))
      << "the candidates are asked for without the account";
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    EXPECT_TRUE(list->model()->index(row, LongChangeIpTableModel::ip).data().toString().endsWith(QStringLiteral(".***.***")));
  }
  shot("long-change-ip-list");

  const auto pressChange = [&](int row) {
    QTableView* rows = list->rows();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                      rows->visualRect(list->model()->index(row, LongChangeIpTableModel::operate)).center());
  };
  // Dual-ISP candidates, so the new IP stays in the list of the chosen type.
  std::vector<int> dual;
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    if (list->model()->line(row).isp_type.value_or(0) == 2) dual.push_back(row);
  }
  ASSERT_GE(dual.size(), 2u);
  pressChange(dual[0]);
  auto* rule = top<LongChangeIpPreTipAlert>();
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->choice().port, port(0));
  EXPECT_EQ(rule->choice().type, "offline");
  EXPECT_EQ(rule->choice().maskedIp, "100.64.***.***");
  shot("long-change-ip-rule");
  click(rule->cancelButton());
  EXPECT_EQ(top<LongChangeIpView>(), list) << "Cancel closes the rule only";
  pressChange(dual[0]);
  click(top<LongChangeIpPreTipAlert>()->confirmButton());
  auto* confirm = top<LongChangeIpTipAlert>();
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(dialogs().count(), 2) << "the rule closed itself";
  shot("long-change-ip-confirm");

  // Refused: both close, the port stays bound, the list is not reloaded.
  sandbox::ScriptedReply refused;
  refused.code = 1, refused.msg = "No IP is left to change to, please refresh the list", refused.times = 1;
  sandbox_.api().script("/api/change_static", refused);
  const auto loads = sent("/api/static_used");
  click(confirm->confirmButton());
  ASSERT_TRUE(toastShown("No IP is left to change to, please refresh the list"));
  EXPECT_EQ(dialogs().count(), 0);
  EXPECT_TRUE(portBound(port(0), offline));
  EXPECT_EQ(sent("/api/static_used"), loads);
  EXPECT_TRUE(stock().holds(kDemoUser, offline));

  // Through: the offline IP gives way to the candidate, which is listed unbound; the port is free.
  press(used()->actionRect(0));
  list = top<LongChangeIpView>();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(waitFor([&] { return list->model()->rowCount() == static_cast<int>(candidates.size()) && !overlay().loadingShown(); }));
  const std::string next = CryptoUtils::brindleDecrypto(list->model()->line(dual[1]).ip);
  pressChange(dual[1]);
  click(top<LongChangeIpPreTipAlert>()->confirmButton());
  click(top<LongChangeIpTipAlert>()->confirmButton());
  const auto sentForm = sandbox_.recordsOf("/api/change_static").back();
  EXPECT_EQ(sentForm.formValue("used_id"), std::to_string(ids_[offline]));
  EXPECT_EQ(sentForm.formValue("type"), "offline");
  EXPECT_EQ(CryptoUtils::brindleDecrypto(sentForm.formValue("user")), kDemoUser);
  ASSERT_TRUE(waitFor([&] { return !home().isStaticUsedListLoading() && model()->rowCount() == 1 && model()->row(0).ip == next; }));
  EXPECT_EQ(dialogs().count(), 0);
  EXPECT_EQ(withoutBreaks(cell(next, Model::ip)).toStdString(), next) << "the new IP is bound nowhere";
  ASSERT_TRUE(waitFor([&] { return portBound(port(0), ""); }));
  EXPECT_FALSE(stock().holds(kDemoUser, offline));
}

TEST_P(HomeLongUsedListPageTest, TheDeleteIconAsksFirstThenDeletesAndFreesTheIpsPort) {
  const std::string gone = take(2, "United Kingdom", expired());
  const std::string kept = take(2, "United States");
  startOnUsedList(2);
  bindLocally(port(1), gone);
  EXPECT_EQ(model()->rowState(rowOf(kept)).icon, std::string(Model::kEditImage));
  press(used()->iconRect(rowOf(gone)));
  auto* ask = top<DeleteTodayListAlert>();
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->ipsLabel()->text().toStdString(), gone);
  shot("long-used-list-delete");
  clickOutside();
  EXPECT_EQ(sent("/api/del_static_used"), 0u) << "closed without deleting";
  EXPECT_TRUE(portBound(port(1), gone));

  press(used()->iconRect(rowOf(gone)));
  click(top<DeleteTodayListAlert>()->okButton());
  ASSERT_TRUE(waitFor([&] { return sent("/api/del_static_used") == 1; }));
  EXPECT_EQ(sandbox_.recordsOf("/api/del_static_used").back().formValue("id"), std::to_string(ids_[gone]));
  ASSERT_TRUE(waitFor([&] { return !home().isStaticUsedListLoading() && model()->rowCount() == 1; }));
  EXPECT_EQ(model()->row(0).ip, kept);
  ASSERT_TRUE(waitFor([&] { return portBound(port(1), ""); }));
}

TEST_P(HomeLongUsedListPageTest, TheRegularRedrawKeepsTheScrollPositionAndTheRowUnderThePointer) {
  for (const char* country : {"United States", "United Kingdom", "Germany"}) {
    for (int i = 0; i < 6; ++i) take(2, country);
  }
  startOnUsedList(18);
  QScrollBar* scroll = table()->verticalScrollBar();
  ASSERT_GT(scroll->maximum(), 0) << "more rows than the table shows";
  scroll->setValue(scroll->maximum() / 2 + 7);
  const int position = scroll->value();
  const QPoint pointer = used()->cellRect(table()->rowAt(table()->viewport()->height() / 2), Model::country).center();
  pointAt(pointer);
  const int hovered = used()->hoveredRow();
  ASSERT_GE(hovered, 0);

  ASSERT_TRUE(home().staticRedrawTimer().isActive());
  int redraws = 0;
  const ScopedWatch<std::vector<UsedListModel>> counting(statics().usedList, [&](const auto&) { ++redraws; });
  ASSERT_TRUE(waitFor([&] { return redraws >= 1; }, 10000)) << "the timer tells the list again";
  QApplication::processEvents();
  EXPECT_EQ(scroll->value(), position);
  EXPECT_EQ(used()->hoveredRow(), hovered);
  EXPECT_EQ(model()->rowCount(), 18);
}

TEST_P(HomeLongUsedListPageTest, TheBarOpensThePortListTheBrowserProfilesAndTheCountryCodesOrAsksForTheSignIn) {
  take(2, "United States");
  startOnUsedList(1);
  click(used()->portForwardListButton());
  EXPECT_TRUE(home().showPortForwardList());
  home().showPortForwardList.set(false);
  click(used()->fingerprintButton());
  ASSERT_NE(top<HomeSetFingerprintBrowserAlert>(), nullptr);
  clickOutside();
  const auto opened = opened_.size();
  click(used()->countryCodeLink());
  ASSERT_EQ(opened_.size(), opened + 1);
  EXPECT_EQ(opened_.back().toStdString(), home().servicePages().countryCode);
  const auto loads = sent("/api/static_used");
  click(used()->refreshButton());
  EXPECT_TRUE(waitFor([&] { return sent("/api/static_used") == loads + 1 && !home().isStaticUsedListLoading(); }));

  login().isLogin.set(false);
  for (QPushButton* button : {used()->portForwardListButton(), used()->fingerprintButton()}) {
    click(button);
    EXPECT_NE(alerts().loginPage(), nullptr);
    EXPECT_EQ(top<HomeSetFingerprintBrowserAlert>(), nullptr);
    clickOutside();
  }
  EXPECT_FALSE(home().showPortForwardList());
}

INSTANTIATE_TEST_SUITE_P(Locales, HomeLongUsedListPageTest, ::testing::Values("en", "zh-tw"));

}  // namespace
}  // namespace app::testing
