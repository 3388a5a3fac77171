// A fresh temporary directory as the working directory of each test, with
// the layer's settings cleared and its seams reset afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dos/clock.h"
#include "dos/fault.h"
#include "dos/name_cache.h"

namespace dos_test {

namespace fs = std::filesystem;

class DosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "dos_test_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = fs::canonical(pattern);
    fs::current_path(root_);
    ::unsetenv("QUI_DRIVES");
    ::unsetenv("QUI_NEWCASE");
    dos::detail::ForgetListings();
  }
  void TearDown() override {
    dos::testing::ResetFaults();
    dos::SetClockForTesting(std::nullopt);
    ::unsetenv("QUI_DRIVES");
    ::unsetenv("QUI_NEWCASE");
    fs::current_path(old_cwd_);
    std::error_code ignored;
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
  }

  // Writes a file behind the layer's back.
  void Put(const fs::path& relative, const std::string& bytes) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }
  std::string Bytes(const fs::path& relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool HostHas(const fs::path& relative) const { return fs::exists(fs::symlink_status(root_ / relative)); }
  std::string Root() const { return root_.string(); }

  fs::path root_;

 private:
  fs::path old_cwd_;
};

inline std::vector<std::uint8_t> ToBytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace dos_test
