// How a board's message looks as a news article: the header lines built from
// the index record and the body from the stored text lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mail/text.h"

namespace news {

// What the numbering database keeps of one article: everything its header
// lines and overview need, so that they are made without reading the board.
struct ArticleInfo {
  std::int64_t number = 0;
  std::int64_t record = -1;  // position in the index file; negative once gone
  std::int32_t text_offset = 0;
  std::int32_t text_length = 0;
  std::int64_t seen = 0;  // when the server first saw it, seconds since 1970
  std::string from_name;  // CP437, as the board stores it
  std::string to_name;    // CP437, as the board stores it
  std::string subject;    // UTF-8, colour codes removed
  std::uint16_t zone = 0, net = 0, node = 0, point = 0;  // the sender's address
  std::string date;       // the Date: value
  std::string references;  // article numbers of the ancestors, oldest first, space separated
  bool private_attribute = false;
  std::int64_t body_bytes = 0;  // the body's octets, lines ended with CRLF, before dot-stuffing
  std::int64_t lines = 0;
};

// What the article's group adds to its headers.
struct GroupNaming {
  std::string group;        // the newsgroup name
  std::string base;         // the board's BaseName in lower case
  std::string domain;       // the settings' domain; empty for the FidoNet gateway form
};

// CP437 bytes as the PC screen shows them, in UTF-8; control bytes become
// their screen glyphs, so that the result holds no CR, LF, TAB or NUL.
std::string Utf8Of(std::string_view cp437);

// A header text: as it is when it is printable ASCII, else RFC 2047 encoded
// words (UTF-8, base64), each at most 75 characters.
std::string EncodedWords(std::string_view utf8);

// "First_Last@f<node>.n<net>.z<zone>.fidonet.org" (with "p<point>." for a
// point), or "First_Last@domain" when a domain is set.
std::string MailAddress(std::string_view name_utf8, const ArticleInfo& info, std::string_view domain);

// The X-Comment-To: value: the recipient's name, encoded as needed.
std::string CommentToValue(const ArticleInfo& info);

// The From: value: the display name (quoted or encoded as needed) and the address.
std::string FromValue(const ArticleInfo& info, std::string_view domain);

// RFC 5322 date of a packed stamp in the host's local time zone (TZ
// honoured); a stamp that is no date gives nullopt.
std::optional<std::string> DateValue(const mail::PackedStamp& stamp);

// "<number.base@domain>", the domain being "qnews.invalid" when none is set.
std::string MessageId(std::int64_t number, const GroupNaming& naming);
std::string MessageIdDomain(std::string_view domain);

// The Message-ID's number and base, when it has our form.
struct MessageIdParts {
  std::int64_t number = 0;
  std::string base;
};
std::optional<MessageIdParts> ParseMessageId(std::string_view message_id, std::string_view domain);

// The References: value built from the stored ancestor numbers.
std::string ReferencesValue(const ArticleInfo& info, const GroupNaming& naming);

// The whole header block, each line ended with CRLF (no empty line after
// it), with Lines: and Bytes: (the octets of the whole article).
std::string HeadText(const ArticleInfo& info, const GroupNaming& naming);

// The octets of the whole article: head, empty line, body.
std::int64_t ArticleBytes(const ArticleInfo& info, const GroupNaming& naming);

// Appends one stored line to a body: colour codes removed as SCAN removes
// them, in UTF-8 (a TAB stays a TAB), ended with CRLF, not dot-stuffed.
void AppendBodyLine(std::string& out, std::string_view cp437_line);

}  // namespace news
