// The text of a posted article as the board stores it: lines split and
// un-flowed, characters taken from the article's charset into CP437.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace news {

// The body charsets a post may use.
enum class PostCharset { UsAscii, Utf8, Latin1 };

// The charset a Content-Type charset parameter names (any letter case, the
// usual aliases); an empty name is US-ASCII. nullopt for any other.
std::optional<PostCharset> PostCharsetNamed(std::string_view name);

// The charset the body's bytes are read in. A body labelled US-ASCII (or not
// labelled) that holds 8-bit bytes all the same is taken as UTF-8 when it is
// valid UTF-8, else as ISO-8859-1, as the clients that send such bodies
// mean it. nullopt when a body labelled UTF-8 is not valid UTF-8.
std::optional<PostCharset> BodyCharset(PostCharset labelled, std::string_view body);

// The body's lines without their ends: LF ends a line, a CR before it is
// dropped, and the end of the last line ends no further (empty) line.
std::vector<std::string> SplitPostLines(std::string_view body);

// Joins the lines of a format=flowed body back into paragraphs: a line
// ending in a blank goes on in the next one of the same quote depth (the
// blank dropped too with DelSp), stuffed blanks are removed, and quoted
// lines keep their marks ("> " in front of the text).
std::vector<std::string> UnflowLines(const std::vector<std::string>& lines, bool delete_space);

// One body line in CP437: a tab becomes blanks up to the next multiple of
// eight columns, any other control character and any character CP437 lacks
// becomes '?'. A letter followed by a combining accent becomes the one
// CP437 letter that has both, as NFC would compose it.
std::string BodyLineToCp437(std::string_view line, PostCharset charset);

// A header text (UTF-8, as decoded) in CP437 for a subject or a name: tabs
// become blanks, other control characters are dropped, a character CP437
// lacks becomes '?', and blanks at both ends are trimmed. Invalid UTF-8
// bytes become '?'.
std::string HeaderTextToCp437(std::string_view utf8);

}  // namespace news
