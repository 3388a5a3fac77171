#include "news/privileges.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What `body` reports from a forked child, so that the test process keeps
// root whatever the child becomes.
std::string InChild(const std::function<std::string()>& body) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    std::string report;
    try {
      report = body();
    } catch (const std::exception& error) {
      report = std::string("error: ") + error.what();
    }
    const ssize_t written = write(pipe_fds[1], report.data(), report.size());
    _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
  }
  close(pipe_fds[1]);
  std::string report;
  char buffer[512];
  for (ssize_t got; (got = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(got));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return report;
}

// The ids and groups the process runs with, and whether root comes back.
std::string Identity() {
  uid_t ruid, euid, suid;
  gid_t rgid, egid, sgid;
  getresuid(&ruid, &euid, &suid);
  getresgid(&rgid, &egid, &sgid);
  std::vector<gid_t> groups(static_cast<std::size_t>(getgroups(0, nullptr)));
  getgroups(static_cast<int>(groups.size()), groups.data());
  std::string text = "uid " + std::to_string(ruid) + " " + std::to_string(euid) + " " + std::to_string(suid) + " gid " +
                     std::to_string(rgid) + " " + std::to_string(egid) + " " + std::to_string(sgid) + " groups";
  for (gid_t group : groups) text += " " + std::to_string(group);
  if (setuid(0) == 0) text += " ROOT AGAIN";
  return text;
}

class PrivilegesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "changing the user needs root";
    std::string pattern = (fs::temp_directory_path() / "q-news-owner-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    tree_ = pattern;
    // A file only root may read: the child must lose it.
    std::ofstream(tree_ / "secret") << "root only\n";
    fs::permissions(tree_ / "secret", fs::perms::owner_read);
    fs::permissions(tree_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!tree_.empty()) fs::remove_all(tree_, ignored);
  }
  void Own(uid_t uid, gid_t gid) { ASSERT_EQ(chown(tree_.c_str(), uid, gid), 0); }
  // The child's identity after the drop, and whether it could still read
  // root's file.
  std::string DropAndReport() {
    return InChild([this] {
      news::DropToTreeOwner(tree_);
      const int fd = open((tree_ / "secret").c_str(), O_RDONLY);
      return Identity() + (fd >= 0 ? " READS ROOT'S FILE" : "");
    });
  }
  fs::path tree_;
};

TEST_F(PrivilegesTest, BecomesTheTreesOwnerForGood) {
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const std::string uid = std::to_string(nobody->pw_uid);
  const std::string gid = std::to_string(nobody->pw_gid);
  // nobody's groups come from the user database; a user id it does not know
  // gets the tree's group alone.
  std::vector<gid_t> groups(64);
  int count = static_cast<int>(groups.size());
  ASSERT_NE(getgrouplist("nobody", nobody->pw_gid, groups.data(), &count), -1);
  std::string nobody_groups;
  for (int i = 0; i < count; ++i) nobody_groups += " " + std::to_string(groups[static_cast<std::size_t>(i)]);

  Own(nobody->pw_uid, nobody->pw_gid);
  EXPECT_EQ(DropAndReport(), "uid " + uid + " " + uid + " " + uid + " gid " + gid + " " + gid + " " + gid + " groups" + nobody_groups);
  ASSERT_EQ(getpwuid(54321), nullptr) << "the test needs a user id without an entry";
  Own(54321, 54322);
  EXPECT_EQ(DropAndReport(), "uid 54321 54321 54321 gid 54322 54322 54322 groups 54322");
  EXPECT_EQ(geteuid(), 0u) << "the test process itself keeps root";
}

TEST_F(PrivilegesTest, RefusesATreeThatBelongsToRoot) {
  for (const auto& [uid, gid] : {std::pair<uid_t, gid_t>{0, 0}, {54321, 0}}) {
    Own(uid, gid);
    const std::string report = DropAndReport();
    EXPECT_EQ(report.rfind("error: the BBS tree " + tree_.string() + " belongs to root", 0), 0u) << report;
    EXPECT_NE(report.find("never serves as root: chown -R USER:GROUP " + tree_.string() + " and run it again"),
              std::string::npos)
        << report;
  }
}

TEST_F(PrivilegesTest, AnotherUserStaysAsItIs) {
  Own(54321, 54321);
  const std::string report = InChild([this] {
    const gid_t group = 54330;
    if (setgroups(1, &group) != 0 || setresgid(group, group, group) != 0 || setresuid(54330, 54330, 54330) != 0) {
      return std::string("cannot set up the user");
    }
    news::DropToTreeOwner(tree_);
    return Identity();
  });
  EXPECT_EQ(report, "uid 54330 54330 54330 gid 54330 54330 54330 groups 54330");
}

}  // namespace
