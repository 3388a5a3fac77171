// A message tossed in from the network and scanned back out again.
#include <gtest/gtest.h>

#include "exchange_fixture.h"
#include "mail/scan.h"
#include "mail/toss.h"

namespace {

using exchange_test::Append;
using exchange_test::Bytes;
using exchange_test::HeaderBytes;
using exchange_test::ToBytes;
using exchange_test::Tree;

TEST(RoundTrip, TossedMessageScansBackWithoutTheAddedColourCodes) {
  Tree tree;
  tree.board.SendUserNote = 1;
  const std::array<std::uint16_t, 13> words = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0x0081, 15};
  const std::string from(36, 'F');  // no NUL: cut to 30 on the way in
  Bytes inbound = HeaderBytes(from, "Bob Receiver", std::string(72, 'S'), "01 Jan 99  00:00:00", words);
  const std::string body = "First line\r\r--- Tosser 2.0\r * Origin: Far BBS (2:200/1)\r";
  Append(inbound, ToBytes("\x01MSGID: 2:200/1 77\r\x01USERNOTE:Note\r" + body + "SEEN-BY: 200/1\r"));
  mail_test::WriteBytes(tree.Net("2.MSG"), inbound);
  mail::TossBoard(tree.board, tree.config);

  // Tossed messages never go out by themselves: clear Sent to send it back.
  Bytes index = tree.Read("MSGS", "GENERAL.IDX");
  ASSERT_EQ(index.size(), 248u);
  index[8] = 0;
  mail_test::WriteBytes(tree.Find("MSGS", "GENERAL.IDX"), index);
  mail::ScanBoard(tree.board, tree.config);

  const Bytes outbound = tree.Read("NET", "3.msg");
  ASSERT_GT(outbound.size(), 190u);
  std::array<std::uint16_t, 13> out_words = words;
  out_words[11] = 0x0100;  // scanned messages carry the Local bit only
  const Bytes date(outbound.begin() + 144, outbound.begin() + 164);
  Bytes expected = HeaderBytes(from.substr(0, 30), "Bob Receiver", std::string(72, 'S'),
                               std::string(date.begin(), date.end()), out_words);
  Append(expected, ToBytes("\x01USERNOTE:Note\r" + body));
  EXPECT_EQ(outbound, expected);
  EXPECT_EQ(date[19], 0);
}

}  // namespace
