// Each default builder against the file image written from the layout tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/dir_record.h"
#include "records/event_record.h"
#include "records/file_area_record.h"
#include "records/golden_files.h"
#include "records/last_caller_record.h"
#include "records/lottery_record.h"
#include "records/macro_record.h"
#include "records/network_record.h"
#include "records/nuv_record.h"
#include "records/one_liner_record.h"
#include "records/rumor_record.h"
#include "records/short_message_record.h"
#include "records/user_record.h"
#include "records/verbose_record.h"
#include "records/vote_record.h"
#include "records/zlog_record.h"

namespace {

using golden::File;

template <typename Record>
File Bytes(const Record& record) {
  const auto encoded = record.Encode();
  return {encoded.begin(), encoded.end()};
}

template <typename Container>
File AllBytes(const Container& records) {
  File file;
  for (const auto& record : records) {
    const File bytes = Bytes(record);
    file.insert(file.end(), bytes.begin(), bytes.end());
  }
  return file;
}

TEST(DefaultRecordsTests, EachBuilderMatchesItsLayoutTable) {
  const std::string date = "06/02/95";
  struct Case {
    const char* name;
    File built, expected;
  };
  const Case cases[] = {
      {"USER.LST", golden::Repeat(Bytes(records::DefaultUserRecord(date, "BRANE")), 2), golden::UserFile(date, "BRANE")},
      {"MACRO.LST", Bytes(records::DefaultMacroRecord()), golden::MacroFile()},
      {"NETWORK.DAT", Bytes(records::DefaultNetworkRecord()), golden::NetworkFile()},
      {"UPLOADS.DAT", AllBytes(records::DefaultFileAreas("C:\\BBS")), golden::UploadsFile("C:\\BBS")},
      {"SYSOP.DIR", Bytes(records::DefaultDirRecord()), golden::DirFile()},
      {"ZLOG.DAT", AllBytes(records::DefaultZLogRecords(date)), golden::ZLogFile(date)},
      {"EVENTS.DAT", Bytes(records::DefaultEventRecord()), golden::EventsFile()},
      {"LASTCALL.DAT", AllBytes(records::DefaultLastCallers(date)), golden::LastCallFile(date)},
      {"VERBOSE.DAT", Bytes(records::DefaultVerboseRecord()), golden::VerboseFile()},
      {"VOTING.DAT", golden::Repeat(Bytes(records::DefaultVoteRecord()), 20), golden::VotingFile()},
      {"SHORTMSG.DAT", Bytes(records::DefaultShortMessage(date, "14:03:27")), golden::ShortMessageFile(date, "14:03:27")},
      {"RUMOR.DAT", Bytes(records::DefaultRumorRecord(date)), golden::RumorFile(date)},
      {"NUV.DAT", golden::Repeat(Bytes(records::DefaultNuvRecord()), 20), golden::NuvFile()},
      {"ONELINER.DAT", Bytes(records::DefaultOneLinerRecord()), golden::OneLinerFile()},
      {"LOTTERY.DAT", Bytes(records::DefaultLotteryRecord(date)), golden::LotteryFile(date)},
  };
  for (const auto& [name, built, expected] : cases) {
    EXPECT_EQ(built.size(), expected.size()) << name;
    EXPECT_EQ(golden::FirstDifference(built, expected), -1) << name;
  }
}

TEST(DefaultRecordsTests, NamedFieldsReadTheDefaults) {
  const records::UserRecord user = records::DefaultUserRecord("01/01/00", "SECRET");
  EXPECT_EQ(user.UserName, "SYSOP");
  EXPECT_EQ(user.Password, "SECRET");
  const auto areas = records::DefaultFileAreas("C:\\BBS");
  EXPECT_EQ(areas[1].Description, "Miscellaneous");
  EXPECT_EQ(areas[1].DirName, "MISC");
  EXPECT_EQ(records::DefaultZLogRecords("01/01/00")[1].Date, "--/--/--");
  EXPECT_EQ(records::DefaultEventRecord().FileName, "night.bat");
  EXPECT_EQ(records::DefaultLastCallers("01/01/00")[9].Date, "01/01/00");
  EXPECT_EQ(records::DefaultVoteRecord().Choices[9], "Selection 9");
  EXPECT_EQ(records::DefaultRumorRecord("01/01/00").Text.size(), 62u);
  EXPECT_EQ(records::DefaultNuvRecord().Name, "<< No User >>");
  EXPECT_EQ(records::DefaultOneLinerRecord().Lines[15], "END");
  EXPECT_EQ(records::DefaultLotteryRecord("01/01/00").ScoreLines[9].size(), 58u);
  EXPECT_EQ(records::DefaultShortMessage("06/02/95", "14:03:27").Text.size(), 58u);
}

TEST(DefaultRecordsTests, LongTextsAreCutToTheirFields) {
  // A password over 20 characters keeps its first 20.
  const File user = Bytes(records::DefaultUserRecord("01/01/00", std::string(25, 'P') + "TAIL"));
  EXPECT_EQ(user[74], 20);
  EXPECT_EQ(user[94], 'P');
  EXPECT_EQ(user[95], 12);  // the phone text behind it is untouched
  // Upload paths over 40 characters: a 27-character working directory.
  const std::string dir = "C:\\" + std::string(24, 'W');
  const auto areas = records::DefaultFileAreas(dir);
  const File area1 = Bytes(areas[0]);
  const std::string expected = (dir + "\\DLOADS\\SYSOP\\").substr(0, 40);
  EXPECT_EQ(area1[54], 40);
  EXPECT_EQ(std::string(area1.begin() + 55, area1.begin() + 95), expected);
  EXPECT_EQ(std::string(area1.begin() + 96, area1.begin() + 136), expected);
  EXPECT_EQ(Bytes(areas[1])[54], 40);  // 27 + 13 characters fill the field exactly
  // At a drive's root the backslashes fold into one.
  EXPECT_EQ(records::DefaultFileAreas("C:\\")[1].Encode()[54], std::string("C:\\DLOADS\\MISC\\").size());
}

}  // namespace
