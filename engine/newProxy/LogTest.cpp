/*
 * Drives rotation with real files in a temporary directory, then checks their number, size and
 * mode, and that the surviving lines have no gap. The log target is shared by the process, so it
 * goes back to standard output before the files are read.
 */
#include "newProxy/Log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string contentOf(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Log, RotatesAtItsSizeKeepingWholeLinesInOrder) {
  const fs::path directory = fs::temp_directory_path() / ("quenby-log-" + std::to_string(::getpid()));
  fs::create_directories(directory);
  const fs::path log = directory / "engine.log";
  ASSERT_EQ(logToFile(log.string(), 1000, 2), "");
  // Each line is 5 + 4 + 38 = 47 bytes, 48 with its newline: 20 lines (960 bytes) fit and the 21st
  // rotates. A hundred lines make five files, and the last three keep 1040 to 1099.
  for (int i = 0; i < 100; ++i) logLine("line " + std::to_string(1000 + i) + std::string(38, '.'));
  logToStandardOutput();

  EXPECT_TRUE(fs::exists(log.string() + ".1"));
  EXPECT_TRUE(fs::exists(log.string() + ".2"));
  EXPECT_FALSE(fs::exists(log.string() + ".3")) << "only two older files are kept";
  struct stat info {};
  ASSERT_EQ(::stat(log.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // The newest lines, whole and in order, across the files from oldest to newest.
  const std::string all = contentOf(log.string() + ".2") + contentOf(log.string() + ".1") + contentOf(log);
  for (const auto& file : {log.string() + ".2", log.string() + ".1", log.string()}) {
    EXPECT_LE(fs::file_size(file), 1000u) << file;
    EXPECT_EQ(contentOf(file).back(), '\n') << file;
  }
  EXPECT_NE(all.find("line 1099"), std::string::npos);
  const auto first = all.find("line ");
  // Skips the 5 characters of "line " to read the number.
  const int firstNumber = std::stoi(all.substr(first + 5, 4));
  for (int i = firstNumber; i < 1100; ++i) {
    EXPECT_NE(all.find("line " + std::to_string(i)), std::string::npos) << i;
  }
  EXPECT_GT(firstNumber, 1000) << "the oldest lines went";
  fs::remove_all(directory);
}

}  // namespace
}  // namespace engine
