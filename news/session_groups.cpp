// LIST, GROUP, LISTGROUP, NEWGROUPS and NEWNEWS.
#include <ctime>

#include "news/session.h"
#include "news/wildmat.h"

namespace news {
namespace {

constexpr int Chunk = 1000;  // articles per piece of a long answer

std::string Upper(std::string word) {
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word;
}

bool Digits(std::string_view text, std::size_t count) {
  if (text.size() != count) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

int Field(std::string_view text, std::size_t at, std::size_t width) {
  return std::stoi(std::string(text.substr(at, width)));
}

// "yyyymmdd hhmmss" (or "yymmdd"), in UTC with GMT, else in local time.
std::optional<std::int64_t> NewsTime(const std::string& date, const std::string& time, bool gmt) {
  if (!(Digits(date, 8) || Digits(date, 6)) || !Digits(time, 6)) return std::nullopt;
  std::tm when{};
  std::size_t at = 0;
  if (date.size() == 8) {
    when.tm_year = Field(date, 0, 4) - 1900;
    at = 4;
  } else {
    // RFC 3977: a two-digit year is in the current century unless that is
    // in the future, then in the one before.
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    gmtime_r(&now, &today);
    int year = (today.tm_year + 1900) / 100 * 100 + Field(date, 0, 2);
    if (year > today.tm_year + 1900) year -= 100;
    when.tm_year = year - 1900;
    at = 2;
  }
  when.tm_mon = Field(date, at, 2) - 1;
  when.tm_mday = Field(date, at + 2, 2);
  when.tm_hour = Field(time, 0, 2);
  when.tm_min = Field(time, 2, 2);
  when.tm_sec = Field(time, 4, 2);
  if (when.tm_mon < 0 || when.tm_mon > 11 || when.tm_mday < 1 || when.tm_mday > 31 || when.tm_hour > 23 ||
      when.tm_min > 59 || when.tm_sec > 60) {
    return std::nullopt;
  }
  when.tm_isdst = -1;
  return static_cast<std::int64_t>(gmt ? timegm(&when) : std::mktime(&when));
}

char PostingStatus(BoardKind kind) { return kind == BoardKind::Anonymous ? 'n' : 'y'; }

}  // namespace

Group* Session::Visible(std::string_view name) {
  Group* group = services_.store.Find(name);
  if (!group || !CanSeeBoard(group->kind, reader_)) return nullptr;
  services_.store.Refresh(*group);
  return group;
}

Group* Session::Current() { return group_.empty() ? nullptr : Visible(group_); }

Reply Session::List(const Words& words) {
  const std::string keyword = words.size() > 1 ? Upper(words[1]) : "ACTIVE";
  if (words.size() > 3) return Refused(501, "LIST takes a keyword and a wildmat", "LIST");
  const std::string wildmat = words.size() > 2 ? words[2] : "*";
  std::string text = "215 list follows\r\n";
  if (keyword == "OVERVIEW.FMT") {
    text += "Subject:\r\nFrom:\r\nDate:\r\nMessage-ID:\r\nReferences:\r\nBytes:\r\nLines:\r\n.\r\n";
    return Reply{text};
  }
  if (keyword == "HEADERS") {
    text += ":\r\n:bytes\r\n:lines\r\n.\r\n";
    return Reply{text};
  }
  if (keyword != "ACTIVE" && keyword != "NEWSGROUPS" && keyword != "ACTIVE.TIMES") {
    return Refused(501, "LIST knows ACTIVE, ACTIVE.TIMES, NEWSGROUPS, OVERVIEW.FMT and HEADERS", "LIST");
  }
  for (Group& group : services_.store.Groups()) {
    if (!CanSeeBoard(group.kind, reader_) || !MatchesWildmat(wildmat, group.name)) continue;
    if (keyword == "NEWSGROUPS") {
      text += group.name + "\t" + group.description + "\r\n";
      continue;
    }
    services_.store.Refresh(group);
    if (keyword == "ACTIVE.TIMES") {
      text += group.name + " " + std::to_string(group.row.created) + " q-news\r\n";
      continue;
    }
    const GroupView view = services_.store.ViewOf(group, reader_);
    text += group.name + " " + std::to_string(view.high) + " " + std::to_string(view.low) + " " +
            PostingStatus(group.kind) + "\r\n";
  }
  text += ".\r\n";
  return Reply{text};
}

Reply Session::SelectGroup(const Words& words, bool listing) {
  const char* verb = listing ? "LISTGROUP" : "GROUP";
  if (words.size() > (listing ? 3u : 2u) || (!listing && words.size() < 2)) {
    return Refused(501, listing ? "LISTGROUP [group [range]]" : "GROUP group", verb);
  }
  const std::string name = words.size() > 1 ? words[1] : group_;
  if (name.empty()) return Text412();
  Group* group = services_.store.Find(name);
  if (!group || !CanSeeBoard(group->kind, reader_)) {
    if (group && !reader_.user_name && CouldSeeAfterLogin(group->kind)) {
      return Refused(480, "log in first (AUTHINFO USER and PASS)", verb);
    }
    return Reply{"411 no such group\r\n"};
  }
  std::pair<std::int64_t, std::int64_t> range{1, INT64_MAX};
  if (words.size() > 2) {
    const auto parsed = ParseRange(words[2]);
    if (!parsed) return Refused(501, "a range is n, n- or n-m", verb);
    range = *parsed;
  }
  services_.store.Refresh(*group);
  const GroupView view = services_.store.ViewOf(*group, reader_);
  group_ = group->name;
  current_ = view.count > 0 ? view.low : 0;
  const std::string line = "211 " + std::to_string(view.count) + " " + std::to_string(view.low) + " " +
                           std::to_string(view.high) + " " + group->name;
  if (!listing) return Reply{line + "\r\n"};
  return MultiLine(line + " list follows",
                   Articles(*group, range.first, range.second,
                            [](std::string& out, const Group&, const ArticleInfo& info) {
                              out += std::to_string(info.number);
                              out += "\r\n";
                            }));
}

Reply Session::Text412() { return Reply{"412 no newsgroup selected\r\n"}; }

Session::Producer Session::Articles(Group& group, std::int64_t first, std::int64_t last,
                                    std::function<void(std::string&, const Group&, const ArticleInfo&)> line) {
  return [this, name = group.name, next = first, last, line = std::move(line)](std::string& out) mutable {
    Group* current = services_.store.Find(name);
    if (!current || next > last) return false;
    int rows = 0;
    services_.store.Db().Range(current->row.id, next, last, Chunk, [&](const ArticleInfo& info) {
      ++rows;
      next = info.number + 1;
      if (services_.store.CanSee(*current, reader_, info)) line(out, *current, info);
    });
    return rows == Chunk;
  };
}

Reply Session::NewGroups(const Words& words) {
  if (words.size() < 3 || words.size() > 4 || (words.size() == 4 && Upper(words[3]) != "GMT")) {
    return Refused(501, "NEWGROUPS yyyymmdd hhmmss [GMT]", "NEWGROUPS");
  }
  const auto since = NewsTime(words[1], words[2], words.size() == 4);
  if (!since) return Refused(501, "NEWGROUPS yyyymmdd hhmmss [GMT]", "NEWGROUPS");
  std::string text = "231 list of new newsgroups follows\r\n";
  for (Group& group : services_.store.Groups()) {
    if (!CanSeeBoard(group.kind, reader_)) continue;
    services_.store.Refresh(group);
    if (group.row.created < *since) continue;
    const GroupView view = services_.store.ViewOf(group, reader_);
    text += group.name + " " + std::to_string(view.high) + " " + std::to_string(view.low) + " " +
            PostingStatus(group.kind) + "\r\n";
  }
  text += ".\r\n";
  return Reply{text};
}

Reply Session::NewNews(const Words& words) {
  if (words.size() < 4 || words.size() > 5 || (words.size() == 5 && Upper(words[4]) != "GMT")) {
    return Refused(501, "NEWNEWS wildmat yyyymmdd hhmmss [GMT]", "NEWNEWS");
  }
  const auto since = NewsTime(words[2], words[3], words.size() == 5);
  if (!since) return Refused(501, "NEWNEWS wildmat yyyymmdd hhmmss [GMT]", "NEWNEWS");
  std::vector<std::string> names;
  for (Group& group : services_.store.Groups()) {
    if (CanSeeBoard(group.kind, reader_) && MatchesWildmat(words[1], group.name)) names.push_back(group.name);
  }
  return MultiLine("230 list of new articles follows",
                   [this, names, since = *since, at = std::size_t{0}, after = std::int64_t{0}](std::string& out) mutable {
                     while (at < names.size()) {
                       Group* group = Visible(names[at]);
                       int rows = 0;
                       if (group) {
                         services_.store.Db().SeenSince(group->row.id, since, after, Chunk, [&](const ArticleInfo& info) {
                           ++rows;
                           after = info.number;
                           if (services_.store.CanSee(*group, reader_, info)) {
                             out += MessageId(info.number, group->naming) + "\r\n";
                           }
                         });
                       }
                       if (rows == Chunk) return true;
                       ++at;
                       after = 0;
                       if (out.size() > 32768) return true;
                     }
                     return false;
                   });
}

}  // namespace news
