// A fresh BBS home for each test: a temporary directory mapped as drive C:,
// the working directory C:\BBS, the clock fixed at 06/02/95 14:03:27 and the
// console writing to its model only.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "console/testing.h"
#include "dos/clock.h"
#include "dos/fault.h"
#include "dos/name_cache.h"
#include "initializer/initializer.h"

namespace initializer_test {

namespace fs = std::filesystem;

class InitializerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "indata_test_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = fs::canonical(pattern);
    fs::create_directory(root_ / "BBS");
    ::setenv("QUI_DRIVES", ("C=" + root_.string()).c_str(), 1);
    ::unsetenv("QUI_NEWCASE");
    ::unsetenv("QUI_SYSOP_PASSWORD");
    EnterDirectory(root_ / "BBS");
    dos::SetClockForTesting(dos::DateTime{1995, 6, 2, 5, 14, 3, 27, 0});
    console::testing::UseModelOnly();
  }
  void TearDown() override {
    dos::testing::ResetFaults();
    dos::SetClockForTesting(std::nullopt);
    ::unsetenv("QUI_DRIVES");
    ::unsetenv("QUI_SYSOP_PASSWORD");
    fs::current_path(old_cwd_);
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(root_, ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(root_, ignored);
  }

  void EnterDirectory(const fs::path& directory) {
    fs::current_path(directory);
    dos::detail::ForgetListings();
  }

  // Runs q-indata with `args` after the program name.
  int Run(const std::vector<std::string>& args) {
    std::vector<std::string> line = {"q-indata"};
    line.insert(line.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : line) argv.push_back(word.data());
    return initializer::RunInitializer(argv);
  }

  // The names of the files in the working directory.
  std::set<std::string> FilesHere() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::current_path())) names.insert(entry.path().filename());
    return names;
  }
  std::vector<std::uint8_t> Bytes(const fs::path& name) const {
    std::ifstream in(fs::current_path() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // All screen rows, joined by newlines, trailing blanks removed.
  static std::string ScreenText() {
    std::string text;
    for (int row = 1; row <= 25; ++row) {
      std::string line = console::testing::RowText(row);
      line.erase(line.find_last_not_of(' ') + 1);
      text += line + "\n";
    }
    return text;
  }

  fs::path root_;

 private:
  fs::path old_cwd_;
};

}  // namespace initializer_test
