// A BBS tree as q-indata leaves it once the sysop has moved BOARDS.DAT into
// SYSTEM: drive C: mapped to a temporary directory, QUI=C:\BBS, QUILLATE.DAT
// and SYSTEM\BOARDS.DAT from the default records, MSGS\ made. Each test runs
// q-boards' command lines against it and looks at the files behind the
// DOS layer's back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "boards/q_boards.h"
#include "dos/name_cache.h"
#include "records/board_record.h"
#include "records/system_config.h"

namespace boards_test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

class BoardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "q-boards-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = fs::canonical(pattern);
    bbs_ = root_ / "c" / "BBS";
    fs::create_directories(bbs_ / "SYSTEM");
    fs::create_directories(bbs_ / "MSGS");
    ::setenv("QUI_DRIVES", ("C=" + (root_ / "c").string()).c_str(), 1);
    ::setenv("QUI", "C:\\BBS", 1);
    ::unsetenv("QUI_NEWCASE");
    ::unsetenv("QUI_CHARSET");
    fs::current_path(bbs_);
    const auto config = records::DefaultSystemConfig("C:\\BBS", "12/24/26").Encode();
    Put("QUILLATE.DAT", Bytes(config.begin(), config.end()));
    Bytes boards;
    for (const records::BoardRecord& board : records::DefaultBoards()) {
      const auto bytes = board.Encode();
      boards.insert(boards.end(), bytes.begin(), bytes.end());
    }
    Put("SYSTEM/BOARDS.DAT", boards);
  }
  void TearDown() override {
    fs::current_path(previous_);
    ::unsetenv("QUI_DRIVES");
    ::unsetenv("QUI");
    ::unsetenv("QUI_CHARSET");
    std::error_code ignored;
    fs::remove_all(root_, ignored);
    dos::detail::ForgetListings();
  }

  Result Run(std::vector<std::string> words) {
    std::ostringstream out;
    std::ostringstream err;
    Result result;
    result.status = boards::RunBoards(words, out, err);
    result.out = out.str();
    result.err = err.str();
    dos::detail::ForgetListings();
    return result;
  }

  // Files below C:\BBS, written and read behind the DOS layer's back.
  void Put(const fs::path& relative, const Bytes& bytes) {
    fs::create_directories((bbs_ / relative).parent_path());
    std::ofstream(bbs_ / relative, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    dos::detail::ForgetListings();
  }
  Bytes Get(const fs::path& relative) const {
    std::ifstream in(bbs_ / relative, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Has(const fs::path& relative) const { return fs::exists(fs::symlink_status(bbs_ / relative)); }

  // Every entry of the tree with its size and bytes, to show that a
  // command changed nothing.
  std::string Snapshot() const {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      std::string line = entry.path().string();
      if (entry.is_symlink()) {
        line += " -> " + fs::read_symlink(entry.path()).string();
      } else if (entry.is_regular_file()) {
        std::ifstream in(entry.path(), std::ios::binary);
        line += " = " + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
      entries.push_back(line);
    }
    std::sort(entries.begin(), entries.end());
    std::string all;
    for (const std::string& line : entries) all += line + "\n";
    return all;
  }

  fs::path root_;
  fs::path bbs_;

 private:
  fs::path previous_;
};

inline void Put16(Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace boards_test
