#include "mail/purge.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dos/error.h"
#include "dos/filesystem.h"
#include "exchange_fixture.h"

namespace {

namespace fs = std::filesystem;
using exchange_test::Bytes;
using exchange_test::Tree;

TEST(PurgeBoard, DeletesEveryStoredMessageFileAndResetsTheMark) {
  Tree tree;
  mail_test::WriteBytes(tree.Net("HI-WATER.MRK"), {0x20, 0x00, 0x55});
  for (const std::string name : {"1.MSG", "2.MSG", "17.msg", "18.MSG", "INFO.MSG", "KEEP.TXT",
                                 "A-LONG-HOST-NAME-INDEED.MSG"}) {
    mail_test::WriteBytes(tree.Net(name), Bytes(190, 0));
  }
  fs::permissions(tree.Net("18.MSG"), fs::perms::owner_read | fs::perms::group_read);
  dos::SetAttributes(tree.Net("INFO.MSG"), dos::attr::Hidden | dos::attr::System);
  fs::create_directory(tree.Net("5.MSG"));
  mail::PurgeBoard(tree.board, tree.config);

  EXPECT_EQ(tree.NetFiles(), std::vector<std::string>{"KEEP.TXT"});
  EXPECT_TRUE(fs::is_directory(tree.Net("5.MSG")));
  EXPECT_EQ(tree.Read("NET", "HI-WATER.MRK"), (Bytes{0x01, 0x00})) << "a damaged mark is written whole";
  EXPECT_EQ(mail::State().BoardTally, 6);
  EXPECT_EQ(mail::State().TotalCount, 6);
  EXPECT_EQ(mail::State().DoneCount, 6);
  EXPECT_TRUE(exchange_test::ScreenShows("Purging Complete"));
  EXPECT_FALSE(exchange_test::ScreenShows("DEED.MSG")) << "a long name is cut to its cell";
}

TEST(PurgeBoard, EmptyDirectorySetsTheMarkOnly) {
  Tree tree;
  tree.SetMark(9);
  mail::PurgeBoard(tree.board, tree.config);
  EXPECT_EQ(tree.Mark(), 1);
  EXPECT_EQ(mail::State().BoardTally, 0);
  EXPECT_TRUE(exchange_test::ScreenShows("Purging Complete"));
}

TEST(PurgeBoard, MissingMarkStopsBeforeAnythingIsDeleted) {
  Tree tree;
  mail_test::WriteBytes(tree.Net("3.MSG"), Bytes(190, 0));
  try {
    mail::PurgeBoard(tree.board, tree.config);
    ADD_FAILURE() << "no run-time error";
  } catch (const dos::RuntimeError& e) {
    EXPECT_EQ(e.Error(), dos::DosError::FileNotFound);
  }
  EXPECT_EQ(tree.NetFiles(), std::vector<std::string>{"3.MSG"});
  EXPECT_EQ(tree.Find("NET", "HI-WATER.MRK"), "");
}

TEST(PurgeBoard, SymbolicLinkIsDeletedAndItsTargetLeftAlone) {
  Tree tree;
  tree.SetMark(4);
  const std::string target = tree.Msgs("KEPT.DAT");
  mail_test::WriteBytes(target, Bytes(200, 'k'));
  fs::permissions(target, fs::perms::owner_read);
  fs::create_symlink(target, tree.Net("4.MSG"));
  mail::PurgeBoard(tree.board, tree.config);
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree.Net("4.MSG"))));
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read);
  EXPECT_EQ(mail_test::ReadBytes(target), Bytes(200, 'k'));
}

}  // namespace
