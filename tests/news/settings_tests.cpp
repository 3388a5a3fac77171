#include "news/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "q-news-settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path Write(const std::string& text) {
    const fs::path file = dir_ / "q-news.toml";
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  fs::path dir_;
};

TEST_F(SettingsTest, TheExampleFileSetsEveryKey) {
  const news::Settings settings = news::LoadSettings("examples/q-news.toml");
  EXPECT_EQ(settings.listen, (std::vector<std::string>{"127.0.0.1:1119", "[::1]:1119"}));
  EXPECT_EQ(settings.listen_tls, std::vector<std::string>{"127.0.0.1:1563"});
  EXPECT_EQ(settings.domain, "bbs.example.org");
  EXPECT_EQ(settings.certificate, "/etc/ssl/certs/bbs.example.org.pem");
  EXPECT_EQ(settings.key, "/etc/ssl/private/bbs.example.org.key");
  EXPECT_EQ(settings.public_boards, std::set<int>{2});
  EXPECT_EQ(settings.private_boards, std::set<int>{1});
  EXPECT_EQ(settings.anonymous_boards, std::set<int>{3});
  EXPECT_EQ(settings.hidden_boards, std::set<int>{4});
  EXPECT_EQ(settings.names, (std::map<int, std::string>{{1, "bbs.email"}, {2, "local.general"}}));
  const news::Limits& limits = settings.limits;
  EXPECT_EQ(limits.connections, 64);
  EXPECT_EQ(limits.per_address, 8);
  EXPECT_EQ(limits.command_line, 512u);
  EXPECT_EQ(limits.article_line, 998u);
  EXPECT_EQ(limits.article_bytes, 65536u);
  EXPECT_EQ(limits.idle_seconds, 600);
  EXPECT_EQ(limits.stall_seconds, 60);
}

TEST_F(SettingsTest, KeysLeftOutKeepTheirDefaults) {
  news::Settings settings = news::LoadSettings(Write("# nothing set\n"));
  EXPECT_TRUE(settings.listen.empty());
  EXPECT_TRUE(settings.names.empty());
  EXPECT_EQ(settings.limits.connections, 64);
  EXPECT_EQ(settings.limits.per_address, 8);

  settings = news::LoadSettings(Write("[limits]\nconnections = 4\narticle_bytes = 1024\n"));
  EXPECT_EQ(settings.limits.connections, 4);
  EXPECT_EQ(settings.limits.per_address, 4) << "the default per address never exceeds the total";
  EXPECT_EQ(settings.limits.article_bytes, 1024u);
}

TEST_F(SettingsTest, RelativeTlsPathsAreTakenFromTheSettingsFolder) {
  const news::Settings settings = news::LoadSettings(Write("certificate = \"tls/cert.pem\"\nkey = \"/keys/key.pem\"\n"));
  EXPECT_EQ(settings.certificate, fs::absolute(dir_) / "tls/cert.pem");
  EXPECT_EQ(settings.key, "/keys/key.pem");
}

// Each refusal names the file and the line, says what is wrong and how to
// mend it.
TEST_F(SettingsTest, RefusesWhatItCannotServeNamingLineProblemAndFix) {
  const struct {
    std::string text;
    int line;
    std::vector<std::string> words;
  } cases[] = {
      {"listen = [\"127.0.0.1:1119\"]\nlisen = []\n", 2, {"`lisen` is no setting", "listen_tls", "[limits]"}},
      {"listen = \"127.0.0.1:1119\"\n", 1, {"must be an array", "listen = [\"127.0.0.1:1119\"]"}},
      {"listen = [\n  \"127.0.0.1\",\n]\n", 2, {"\"127.0.0.1\", which is no ADDRESS:PORT"}},
      {"listen = [\"127.0.0.1:70000\"]\n", 1, {"no ADDRESS:PORT", "1 to 65535"}},
      {"listen = [\"127.0.0.1:119\"]\nlisten_tls = [\"127.0.0.1:119\"]\ncertificate = \"c\"\nkey = \"k\"\n",
       2, {"listed twice"}},
      {"listen = [1119]\n", 1, {"quoted text"}},
      {"public = [2, 3]\n\nprivate = [1,\n 3]\n", 4, {"board 3 is in `private` and in `public` (line 1)", "one kind only"}},
      {"hidden = [0]\n", 1, {"holds 0, which is no board number", "1 (the first board"}},
      {"anonymous = [\"2\"]\n", 1, {"no board number"}},
      {"public = 2\n", 1, {"`public` must be an array", "public = [1, 2]"}},
      {"[names]\n1 = \"Local.General\"\n", 2, {"\"Local.General\" is no newsgroup name", "lower-case"}},
      {"[names]\n1 = \"local..general\"\n", 2, {"no newsgroup name"}},
      {"[names]\n1 = \"local.gen eral\"\n", 2, {"no newsgroup name"}},
      {"[names]\ngeneral = \"local.general\"\n", 2, {"`general`, which is no board number"}},
      {"[names]\n1 = \"local.a\"\n01 = \"local.b\"\n", 3, {"board 1 is named twice"}},
      {"[names]\n1 = \"local.a\"\n2 = \"local.a\"\n", 3, {"\"local.a\" names board 1 and board 2"}},
      {"[names]\n1 = 5\n", 2, {"quoted text"}},
      {"names = [1]\n", 1, {"`names` must be a table"}},
      {"[limits]\nconnections = 0\n", 2, {"connections = 0 is out of bounds", "from 1 to 10000"}},
      {"[limits]\narticle_bytes = 1000000000\n", 2, {"article_bytes = 1000000000", "16777216"}},
      {"[limits]\ncommand_line = 100\n", 2, {"command_line = 100", "from 512"}},
      {"[limits]\nidle_seconds = \"600\"\n", 2, {"idle_seconds must be a whole number, not '600'", "from 1 to 86400"}},
      {"[limits]\nidle_seconds = 1.5\n", 2, {"whole number, not 1.5"}},
      {"[limits]\nconections = 10\n", 2, {"`conections`, which is no limit", "per_address"}},
      {"[limits]\nconnections = 4\nper_address = 8\n", 3, {"per_address = 8 is more than connections = 4"}},
      {"certificate = \"/etc/c.pem\"\n", 1, {"`key` is not", "give both"}},
      {"key = \"\"\n", 1, {"`key` is empty"}},
      {"listen_tls = [\"0.0.0.0:563\"]\n", 1, {"`listen_tls` needs a certificate"}},
      {"domain = \"bbs example.org\"\n", 1, {"is no domain name"}},
      {"domain = \"bbs.example.org\\r\\nX-Evil: 1\"\n", 1, {"is no domain name"}},
      {"public = [1\n", 1, {"this is not TOML"}},
  };
  for (const auto& [text, line, words] : cases) {
    const fs::path file = Write(text);
    try {
      news::LoadSettings(file);
      ADD_FAILURE() << "accepted:\n" << text;
    } catch (const news::SettingsError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind(file.string() + ":" + std::to_string(line) + ": ", 0), 0u) << message;
      for (const std::string& word : words) EXPECT_NE(message.find(word), std::string::npos) << message << "\nlacks " << word;
    }
  }
}

TEST_F(SettingsTest, AFileThatCannotBeReadIsNamed) {
  for (const fs::path& file : {dir_ / "missing.toml", dir_}) {
    try {
      news::LoadSettings(file);
      ADD_FAILURE() << file;
    } catch (const news::SettingsError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(file.string() + ": ", 0), 0u) << error.what();
    }
  }
}

TEST(KindOfTest, TheSettingsDecideElseTheNetType) {
  news::Settings settings;
  settings.hidden_boards = {1};
  settings.anonymous_boards = {2};
  settings.private_boards = {3};
  settings.public_boards = {4};
  const struct {
    int board;
    bool networked;
    news::BoardKind kind;
  } cases[] = {
      {1, true, news::BoardKind::Hidden},     {2, false, news::BoardKind::Anonymous},
      {3, true, news::BoardKind::Private},    {4, false, news::BoardKind::Public},
      {5, true, news::BoardKind::Public},     {5, false, news::BoardKind::Private},
  };
  for (const auto& [board, networked, kind] : cases) {
    EXPECT_EQ(news::KindOf(settings, board, networked), kind) << board << " " << networked;
  }
}

}  // namespace
