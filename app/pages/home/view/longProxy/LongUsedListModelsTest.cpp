// The used list's and the change list's rows as their tables show them: what each row state
// makes of a used IP (colour, action, icon, right click, change type), the bound IP with its
// port, hidden and revealed passwords, and the masking of change candidates.
#include <gtest/gtest.h>

#include "CryptoUtils.h"
#include "pages/home/view/ispProxy/ListRowLook.h"
#include "pages/home/view/longProxy/LongChangeIpTableModel.h"
#include "pages/home/view/longProxy/LongUsedListTableModel.h"

namespace app {
namespace {

using Model = LongUsedListTableModel;
using RightClick = Model::RightClick;

// The translator the tests give the models: it puts the key in guillemets, so "Renew" becomes
// «Renew» and a text that skipped translation is told apart.
QString key(std::string_view k) { return QStringLiteral("«%1»").arg(QString::fromUtf8(k.data(), static_cast<qsizetype>(k.size()))); }

// A used IP with only the fields that decide its state left to the caller. The account and
// password are enciphered because the model deciphers them: id 11 comes out as "demost11" and
// "pw-11".
UsedListModel usedIp(std::int64_t id, const std::string& ip, std::int64_t expired, const std::string& offline,
                     std::int64_t replace) {
  UsedListModel row;
  row.id = id;
  row.ip = ip;
  row.country = "Japan";
  row.state = "Tokyo";
  row.city = "Tokyo";
  row.is_expire = expired;
  row.is_offline = offline;
  row.is_replace = replace;
  row.isp_type = 1;
  row.account = CryptoUtils::brindleEncrypto("demost" + std::to_string(id));
  row.password = CryptoUtils::brindleEncrypto("pw-" + std::to_string(id));
  row.create_time = "2026-01-02 03:04:05";
  row.expire_time = "2026-02-01 03:04:05";
  return row;
}

// A port forward that relays the given IP; the fields not set here keep their defaults.
PortForwardModel bound(const std::string& port, const std::string& ip) {
  PortForwardModel entry;
  entry.type = 5;
  entry.port = port;
  entry.bindIP = ip;
  return entry;
}

// Calls stateOf() directly, without a model, since it depends only on the row and the ports passed
// in. The entry for port 30003 belongs to none of the rows, so no case expects it.
TEST(LongUsedListRowStateTest, EachStateHasItsColourActionIconAndRightClick) {
  const std::vector<PortForwardModel> ports{bound("30001", "100.64.88.1"), bound("30002", "100.64.88.5"),
                                            PortForwardModel{0, "30003", {}, std::string(), {}, {}, {}, {}, {}}};
  struct Case {
    const char* name;
    UsedListModel row;
    const char* colour;
    const char* action;
    const char* icon;
    RightClick rightClick;
    const char* changeType;
    std::optional<std::string> port;
  };
  // The mixed cases settle which condition wins. Offline beats expired for the action and change
  // type, and an unavailable row keeps the offline colour even when port 30002 relays it. A
  // replaceable row asks for "Change" yet keeps the edit icon, the menu and the type "online".
  const Case cases[] = {
      {"available and bound", usedIp(1, "100.64.88.1", 0, "0", 0), ListRowLook::kAccent, "Renew", Model::kEditImage,
       RightClick::menu, "online", "30001"},
      {"available and free", usedIp(2, "100.64.88.2", 0, "0", 0), ListRowLook::kNormal, "Renew", Model::kEditImage,
       RightClick::menu, "online", std::nullopt},
      {"expired", usedIp(3, "100.64.88.3", 1, "0", 0), ListRowLook::kOffline, "Renew", Model::kDeleteImage,
       RightClick::renewal, "online", std::nullopt},
      {"offline and expired", usedIp(4, "100.64.88.4", 1, "1", 0), ListRowLook::kOffline, "Change",
       Model::kDeleteImage, RightClick::renewal, "offline", std::nullopt},
      {"offline and bound", usedIp(5, "100.64.88.5", 0, "1", 0), ListRowLook::kOffline, "Change", Model::kDeleteImage,
       RightClick::renewal, "offline", "30002"},
      {"replaceable and up", usedIp(6, "100.64.88.6", 0, "0", 1), ListRowLook::kNormal, "Change", Model::kEditImage,
       RightClick::menu, "online", std::nullopt},
      {"an offline text other than 1 counts as up", usedIp(7, "100.64.88.7", 0, "true", 0), ListRowLook::kNormal,
       "Renew", Model::kEditImage, RightClick::menu, "online", std::nullopt},
  };
  for (const Case& c : cases) {
    const Model::RowState state = Model::stateOf(c.row, ports);
    EXPECT_EQ(state.colour, QColor(c.colour)) << c.name;
    // The action and the icon are C strings: EXPECT_STREQ compares their characters, where
    // EXPECT_EQ would compare addresses.
    EXPECT_STREQ(state.actionKey, c.action) << c.name;
    EXPECT_STREQ(state.icon, c.icon) << c.name;
    EXPECT_EQ(state.rightClick, c.rightClick) << c.name;
    EXPECT_EQ(state.changeType, c.changeType) << c.name;
    EXPECT_EQ(state.boundPort, c.port) << c.name;
  }
}

// Takes one model through a sequence, so the order of the steps matters: what is revealed or
// hovered in one step still holds in the next. Row 0 is available and bound, row 1 offline and
// expired.
TEST(LongUsedListTableModelTest, ShowsTheBoundPortAfterTheIpAndPasswordsOnlyWhenRevealed) {
  // Both lists are declared before the model, which keeps references to them and watches them, so
  // they are destroyed after it.
  Observable<std::vector<UsedListModel>> rows{{usedIp(11, "100.64.88.11", 0, "0", 0), usedIp(12, "100.64.88.12", 1, "1", 0)}};
  Observable<std::vector<PortForwardModel>> ports{{bound("30005", "100.64.88.11")}};
  Model model(rows, ports, key);
  ASSERT_EQ(model.rowCount(), 2);
  ASSERT_EQ(model.columnCount(), Model::kColumns);
  // Reads through index() and data(), the way a view does, instead of calling the model's own
  // accessors.
  const auto shown = [&](int row, int column) { return model.index(row, column).data().toString(); };
  // The break points are taken out to compare the text, and the next check makes sure they were
  // there.
  EXPECT_EQ(QString(shown(0, Model::ip)).remove(QChar(0x200B)), QStringLiteral("100.64.88.11(30005)"));
  EXPECT_TRUE(shown(0, Model::ip).contains(QChar(0x200B))) << "the IP may wrap anywhere";
  EXPECT_EQ(QString(shown(1, Model::ip)).remove(QChar(0x200B)), QStringLiteral("100.64.88.12"));
  EXPECT_EQ(shown(0, Model::ispType), key("单ISP"));
  EXPECT_EQ(shown(0, Model::userName), QStringLiteral("demost11"));
  EXPECT_EQ(shown(0, Model::operate), key("Renew"));
  EXPECT_EQ(shown(1, Model::operate), key("Change"));
  // The action keeps the accent colour in its column whatever the row's state; the other columns
  // take the row's colour, as the country of row 1 shows.
  EXPECT_EQ(model.index(0, Model::operate).data(Qt::ForegroundRole).value<QColor>(), QColor(ListRowLook::kAccent));
  EXPECT_EQ(model.index(1, Model::country).data(Qt::ForegroundRole).value<QColor>(), QColor(ListRowLook::kOffline));

  // Hidden until revealed, and a redraw of the list keeps what was revealed.
  EXPECT_EQ(shown(0, Model::password), QString::fromUtf8(Model::kMask));
  // The argument is the used IP's id, not a row number: 11 is row 0, so row 1 with id 12 must stay
  // masked.
  model.setRevealed(11, true);
  EXPECT_EQ(shown(0, Model::password), QStringLiteral("pw-11"));
  EXPECT_EQ(shown(1, Model::password), QString::fromUtf8(Model::kMask));
  EXPECT_EQ(model.index(0, Model::password).data(Model::kIconRole).toString(), QStringLiteral("images/show_password.png"));
  // The update leaves the rows as they are; the revealed ids are not among what rebuild() clears,
  // so the password stays readable.
  rows.update([](auto&) {});
  EXPECT_EQ(shown(0, Model::password), QStringLiteral("pw-11"));
  model.setRevealed(11, false);
  EXPECT_EQ(shown(0, Model::password), QString::fromUtf8(Model::kMask));

  // The edit icon under the pointer turns blue; a deleted row's icon does not.
  model.setEditHover(11);
  EXPECT_EQ(model.index(0, Model::operate).data(Model::kIconRole).toString(), QString::fromLatin1(Model::kEditHoverImage));
  // The model holds one hovered id, so this also takes the hover from 11. Row 12 isn't available
  // and keeps its delete icon.
  model.setEditHover(12);
  EXPECT_EQ(model.index(1, Model::operate).data(Model::kIconRole).toString(), QString::fromLatin1(Model::kDeleteImage));

  // Freed elsewhere: the port goes and the row takes the ordinary colour.
  ports.set({});
  // With no port forwards left, stateOf() finds no port for the IP: the "(30005)" is gone and the
  // accent colour gives way to the normal one.
  EXPECT_EQ(QString(shown(0, Model::ip)).remove(QChar(0x200B)), QStringLiteral("100.64.88.11"));
  EXPECT_EQ(model.index(0, Model::ip).data(Qt::ForegroundRole).value<QColor>(), QColor(ListRowLook::kNormal));
}

// The first two parts stay and what follows becomes two masks, so three parts are enough: "1.2.3"
// gives "1.2.***.***", while "1.2" and "gate" have nothing after a second dot and stay whole.
TEST(LongChangeIpTableModelTest, MasksTheLastTwoNumbersOfACandidateAndKeepsShorterTextsWhole) {
  struct Case {
    std::string ip, shown;
  };
  const Case cases[] = {{"203.0.113.7", "203.0.***.***"}, {"1.2", "1.2"}, {"1.2.3", "1.2.***.***"}, {"gate", "gate"}};
  std::vector<LineModel> lines;
  for (const Case& c : cases) {
    LineModel line;
    // Enciphered first, because the model expects the IP in that form and deciphers it for
    // display.
    line.ip = CryptoUtils::brindleEncrypto(c.ip);
    line.country = "Japan";
    lines.push_back(line);
  }
  // An IP that can't be deciphered. It is added after the cases, so their row numbers still match
  // their indexes.
  LineModel garbled;
  garbled.ip = "not brindle text";
  lines.push_back(garbled);
  Observable<std::vector<LineModel>> list{lines};
  LongChangeIpTableModel model(list, key);
  // One row more than the cases, for the garbled line; a line that can't be read still keeps its
  // row.
  ASSERT_EQ(model.rowCount(), static_cast<int>(std::size(cases)) + 1);
  for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
    EXPECT_EQ(model.index(row, LongChangeIpTableModel::ip).data().toString().toStdString(), cases[row].shown);
  }
  // Row 4 is the garbled line, right after the four cases; the number has to move if a case is
  // added.
  EXPECT_EQ(model.index(4, LongChangeIpTableModel::ip).data().toString(), QString()) << "never shown as an IP";
  // No ping was set on the line, so the default text is expected.
  EXPECT_EQ(model.index(0, LongChangeIpTableModel::ping).data().toString(), QStringLiteral("32"));
  EXPECT_EQ(model.index(0, LongChangeIpTableModel::operate).data().toString(), key("change"));
  list.set({});
  EXPECT_EQ(model.rowCount(), 0);
}

}  // namespace
}  // namespace app
