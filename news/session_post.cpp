// POST: the article received, checked and appended to its board.
#include <stdexcept>

#include "console/cp437.h"
#include "console/keyboard.h"
#include "dos/error.h"
#include "news/post_reader.h"
#include "news/session.h"

namespace news {
namespace {

// How far past the article limit a client may go before the connection is
// closed rather than read to the end.
constexpr std::size_t FloodFactor = 4;

// UTF-8 text in CP437; a character CP437 lacks becomes '?'.
std::string Cp437Of(std::string_view utf8) {
  std::string out;
  for (std::size_t at = 0; at < utf8.size();) {
    if (static_cast<std::uint8_t>(utf8[at]) < 0x80) {
      out.push_back(utf8[at++]);
      continue;
    }
    const std::size_t length = console::Utf8SequenceLength(static_cast<std::uint8_t>(utf8[at]));
    const auto code = length ? console::DecodeUtf8(utf8.substr(at, length)) : std::nullopt;
    const auto byte = code ? console::UnicodeToCp437(*code) : std::nullopt;
    out.push_back(byte ? static_cast<char>(*byte) : '?');
    at += length ? length : 1;
  }
  return out;
}

Reply Failed(std::string text) { return Reply{"441 " + std::move(text) + "\r\n"}; }

}  // namespace

Reply Session::Post() {
  if (!reader_.user_name) return Refused(480, "log in first (AUTHINFO USER and PASS)", "POST");
  receiving_ = true;
  flooded_ = false;
  article_too_long_ = false;
  article_received_ = 0;
  article_.clear();
  return Reply{"340 send the article; end it with a line holding only a dot\r\n"};
}

Reply Session::ArticleLine(std::string_view line, bool too_long) {
  if (line == "." && !too_long) {
    receiving_ = false;
    Reply reply = FinishPost();
    article_.clear();
    article_.shrink_to_fit();
    return reply;
  }
  if (!line.empty() && line.front() == '.') line.remove_prefix(1);
  const Limits& limits = services_.store.Config().limits;
  article_received_ += line.size() + 2;
  if (too_long || line.size() > limits.article_line) article_too_long_ = true;
  if (article_received_ > limits.article_bytes) {
    if (article_received_ > FloodFactor * limits.article_bytes + 1024 * 1024) {
      receiving_ = false;
      flooded_ = true;
      return Reply{Refused(441, "article too large", "POST").text, {}, Reply::Then::Close};
    }
    return Reply{};
  }
  article_.append(line);
  article_.append("\r\n");
  return Reply{};
}

Reply Session::FinishPost() {
  const Limits& limits = services_.store.Config().limits;
  if (article_received_ > limits.article_bytes) {
    return Refused(441, "the article is larger than " + std::to_string(limits.article_bytes) + " bytes", "POST");
  }
  if (article_too_long_) {
    return Refused(441, "a line of the article is longer than " + std::to_string(limits.article_line) + " bytes",
                   "POST");
  }
  PostedMessage posted;
  try {
    posted = services_.read_post(article_);
  } catch (const PostError& error) {
    return Refused(441, error.what(), "POST");
  }
  if (posted.newsgroups.size() != 1) return Refused(441, "post to exactly one group of this server", "POST");
  Group* group = Visible(posted.newsgroups.front());
  if (!group) return Refused(441, "no such group: " + posted.newsgroups.front(), "POST");
  switch (MayPost(group->kind, reader_, posted.to_name)) {
    case PostVerdict::Allowed: break;
    case PostVerdict::NeedsLogin: return Refused(480, "log in first (AUTHINFO USER and PASS)", "POST");
    case PostVerdict::NotAllowed: return Refused(441, "posting to " + group->name + " is not allowed", "POST");
    case PostVerdict::NeedsRecipient:
      return Refused(441, "a post to " + group->name + " names its recipient in X-Comment-To:", "POST");
  }
  NewBoardMessage message;
  message.from_name = Cp437Of(*reader_.user_name);
  message.to_name = posted.to_name;
  message.subject = posted.subject;
  message.lines = std::move(posted.lines);
  if (!posted.references.empty()) {
    const auto parent = ParseMessageId(posted.references.back(), services_.store.Config().domain);
    if (parent && parent->base == group->naming.base) {
      const auto info = services_.store.Db().Article(group->row.id, parent->number);
      if (info && info->record + 1 <= 0xFFFF) message.reply_to = static_cast<std::uint16_t>(info->record + 1);
    }
  }
  const BoardFiles files{services_.store.Places().board_list, services_.store.Places().config.MessagePath,
                         group->base_name};
  std::int64_t record = -1;
  AppendOutcome outcome = AppendOutcome::Locked;
  try {
    outcome = services_.append(files, message, record);
  } catch (const dos::RuntimeError& error) {
    services_.log(client_.address + ": POST to " + group->name + " failed: " + dos::RuntimeErrorLine(error));
    return Failed("the board cannot be written now: " + std::string(dos::DosErrorText(error.Error())));
  }
  if (outcome == AppendOutcome::Locked) {
    services_.log(client_.address + ": POST to " + group->name + " refused: 436, quimail holds BOARDS.DAT");
    return Reply{"436 the board is busy (quimail is running); try again later\r\n"};
  }
  services_.store.Refresh(*group);
  services_.log(client_.address + ": " + *reader_.user_name + " posted to " + group->name + " as record " +
                std::to_string(record));
  return Reply{"240 article received\r\n"};
}

}  // namespace news
