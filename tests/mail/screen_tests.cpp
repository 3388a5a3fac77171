#include "mail/board_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/testing.h"

namespace {

using console::testing::RowText;

std::string H(int n) { return std::string(static_cast<std::size_t>(n), '\xC4'); }
std::string Sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
const std::string V = "\xB3";

// Pads to the 80 columns of a screen row.
std::string Row(const std::string& text) { return text + Sp(80 - static_cast<int>(text.size())); }

int Colour(int column, int row) { return console::Out().At(column, row).Foreground(); }

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console::testing::UseModelOnly();
    console::SetDesqviewForTesting(std::nullopt);
    mail::DetectDESQview();
  }
  void TearDown() override { console::SetDesqviewForTesting(std::nullopt); }
};

TEST_F(ScreenTest, UsageTableRowByRow) {
  mail::RunSettings settings;
  mail::DrawScreen(settings);
  const std::vector<std::string> rows = {
      "QuiMail v0.95; Quillarine BBS Network/Message Interface",
      "\xDA" + H(39) + "\xC2" + H(37) + "\xBF",
      V + " Usage: QUIMAIL [Opt.1] [Opt.2] [....] " + V + " Parameter Order is not significant  " + V,
      "\xC0" + H(39) + "\xC1" + H(37) + "\xD9",
      "\xDA" + H(8) + "\xC2" + H(68) + "\xBF",
      V + " Option " + V + " These are the Mail handling commands" + Sp(31) + V,
      "\xC3" + H(8) + "\xC5" + H(68) + "\xB4",
      V + " PACK   " + V + " Pack Quillarine Message Boards" + Sp(37) + V,
      V + " SCAN   " + V + " Scan Message Boards for Outgoing Messages" + Sp(26) + V,
      V + " TOSS   " + V + " Toss Incoming *.MSG files to Message Boards" + Sp(24) + V,
      V + " PURGE  " + V + " Purge *.MSG files - should be done periodically" + Sp(20) + V,
      "\xC0" + H(8) + "\xC1" + H(68) + "\xD9",
      "\xDA" + H(8) + "\xC2" + H(68) + "\xBF",
      V + " Option " + V + " These are program operation parameters" + Sp(29) + V,
      "\xC3" + H(8) + "\xC5" + H(68) + "\xB4",
      V + "  -B    " + V + " Use BIOS instead of DIRECT Video Output" + Sp(28) + V,
      V + "  -L    " + V + " Interpret Incoming ASCII #141 (\x8D) Characters as Auto-Line-Wraps" + Sp(4) + V,
      V + "  -W##  " + V + " Set Word Wrap Length for Incoming Messages (20-200, Default=79)" + Sp(4) + V,
      V + "  -O##  " + V + " Perform QuiMail Functions Only On Base ## (1-Max, Default=All [0])" + Sp(1) + V,
      "\xC0" + H(8) + "\xC1" + H(68) + "\xD9",
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(RowText(static_cast<int>(i) + 1), Row(rows[i])) << "row " << i + 1;
  }
  EXPECT_EQ(RowText(21), Sp(80));
  EXPECT_EQ(console::Out().CursorRow(), 20);
  EXPECT_EQ(console::Out().CursorColumn(), 80);

  struct CellColour {
    int column, row, colour;
  };
  const std::vector<CellColour> colours = {
      {1, 1, 12}, {1, 2, 9},  {1, 3, 9},   {3, 3, 11},  {10, 3, 14}, {41, 3, 9}, {43, 3, 13},
      {79, 3, 9}, {3, 6, 3},  {12, 6, 11}, {3, 8, 3},   {12, 8, 11}, {4, 16, 3}, {12, 19, 11},
      {79, 19, 9}, {79, 20, 9},
  };
  for (const auto& [column, row, colour] : colours) {
    EXPECT_EQ(Colour(column, row), colour) << column << "," << row;
  }
}

TEST_F(ScreenTest, TitleNamesDesqviewWhenItRuns) {
  console::SetDesqviewForTesting(console::DesqviewVersion{2, 26});
  mail::DetectDESQview();
  EXPECT_EQ(mail::TitleLine(), "QuiMail v0.95; Quillarine BBS Network/Message Interface; DESQview v2.26 detected");
  console::SetDesqviewForTesting(console::DesqviewVersion{2, 5});
  mail::DetectDESQview();
  EXPECT_EQ(mail::TitleLine().substr(55), "; DESQview v2.05 detected");
}

struct WorkingCase {
  mail::Operation operation;
  std::string title;
  std::string heading;
};

TEST_F(ScreenTest, WorkingScreenForEachOperation) {
  const std::vector<WorkingCase> cases = {
      {mail::Operation::Pack, "Packing Messages", " Stored "},
      {mail::Operation::Scan, "Scanning Outbound Messages", "Outbound"},
      {mail::Operation::Toss, "Tossing Inbound Messages", "Inbound "},
      {mail::Operation::Purge, "Purging Existing Messages", " Purged "},
  };
  for (const auto& c : cases) {
    console::testing::UseModelOnly();
    mail::RunSettings settings;
    settings.Operation = c.operation;
    settings.ShowUsage = false;
    mail::DrawScreen(settings);
    const std::string hint = " Press \"P\" to Pause, and any other key to Abort ";
    EXPECT_EQ(RowText(2), Row("\xDA" + H(28) + "\xC2" + H(48) + "\xBF"));
    EXPECT_EQ(RowText(3), Row(V + " " + c.title + Sp(27 - static_cast<int>(c.title.size())) + V + hint + V));
    EXPECT_EQ(RowText(4), Row("\xC0" + H(28) + "\xC1" + H(48) + "\xD9"));
    EXPECT_EQ(RowText(5), Row("\xDA" + H(42) + "\xC2" + H(25) + "\xC2" + H(8) + "\xBF"));
    EXPECT_EQ(RowText(6), Row(V + " Board Description" + Sp(24) + V + " Operation" + Sp(15) + V + c.heading + V));
    EXPECT_EQ(RowText(7), Row("\xC3" + H(42) + "\xC5" + H(25) + "\xC5" + H(8) + "\xB4"));
    for (int row = 8; row <= 17; ++row) {
      EXPECT_EQ(RowText(row), Row(V + Sp(42) + V + Sp(25) + V + Sp(8) + V)) << row;
    }
    EXPECT_EQ(RowText(18), Row("\xC0" + H(42) + "\xC1" + H(25) + "\xC1" + H(8) + "\xD9"));
    EXPECT_EQ(Colour(3, 3), 15);
    EXPECT_EQ(Colour(31, 3), 14);
    EXPECT_EQ(Colour(30, 3), 9);
    EXPECT_EQ(Colour(3, 6), 15);
    EXPECT_EQ(Colour(46, 6), 11);
    EXPECT_EQ(Colour(72, 6), 11);
    EXPECT_EQ(Colour(79, 6), 9);
  }
}

TEST_F(ScreenTest, RowCellsWriteAtTheirColumns) {
  mail::RunSettings settings;
  settings.Operation = mail::Operation::Pack;
  settings.ShowUsage = false;
  mail::DrawScreen(settings);
  console::Out().SetWindow(2, 8, 78, 17);
  console::Out().GotoXY(1, 10);
  console::LineEnd();
  mail::ShowBoardLine(" General #2", 9);
  mail::ShowOperation("Packing Messages ", 9);
  mail::ShowTally("10", 9);
  mail::ShowTally("9", 12);
  EXPECT_EQ(RowText(17), Row(V + " General #2" + Sp(31) + V + " Packing Messages " + Sp(7) + V + " 90" + Sp(5) + V));
  EXPECT_EQ(Colour(72, 17), 12);
  EXPECT_EQ(Colour(73, 17), 9);
  EXPECT_EQ(Colour(70, 17), 9);
  // A long text is written whole and pushes the separators on.
  console::Out().GotoXY(1, 10);
  mail::ShowBoardLine(std::string(45, 'x'), 12);
  EXPECT_EQ(RowText(17).substr(1, 47), std::string(45, 'x') + V + " ");
}

}  // namespace
