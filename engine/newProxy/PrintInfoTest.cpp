/*
 * Checks the debug switch through captured standard output, and the joining and masking directly
 * on the returned strings.
 */
#include "newProxy/PrintInfo.h"

#include <gtest/gtest.h>

#include "newProxy/EngineState.h"

namespace engine {
namespace {

TEST(PrintInfo, WritesOnlyWhenDebugIsExactlyTrue) {
  // Case matters but surrounding blanks do not: " true " turns debug on, "True" and "TRUE" leave
  // it off.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"true", true}, {"True", false}, {"1", false}, {"false", false}, {"", false}, {"TRUE", false}, {" true ", true}};
  for (const auto& [debug, writes] : cases) {
    EngineState state;
    state.storeAccount({"u", "p", "s", "Quenby", "127.0.0.1", "r", "l", debug});
    testing::internal::CaptureStdout();
    PrintInfo(state, {"---Stop "});
    const std::string out = testing::internal::GetCapturedStdout();
    // The value's own trailing blank is kept, hence the blank before the closing bracket.
    EXPECT_EQ(out, writes ? "[---Stop ]\n" : "") << "debug '" << debug << "'";
  }
}

TEST(PrintInfo, ValuesAreJoinedByBlanksInBrackets) {
  EXPECT_EQ(formatInfoLine({"a", "b", "c"}), "[a b c]");
  EXPECT_EQ(formatInfoLine({}), "[]");
}

TEST(PrintInfo, MaskedSecretKeepsNeitherTheWholeTextNorItsTail) {
  EXPECT_EQ(maskSecret(""), "");
  EXPECT_EQ(maskSecret("alice-US-Texas-secret"), "al***(21)");
  // Six characters are under the eight needed to show a prefix.
  EXPECT_EQ(maskSecret("123456"), "***(6)");
}

}  // namespace
}  // namespace engine
