/*
 * Checks how LoginModel is read from JSON and written back. One complete reply serves as the base
 * text: the table-driven cases patch it and compare the reader's outcome, while the separate tests
 * look at single fields and at the written text. A key added to the model's tables therefore has
 * to be added to the reply and to the signed-out text as well.
 */
#include "pages/login/model/LoginModel.h"

#include <gtest/gtest.h>

#include "common/JsonTestSupport.h"

namespace app {
namespace {

using test::patched;
using test::ReadCase;

// A full login reply, keys in writing order, so that writing it again gives the same text.
const std::string kLoginReply =
    R"({"info":{"areas":"US","email":"ann@example.com","ip_nums":10,"level":2,"username":"ann",)"
    R"("uid":42,"pwd":"cGFzc3dvcmQ=","total_money":12.0,"all_balance":3,"google_auth":0,)"
    R"("google_bind_url":"https://example.com/bind","return_ip":1,)"
    R"("return_ip_detail":"https://example.com/returned"},)"
    R"("inviter_url":"https://example.com/invite","ip":"203.0.113.9",)"
    R"("pay_desk_url":"https://example.com/pay","s":"k1","session_id":"sess-1",)"
    R"("pay_url":{"isp":"https://example.com/isp","static":"https://example.com/static",)"
    R"("agent":"https://example.com/agent","flow":"https://example.com/flow"},)"
    R"("auth_info":{"is_open":1,"cate":"email","info":"second step"},"is_child":0})";

class LoginReadTest : public ::testing::TestWithParam<ReadCase> {};

// The patches go into the base text first, then the row's reader runs on the result. The outcome
// must match word for word, so a changed reader message breaks these rows.
TEST_P(LoginReadTest, ReaderOutcome) {
  const auto& row = GetParam();
  EXPECT_EQ(row.read(patched(row.base, row.patches)), row.expected);
}

const auto read = &test::readOutcome<LoginModel>;

// Patch values are raw JSON text: null is the JSON null, and R"("1")" is a string. An optional
// member may be absent but still rejects a wrong type, so is_child as "1" gives "is_child:
// expected integer". An optional object is strict inside once it is present: auth_info may be
// null, yet auth_info without info fails.
INSTANTIATE_TEST_SUITE_P(
    LoginModel, LoginReadTest,
    ::testing::Values(
        ReadCase{"FullReply", read, kLoginReply, {}, ""},
        ReadCase{"EmptyObjectIsSignedOut", read, "{}", {}, ""},
        ReadCase{"AuthInfoNull", read, kLoginReply, {{"auth_info", "null"}}, ""},
        ReadCase{"AuthInfoWithoutInfo", read, kLoginReply, {{"auth_info.info", "<remove>"}},
                 "auth_info.info: missing"},
        ReadCase{"WithoutIsChild", read, kLoginReply, {{"is_child", "<remove>"}}, ""},
        ReadCase{"IsChildAsText", read, kLoginReply, {{"is_child", R"("1")"}},
                 "is_child: expected integer"},
        ReadCase{"InfoWithoutAllBalance", read, kLoginReply, {{"info.all_balance", "<remove>"}}, ""},
        ReadCase{"InfoWithoutGoogleBindUrl", read, kLoginReply,
                 {{"info.google_bind_url", "<remove>"}}, "info.google_bind_url: missing"},
        ReadCase{"InfoUidNull", read, kLoginReply, {{"info.uid", "null"}}, "info.uid: null"},
        ReadCase{"InfoTotalMoneyAsText", read, kLoginReply, {{"info.total_money", R"("12")"}},
                 "info.total_money: expected real"},
        ReadCase{"InfoAsList", read, kLoginReply, {{"info", "[]"}}, "info: expected object"},
        ReadCase{"PayUrlStaticAsNumber", read, kLoginReply, {{"pay_url.static", "1"}},
                 "pay_url.static: expected text"},
        ReadCase{"PayUrlWithoutStatic", read, kLoginReply, {{"pay_url.static", "<remove>"}}, ""},
        ReadCase{"PayUrlStaticNull", read, kLoginReply, {{"pay_url.static", "null"}}, ""},
        ReadCase{"PayUrlWithoutIsp", read, kLoginReply, {{"pay_url.isp", "<remove>"}}, "pay_url.isp: missing"},
        ReadCase{"SessionIdAsNumber", read, kLoginReply, {{"session_id", "77"}},
                 "session_id: expected text"},
        ReadCase{"UnknownKeysIgnored", read, kLoginReply, {{"extra", R"({"a":1})"}}, ""}),
    test::readCaseName);

TEST(LoginModelValues, NullAndAbsentNestedKeysLeaveFieldsEmpty) {
  auto model = LoginModel::fromJson(
      patched(kLoginReply, {{"auth_info", "null"}, {"is_child", std::string(test::kRemove)}}));
  // ASSERT stops the test here, because the lines below dereference the result and must not run
  // after a failed read.
  ASSERT_TRUE(model);
  EXPECT_FALSE(model->auth_info.has_value());
  EXPECT_FALSE(model->is_child.has_value());
  ASSERT_TRUE(model->info.has_value());
  EXPECT_EQ(model->info->username, "ann");
}

// An empty optional is written as null and not left out, so the signed-out text still holds all
// nine keys in table order.
TEST(LoginModelValues, SignedOutModelWritesEveryKeyAsNull) {
  EXPECT_EQ(test::written(LoginModel{}),
            R"({"info":null,"inviter_url":null,"ip":null,"pay_desk_url":null,"s":null,)"
            R"("session_id":null,"pay_url":null,"auth_info":null,"is_child":null})");
}

// The patch turns 12.0 into the JSON integer 12, which the reader accepts for a double. Writing
// gives 12.0 again, so the result equals the unpatched reply and not the text that was read.
TEST(LoginModelValues, WholeMoneyIsWrittenBackAsReal) {
  auto model = LoginModel::fromJson(patched(kLoginReply, {{"info.total_money", "12"}}));
  ASSERT_TRUE(model);
  EXPECT_EQ(test::written(*model), kLoginReply);
}

// Goes from reply to model to text and back to a model. Equal texts alone would miss two members
// swapped in a table, since writing undoes what reading mixed up; the checks on single fields
// catch that for the fields they name.
TEST(LoginModelValues, StoredTextReadsBackIntoTheSameFields) {
  auto fromReply = test::readText<LoginModel>(kLoginReply);
  ASSERT_TRUE(fromReply);
  const std::string stored = test::written(*fromReply);
  EXPECT_EQ(stored, kLoginReply);

  auto restored = test::readText<LoginModel>(stored);
  ASSERT_TRUE(restored) << restored.error().describe();
  EXPECT_EQ(test::written(*restored), stored);
  // Comparing an optional with a plain value is false when it is empty, so this fails cleanly
  // without a separate has_value check.
  EXPECT_EQ(restored->session_id, "sess-1");
  EXPECT_EQ(restored->info->uid, 42);
  EXPECT_EQ(restored->info->pwd, "cGFzc3dvcmQ=");
  EXPECT_DOUBLE_EQ(restored->info->total_money, 12.0);
  EXPECT_EQ(restored->pay_url->static_, "https://example.com/static");
  EXPECT_EQ(restored->auth_info->cate, "email");
  EXPECT_EQ(restored->is_child, 0);
}

}  // namespace
}  // namespace app
