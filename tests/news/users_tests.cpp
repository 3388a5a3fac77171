#include "news/users.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "news/users_names.h"
#include "records/user_record.h"

namespace {

namespace fs = std::filesystem;
using Users = std::vector<std::pair<std::string, std::string>>;  // CP437 name, password

class UsersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "q-news-users-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    list_ = dir_ / "USER.LST";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // USER.LST records as the BBS keeps them: every other field as q-indata
  // writes it.
  static std::string Records(const Users& users) {
    std::string bytes;
    for (const auto& [name, password] : users) {
      records::UserRecord user = records::DefaultUserRecord("12/25/26", "BRANE");
      user.UserName = name;
      user.Password = password;
      const auto image = user.Encode();
      bytes.append(image.begin(), image.end());
    }
    return bytes;
  }
  void WriteList(const std::string& bytes, const fs::path& file) const { std::ofstream(file, std::ios::binary) << bytes; }
  fs::path dir_;
  fs::path list_;
};

TEST_F(UsersTest, NamesMatchWithoutCaseAndPasswordsExactly) {
  WriteList(Records({{"SYSOP", "BRANE"},
                     {"J\x81rgen M\x81ller", "geheim"},  // Jürgen Müller in CP437
                     {"", "nameless"},
                     {"   ", "blank"},
                     {"Lock Out", ""},
                     {"Jane Doe", "first"},
                     {"JANE DOE", "second"}}),
            list_);
  news::UserDirectory users(list_);
  const struct {
    std::string name, password;
    std::optional<std::string> user;
  } cases[] = {
      {"SYSOP", "BRANE", "SYSOP"},
      {"sysop", "BRANE", "SYSOP"},
      {"sysop", "brane", std::nullopt},
      {"SYSOP", "BRANE ", std::nullopt},
      {"SYSOP ", "BRANE", std::nullopt},
      {"nobody", "BRANE", std::nullopt},
      {"J\xC3\xBCrgen M\xC3\xBCller", "geheim", "J\xC3\xBCrgen M\xC3\xBCller"},  // the name comes back in UTF-8
      {"J\xC3\x9CRGEN M\xC3\x9CLLER", "geheim", "J\xC3\xBCrgen M\xC3\xBCller"},  // JÜRGEN MÜLLER
      {"JURGEN MULLER", "geheim", std::nullopt},
      {"J\x81rgen M\x81ller", "geheim", std::nullopt},  // CP437 bytes are not UTF-8
      {"", "nameless", std::nullopt},
      {"   ", "blank", std::nullopt},
      {"Lock Out", "", std::nullopt},
      {"Jane Doe", "second", "JANE DOE"},  // each record is a login of its own
      {"jane doe", "first", "Jane Doe"},
      {std::string(40, 'S'), "BRANE", std::nullopt},
      {"SYSOP", "BRANE" + std::string(30, 'x'), std::nullopt},
  };
  for (const auto& [name, password, user] : cases) {
    EXPECT_EQ(users.Verify(name, password), user) << name << " / " << password;
  }
  EXPECT_EQ(users.Problem(), "");
}

TEST_F(UsersTest, AChangedListCountsAtOnce) {
  // Old time stamps, as a copy with -p leaves them: the reading is kept.
  const auto stamp = fs::last_write_time(dir_) - std::chrono::hours(1);
  WriteList(Records({{"SYSOP", "BRANE"}, {"Jane Doe", "old"}}), list_);
  fs::last_write_time(list_, stamp);
  news::UserDirectory users(list_);
  EXPECT_TRUE(users.Verify("Jane Doe", "old"));

  // Changed in place: same size, same modification time.
  WriteList(Records({{"SYSOP", "BRANE"}, {"Jane Doe", "new"}}), list_);
  fs::last_write_time(list_, stamp);
  EXPECT_FALSE(users.Verify("Jane Doe", "old"));
  EXPECT_TRUE(users.Verify("Jane Doe", "new"));

  // Replaced by another file.
  const fs::path work = dir_ / "USER.NEW";
  WriteList(Records({{"SYSOP", "BRANE"}, {"John Roe", "pw"}}), work);
  fs::rename(work, list_);
  EXPECT_FALSE(users.Verify("Jane Doe", "new"));
  EXPECT_TRUE(users.Verify("John Roe", "pw"));

  // The BBS adding a record: the whole ones count, the half-written one not.
  const std::string third = Records({{"Half Done", "pw"}});
  WriteList(Records({{"SYSOP", "BRANE"}, {"John Roe", "pw"}}) + third.substr(0, 100), list_);
  EXPECT_TRUE(users.Verify("John Roe", "pw"));
  EXPECT_FALSE(users.Verify("Half Done", "pw"));
}

TEST_F(UsersTest, WithoutAReadableListNobodyLogsIn) {
  std::vector<std::string> log;
  news::UserDirectory users(list_, [&log](const std::string& line) { log.push_back(line); });
  const std::string unreadable = list_.string() + " cannot be read (No such file or directory): nobody can log in";
  const std::string readable = list_.string() + " can be read again: logins work";
  EXPECT_FALSE(users.Verify("SYSOP", "BRANE"));
  EXPECT_FALSE(users.Verify("SYSOP", "BRANE"));
  EXPECT_EQ(users.Problem(), unreadable);
  EXPECT_EQ(log, std::vector<std::string>{unreadable}) << "logged once, not at every login";

  WriteList(Records({{"SYSOP", "BRANE"}}), list_);
  EXPECT_EQ(users.Verify("SYSOP", "BRANE"), "SYSOP");
  EXPECT_FALSE(users.Verify("SYSOP", "wrong"));
  EXPECT_EQ(users.Problem(), "");
  EXPECT_EQ(log, (std::vector<std::string>{unreadable, readable}));

  fs::remove(list_);
  EXPECT_FALSE(users.Verify("SYSOP", "BRANE")) << "a list that is gone lets no one in";
  EXPECT_EQ(log, (std::vector<std::string>{unreadable, readable, unreadable}));
}

TEST(UserNamesTest, OneNameWhateverTheCaseOfItsLetters) {
  const struct {
    std::string utf8, cp437;
    bool same;
  } cases[] = {
      {"Jane Doe", "JANE DOE", true},
      {"\xC3\xA7\xC3\xA4\xC3\xA5\xC3\xA9\xC3\xA6\xC3\xB6\xC3\xBC\xC3\xB1", "\x80\x8E\x8F\x90\x92\x99\x9A\xA5", true},
      {"\xC3\x80lan", "\x85LAN", true},  // À, which CP437 lacks, stands for à
      {"Jane Doe", "Jane Doe ", false},
      {"Jane", "", false},
      {"", "", false},
      {"\xE2\x98\xBA", "\x01", true},  // the glyph CP437 shows for 01
      {"\x01", "\x01", false},         // a control character is no name
      {"Jane\xC3", "Jane\xC3", false},  // cut UTF-8
  };
  for (const auto& [utf8, cp437, same] : cases) EXPECT_EQ(news::SameUserName(utf8, cp437), same) << utf8;
}

}  // namespace
