// ARTICLE, HEAD, BODY, STAT, NEXT, LAST, OVER and HDR.
#include <cctype>

#include "news/session.h"

namespace news {
namespace {

constexpr int StepChunk = 50;

std::string Lower(std::string word) {
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word;
}

Reply Missing(int code) {
  switch (code) {
    case 412: return Reply{"412 no newsgroup selected\r\n"};
    case 420: return Reply{"420 no current article selected\r\n"};
    case 423: return Reply{"423 no article with that number\r\n"};
    case 430: return Reply{"430 no article with that message-id\r\n"};
    default: return Reply{"501 the argument is no article number or message-id\r\n"};
  }
}

// Doubles the dot that begins a line of the body (CRLF lines).
void AppendDotStuffed(std::string& out, std::string_view body) {
  std::size_t at = 0;
  while (at < body.size()) {
    if (body[at] == '.') out.push_back('.');
    std::size_t end = body.find("\r\n", at);
    end = end == std::string_view::npos ? body.size() : end + 2;
    out.append(body.substr(at, end - at));
    at = end;
  }
}

void AppendOverview(std::string& out, std::int64_t number, const Group& group, const ArticleInfo& info) {
  const GroupNaming& naming = group.naming;
  out += std::to_string(number);
  out += '\t';
  out += EncodedWords(info.subject);
  out += '\t';
  out += FromValue(info, naming.domain);
  out += '\t';
  out += info.date;
  out += '\t';
  out += MessageId(info.number, naming);
  out += '\t';
  out += ReferencesValue(info, naming);
  out += '\t';
  out += std::to_string(ArticleBytes(info, naming));
  out += '\t';
  out += std::to_string(info.lines);
  out += "\r\n";
}

std::string HeaderValue(const std::string& field, const Group& group, const ArticleInfo& info) {
  const GroupNaming& naming = group.naming;
  if (field == "subject") return EncodedWords(info.subject);
  if (field == "from") return FromValue(info, naming.domain);
  if (field == "date") return info.date;
  if (field == "message-id") return MessageId(info.number, naming);
  if (field == "references") return ReferencesValue(info, naming);
  if (field == "newsgroups") return naming.group;
  if (field == "x-comment-to") return CommentToValue(info);
  if (field == "lines" || field == ":lines") return std::to_string(info.lines);
  if (field == "bytes" || field == ":bytes") return std::to_string(ArticleBytes(info, naming));
  if (field == "path") return (naming.domain.empty() ? std::string("qnews") : naming.domain) + "!not-for-mail";
  if (field == "content-type") return "text/plain; charset=UTF-8";
  if (field == "mime-version") return "1.0";
  if (field == "content-transfer-encoding") return "8bit";
  return {};
}

bool IsNumber(std::string_view text) {
  if (text.empty() || text.size() > 16) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

Session::Found Session::ByMessageId(const std::string& id) {
  Found found;
  found.error = 430;
  const auto parts = ParseMessageId(id, services_.store.Config().domain);
  if (!parts) return found;
  Group* group = services_.store.FindByBase(parts->base);
  if (!group || !CanSeeBoard(group->kind, reader_)) return found;
  services_.store.Refresh(*group);
  auto info = services_.store.Db().Article(group->row.id, parts->number);
  if (!info || !services_.store.CanSee(*group, reader_, *info)) return found;
  found = {group, std::move(info), 0};
  return found;
}

Session::Found Session::Locate(const Words& words, std::size_t at) {
  if (words.size() > at && words[at].front() == '<') return ByMessageId(words[at]);
  Found found;
  if (words.size() > at && !IsNumber(words[at])) {
    found.error = 501;
    return found;
  }
  found.group = Current();
  if (!found.group) {
    found.error = 412;
    return found;
  }
  const std::int64_t number = words.size() > at ? std::stoll(words[at]) : current_;
  if (number == 0) {
    found.error = words.size() > at ? 423 : 420;
    return found;
  }
  found.info = services_.store.Db().Article(found.group->row.id, number);
  if (!found.info || !services_.store.CanSee(*found.group, reader_, *found.info)) {
    found.info.reset();
    found.error = words.size() > at ? 423 : 420;
  }
  return found;
}

Reply Session::Article(const std::string& verb, const Words& words) {
  if (words.size() > 2) return Refused(501, verb + " [number|<message-id>]", verb);
  Found found = Locate(words, 1);
  if (found.error) return Missing(found.error);
  const bool by_id = words.size() > 1 && words[1].front() == '<';
  const ArticleInfo& info = *found.info;
  if (!by_id) current_ = info.number;
  const std::int64_t shown = by_id && found.group->name != group_ ? 0 : info.number;
  const std::string id = MessageId(info.number, found.group->naming);
  const std::string tail = std::to_string(shown) + " " + id;
  if (verb == "STAT") return Reply{"223 " + tail + "\r\n"};
  std::string text;
  if (verb == "ARTICLE") text = "220 " + tail + " article follows\r\n";
  if (verb == "HEAD") text = "221 " + tail + " head follows\r\n";
  if (verb == "BODY") text = "222 " + tail + " body follows\r\n";
  if (verb != "BODY") text += HeadText(info, found.group->naming);
  if (verb == "ARTICLE") text += "\r\n";
  if (verb != "HEAD") {
    std::string body;
    if (!services_.store.Body(*found.group, info, body)) {
      services_.log(client_.address + ": the text of " + id + " in " + found.group->files.TextName +
                    " changed while it was read; not sent");
      return Reply{by_id ? "430 that article is no longer there\r\n" : "423 that article is no longer there\r\n"};
    }
    text.reserve(text.size() + body.size() + 64);
    AppendDotStuffed(text, body);
  }
  text += ".\r\n";
  return Reply{text};
}

Reply Session::Step(bool forward) {
  Group* group = Current();
  if (!group) return Missing(412);
  if (current_ == 0) return Missing(420);
  std::optional<ArticleInfo> found;
  std::int64_t from = current_;
  for (int rows = StepChunk; !found && rows == StepChunk;) {
    rows = 0;
    auto take = [&](const ArticleInfo& info) {
      ++rows;
      from = info.number;
      if (!found && services_.store.CanSee(*group, reader_, info)) found = info;
    };
    if (forward) {
      services_.store.Db().Range(group->row.id, from + 1, INT64_MAX, StepChunk, take);
    } else {
      services_.store.Db().Before(group->row.id, from, StepChunk, take);
    }
  }
  if (!found) return Reply{forward ? "421 no next article in this group\r\n" : "422 no previous article in this group\r\n"};
  current_ = found->number;
  return Reply{"223 " + std::to_string(found->number) + " " + MessageId(found->number, group->naming) +
               " article retrieved\r\n"};
}

Reply Session::Over(const Words& words) {
  if (words.size() > 2) return Refused(501, "OVER [range|<message-id>]", "OVER");
  auto line = [](std::string& out, const Group& group, const ArticleInfo& info) {
    AppendOverview(out, info.number, group, info);
  };
  if (words.size() == 1 || words[1].front() == '<') {
    Found found = Locate(words, 1);
    if (found.error) return Missing(found.error);
    std::string text = "224 overview follows\r\n";
    AppendOverview(text, words.size() == 1 ? found.info->number : 0, *found.group, *found.info);
    return Reply{text + ".\r\n"};
  }
  Group* group = Current();
  if (!group) return Missing(412);
  const auto range = ParseRange(words[1]);
  if (!range) return Refused(501, "a range is n, n- or n-m", "OVER");
  Producer producer = Articles(*group, range->first, range->second, line);
  std::string first;
  const bool more = producer(first);
  if (first.empty() && !more) return Reply{"423 no articles in that range\r\n"};
  Reply reply{"224 overview follows\r\n" + first};
  if (more) {
    more_ = std::move(producer);
  } else {
    reply.text += ".\r\n";
  }
  return reply;
}

Reply Session::Hdr(const std::string& verb, const Words& words) {
  if (words.size() < 2 || words.size() > 3) return Refused(501, verb + " header [range|<message-id>]", verb);
  const std::string field = Lower(words[1]);
  const std::string code = verb == "HDR" ? "225 headers follow" : "221 headers follow";
  if (words.size() == 2 || words[2].front() == '<') {
    Found found = Locate(words, 2);
    if (found.error) return Missing(found.error);
    const std::int64_t number = words.size() == 2 ? found.info->number : 0;
    return Reply{code + "\r\n" + std::to_string(number) + " " + HeaderValue(field, *found.group, *found.info) +
                 "\r\n.\r\n"};
  }
  Group* group = Current();
  if (!group) return Missing(412);
  const auto range = ParseRange(words[2]);
  if (!range) return Refused(501, "a range is n, n- or n-m", verb);
  Producer producer = Articles(*group, range->first, range->second,
                               [field](std::string& out, const Group& g, const ArticleInfo& info) {
                                 out += std::to_string(info.number) + " " + HeaderValue(field, g, info) + "\r\n";
                               });
  std::string first;
  const bool more = producer(first);
  if (first.empty() && !more) return Reply{"423 no articles in that range\r\n"};
  Reply reply{code + "\r\n" + first};
  if (more) {
    more_ = std::move(producer);
  } else {
    reply.text += ".\r\n";
  }
  return reply;
}

}  // namespace news
