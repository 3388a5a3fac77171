#include "mail/stored_message.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "dos/error.h"
#include "mail_fixture.h"

namespace {

using mail_test::Bytes;
using mail_test::TempDir;

static_assert(mail::StoredMessageHeader::Size == 190);

// A stamp built from the packed layout: date (y-1800)*512 + m*32 + d and
// time h*2^19 + min*8192 + s*128 + hundredths, each 24 bits, high byte first.
mail::PackedStamp Stamp(int year, int month, int day, int hour, int minute, int second,
                        int hundredths = 0) {
  const std::uint32_t date = static_cast<std::uint32_t>((year - 1800) * 512 + month * 32 + day);
  const std::uint32_t time = static_cast<std::uint32_t>(hour * 524288 + minute * 8192 +
                                                        second * 128 + hundredths);
  return {static_cast<std::uint8_t>(date >> 16), static_cast<std::uint8_t>(date >> 8),
          static_cast<std::uint8_t>(date),       static_cast<std::uint8_t>(time >> 16),
          static_cast<std::uint8_t>(time >> 8),  static_cast<std::uint8_t>(time)};
}

void PutField(Bytes& bytes, std::size_t at, const std::string& text) {
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

mail::StoredMessageHeader SampleHeader() {
  mail::StoredMessageHeader h;
  h.FromName = "Alice";
  h.ToName = "Bob";
  h.Subject = "Hi";
  h.DateText = "05 Mar 95  14:07:09";
  std::uint16_t value = 0x0101;
  for (std::uint16_t* w : {&h.TimesRead, &h.DestNode, &h.OrigNode, &h.Cost, &h.OrigNet,
                           &h.DestNet, &h.DestZone, &h.OrigZone, &h.DestPoint, &h.OrigPoint,
                           &h.ReplyTo, &h.Attribute, &h.NextReply}) {
    *w = value;
    value = static_cast<std::uint16_t>(value + 0x0101);
  }
  return h;
}

// The sample header's bytes, laid out by offset.
Bytes SampleBytes() {
  Bytes b(190, 0);
  PutField(b, 0, "Alice");
  PutField(b, 36, "Bob");
  PutField(b, 72, "Hi");
  PutField(b, 144, "05 Mar 95  14:07:09");
  for (std::size_t i = 0; i < 13; ++i) {
    b[164 + 2 * i] = static_cast<std::uint8_t>(i + 1);
    b[165 + 2 * i] = static_cast<std::uint8_t>(i + 1);
  }
  return b;
}

TEST(StoredMessageHeader, EncodesFieldsAtTheirOffsets) {
  const auto encoded = SampleHeader().Encode();
  EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), SampleBytes());
}

TEST(StoredMessageHeader, PadsAndFillsTextFields) {
  struct Case {
    std::string from, subject;
    std::size_t nul_from_at, nul_subject_at;  // first NUL in each field, or the width
  };
  const Case cases[] = {
      {std::string(30, 'F'), "", 30, 0},                  // 30 characters, 6 NULs; empty subject
      {std::string(36, 'F'), std::string(72, 'S'), 36, 72},  // full fields, no NUL at all
      {std::string(40, 'F'), std::string(80, 'S'), 36, 72},  // longer texts are cut to the field
  };
  for (const auto& [from, subject, nul_from_at, nul_subject_at] : cases) {
    mail::StoredMessageHeader h = SampleHeader();
    h.FromName = from;
    h.Subject = subject;
    const auto b = h.Encode();
    for (std::size_t i = 0; i < 36; ++i) EXPECT_EQ(b[i], i < nul_from_at ? 'F' : 0) << i;
    for (std::size_t i = 0; i < 72; ++i) EXPECT_EQ(b[72 + i], i < nul_subject_at ? 'S' : 0) << i;
    EXPECT_EQ(b[36], 'B') << "the to-name stays at offset 36";
    EXPECT_EQ(b[164], 1) << "the words stay at offset 164";
  }
}

TEST(StoredMessageHeader, DecodesTextsUpToTheFirstNul) {
  Bytes b = SampleBytes();
  PutField(b, 0, std::string(36, 'N'));  // no NUL in the field
  PutField(b, 36, std::string("To\0junk", 7));
  const auto h = mail::StoredMessageHeader::Decode(b);
  EXPECT_EQ(h.FromName, std::string(36, 'N'));
  EXPECT_EQ(h.ToName, "To");
  EXPECT_EQ(h.Subject, "Hi");
  EXPECT_EQ(h.DateText, "05 Mar 95  14:07:09");
  EXPECT_EQ(h.TimesRead, 0x0101);
  EXPECT_EQ(h.DestZone, 0x0707);
  EXPECT_EQ(h.Attribute, 0x0C0C);
  EXPECT_EQ(h.NextReply, 0x0D0D);
  EXPECT_THROW(mail::StoredMessageHeader::Decode(Bytes(189, 0)), std::invalid_argument);
}

TEST(MessageDate, FormatsDayMonthYearAndTime) {
  const struct {
    mail::PackedStamp stamp;
    std::string text;
  } cases[] = {
      {Stamp(1995, 3, 5, 14, 7, 9, 50), "05 Mar 95  14:07:09"},
      {Stamp(2001, 12, 31, 9, 5, 0), "31 Dec 01  09:05:00"},
      {Stamp(1999, 1, 1, 0, 0, 0), "01 Jan 99  00:00:00"},
      {Stamp(2000, 6, 15, 23, 59, 59, 99), "15 Jun 00  23:59:59"},
      {Stamp(1805, 2, 9, 1, 2, 3), "09 Feb 05  01:02:03"},
      {Stamp(1995, 0, 5, 14, 7, 9), "05 ??? 95  14:07:09"},   // no such month
      {Stamp(1995, 13, 5, 14, 7, 9), "05 ??? 95  14:07:09"},
  };
  for (const auto& [stamp, text] : cases) EXPECT_EQ(mail::FormatMessageDate(stamp), text);
}

TEST(MessageDate, RightPart) {
  EXPECT_EQ(mail::RightPart("1995", 2), "95");
  EXPECT_EQ(mail::RightPart("5", 2), "5");
  EXPECT_EQ(mail::RightPart("", 2), "");
  EXPECT_EQ(mail::RightPart("abc", 3), "abc");
}

TEST(StoredMessageFile, WritesHeaderAndUserNoteLine) {
  TempDir dir;
  for (const std::string note : {"", " Hello"}) {
    dos::RecordFile file = mail::WriteStoredMessageHeader(dir.Dir() + "2.MSG", note, SampleHeader());
    file.Close();
    Bytes expected = SampleBytes();
    if (!note.empty()) {
      const std::string line = "\x01USERNOTE: Hello\r";
      expected.insert(expected.end(), line.begin(), line.end());
    }
    EXPECT_EQ(mail_test::ReadBytes(dir.File("2.msg")), expected) << "note '" << note << "'";
  }
}

TEST(StoredMessageFile, ReadsHeaderAndRefusesShortOrMissingFiles) {
  TempDir dir;
  Bytes bytes = SampleBytes();
  bytes.push_back('x');
  mail_test::WriteBytes(dir.File("5.MSG"), bytes);
  EXPECT_EQ(mail::ReadStoredMessageHeader(dir.Dir() + "5.msg").FromName, "Alice");
  mail::StoredMessageReader reader;
  ASSERT_EQ(reader.TryOpen(dir.Dir() + "5.MSG"), dos::DosError::None);
  EXPECT_EQ(reader.ReadHeader().Subject, "Hi");
  const auto piece = reader.NextPiece();
  EXPECT_EQ(Bytes(piece.begin(), piece.end()), Bytes{'x'});
  EXPECT_TRUE(reader.NextPiece().empty());
  reader.Close();

  mail_test::WriteBytes(dir.File("6.MSG"), Bytes(189, 'a'));
  const struct {
    std::string name;
    dos::DosError error;
  } failures[] = {{"6.MSG", dos::DosError::DiskReadError}, {"7.MSG", dos::DosError::FileNotFound}};
  for (const auto& [name, error] : failures) {
    try {
      mail::ReadStoredMessageHeader(dir.Dir() + name);
      ADD_FAILURE() << name << " was read";
    } catch (const dos::RuntimeError& e) {
      EXPECT_EQ(e.Error(), error) << name;
    }
  }
}

// The text comes in pieces of a fixed size, whatever the size of the file,
// and Rewind starts it again after the header.
TEST(StoredMessageFile, ReaderGivesTheTextInPiecesAndRewinds) {
  TempDir dir;
  constexpr std::size_t Size = 2 * mail::StoredMessageReader::PieceSize + 7;
  Bytes bytes = SampleBytes();
  for (std::size_t i = 0; i < Size; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7));
  mail_test::WriteBytes(dir.File("8.MSG"), bytes);
  mail::StoredMessageReader reader;
  ASSERT_EQ(reader.TryOpen(dir.Dir() + "8.MSG"), dos::DosError::None);
  reader.ReadHeader();
  for (int pass = 0; pass < 2; ++pass) {
    Bytes text;
    std::size_t largest = 0;
    for (auto piece = reader.NextPiece(); !piece.empty(); piece = reader.NextPiece()) {
      largest = std::max(largest, piece.size());
      text.insert(text.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(text, Bytes(bytes.begin() + 190, bytes.end())) << "pass " << pass;
    EXPECT_EQ(largest, mail::StoredMessageReader::PieceSize);
    reader.Rewind();
  }
}

// Stored message files are opened as plain files only: a symbolic link is
// refused whether or not its target exists, and so is a pipe; writing a
// header never goes through a link either.
TEST(StoredMessageFile, LinksAndPipesAreRefused) {
  TempDir dir;
  TempDir outside;
  mail_test::WriteBytes(outside.File("secret"), SampleBytes());
  std::filesystem::create_symlink(outside.File("secret"), dir.File("2.MSG"));
  std::filesystem::create_symlink(outside.File("none"), dir.File("3.MSG"));
  ASSERT_EQ(::mkfifo(dir.File("4.MSG").c_str(), 0644), 0);
  for (const std::string name : {"2.MSG", "3.MSG", "4.MSG"}) {
    mail::StoredMessageReader reader;
    EXPECT_EQ(reader.TryOpen(dir.Dir() + name), dos::DosError::AccessDenied) << name;
    try {
      mail::WriteStoredMessageHeader(dir.Dir() + name, "", SampleHeader()).Close();
      ADD_FAILURE() << name << " was written";
    } catch (const dos::RuntimeError& e) {
      EXPECT_EQ(e.Error(), dos::DosError::AccessDenied) << name;
    }
  }
  EXPECT_EQ(mail_test::ReadBytes(outside.File("secret")), SampleBytes());
  EXPECT_FALSE(std::filesystem::exists(outside.File("none")));
}

}  // namespace
