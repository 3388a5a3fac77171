#include "news/article_format.h"

#include <array>
#include <cctype>
#include <ctime>
#include <unordered_map>

#include "console/cp437.h"

namespace news {
namespace {

constexpr std::string_view Base64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void AppendBase64(std::string& out, std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    std::uint32_t group = static_cast<std::uint8_t>(bytes[at]) << 16;
    if (at + 1 < bytes.size()) group |= static_cast<std::uint8_t>(bytes[at + 1]) << 8;
    if (at + 2 < bytes.size()) group |= static_cast<std::uint8_t>(bytes[at + 2]);
    out.push_back(Base64Digits[(group >> 18) & 63]);
    out.push_back(Base64Digits[(group >> 12) & 63]);
    out.push_back(at + 1 < bytes.size() ? Base64Digits[(group >> 6) & 63] : '=');
    out.push_back(at + 2 < bytes.size() ? Base64Digits[group & 63] : '=');
  }
}

bool PrintableAscii(std::string_view text) {
  for (char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  // "=?" would read as the start of an encoded word.
  return text.find("=?") == std::string_view::npos;
}

// The length of the UTF-8 sequence that starts with `lead`.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  return 2;
}

bool IsAtext(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || std::string_view("!#$%&'*+-/=?^_`{|}~ ").find(c) !=
                                                                  std::string_view::npos;
}

std::string Decimal(std::int64_t n) { return std::to_string(n); }

constexpr std::array<const char*, 7> Days = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> Months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string TwoDigits(int n) { return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10); }

// The local time of the start of the stamp's hour, its weekday and offset
// from UTC as mktime gives them. mktime reads the zone's rules afresh on
// every call, so the hours already seen are kept (zones change their
// offset on the hour).
std::optional<std::tm> LocalHour(const mail::DateTimeParts& parts) {
  static std::unordered_map<std::uint32_t, std::optional<std::tm>> hours;
  const std::uint32_t key = ((parts.year * 13u + parts.month) * 32u + parts.day) * 24u + parts.hour;
  if (const auto found = hours.find(key); found != hours.end()) return found->second;
  if (hours.size() > 65536) hours.clear();
  std::tm local{};
  local.tm_year = parts.year - 1900;
  local.tm_mon = parts.month - 1;
  local.tm_mday = parts.day;
  local.tm_hour = parts.hour;
  local.tm_isdst = -1;
  std::optional<std::tm> result;
  if (std::mktime(&local) != static_cast<std::time_t>(-1)) result = local;
  hours.emplace(key, result);
  return result;
}

void AppendHeader(std::string& out, std::string_view name, std::string_view value) {
  out.append(name);
  out.append(": ");
  out.append(value);
  out.append("\r\n");
}

// The head without its Bytes: line.
std::string HeadWithoutBytes(const ArticleInfo& info, const GroupNaming& naming) {
  std::string head;
  head.reserve(512);
  AppendHeader(head, "Path", (naming.domain.empty() ? std::string("qnews") : naming.domain) + "!not-for-mail");
  AppendHeader(head, "From", FromValue(info, naming.domain));
  AppendHeader(head, "Newsgroups", naming.group);
  AppendHeader(head, "Subject", EncodedWords(info.subject));
  AppendHeader(head, "Date", info.date);
  AppendHeader(head, "Message-ID", MessageId(info.number, naming));
  if (!info.references.empty()) AppendHeader(head, "References", ReferencesValue(info, naming));
  if (!info.to_name.empty()) AppendHeader(head, "X-Comment-To", CommentToValue(info));
  AppendHeader(head, "MIME-Version", "1.0");
  AppendHeader(head, "Content-Type", "text/plain; charset=UTF-8");
  AppendHeader(head, "Content-Transfer-Encoding", "8bit");
  AppendHeader(head, "Lines", Decimal(info.lines));
  return head;
}

// Bytes: counts the whole article, its own line included: the number that
// fits its own width.
std::int64_t BytesWith(std::size_t head_bytes, const ArticleInfo& info) {
  const std::int64_t rest = static_cast<std::int64_t>(head_bytes) + 2 + info.body_bytes +
                            static_cast<std::int64_t>(std::string_view("Bytes: \r\n").size());
  std::int64_t total = rest + 1;
  while (rest + static_cast<std::int64_t>(Decimal(total).size()) != total) {
    total = rest + static_cast<std::int64_t>(Decimal(total).size());
  }
  return total;
}

}  // namespace

std::string Utf8Of(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out.push_back(c);
    } else {
      console::AppendUtf8Glyph(byte, out);
    }
  }
  return out;
}

std::string EncodedWords(std::string_view utf8) {
  if (PrintableAscii(utf8)) return std::string(utf8);
  // 45 octets make 60 base64 characters: 72 with "=?UTF-8?B?" and "?=".
  constexpr std::size_t WordOctets = 45;
  std::string out;
  for (std::size_t at = 0; at < utf8.size();) {
    std::size_t end = at;
    while (end < utf8.size()) {
      const std::size_t next = end + SequenceLength(static_cast<unsigned char>(utf8[end]));
      if (next - at > WordOctets) break;
      end = std::min(next, utf8.size());
    }
    if (!out.empty()) out.push_back(' ');
    out.append("=?UTF-8?B?");
    AppendBase64(out, utf8.substr(at, end - at));
    out.append("?=");
    at = end;
  }
  return out;
}

std::string MailAddress(std::string_view name_utf8, const ArticleInfo& info, std::string_view domain) {
  std::string local;
  for (char c : name_utf8) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    if (keep) {
      local.push_back(c);
    } else if (!local.empty() && local.back() != '_') {
      local.push_back('_');
    }
  }
  while (!local.empty() && local.back() == '_') local.pop_back();
  if (local.empty()) local = "unknown";
  if (!domain.empty()) return local + "@" + std::string(domain);
  std::string host = info.point != 0 ? "p" + Decimal(info.point) + "." : "";
  host += "f" + Decimal(info.node) + ".n" + Decimal(info.net) + ".z" + Decimal(info.zone) + ".fidonet.org";
  return local + "@" + host;
}

std::string CommentToValue(const ArticleInfo& info) { return EncodedWords(Utf8Of(info.to_name)); }

std::string FromValue(const ArticleInfo& info, std::string_view domain) {
  const std::string name = Utf8Of(info.from_name);
  std::string address = "<" + MailAddress(name, info, domain) + ">";
  if (name.empty()) return address;
  if (!PrintableAscii(name)) return EncodedWords(name) + " " + address;
  bool atoms = true;
  for (char c : name) atoms = atoms && IsAtext(c);
  if (atoms) return name + " " + address;
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
  }
  return quoted + "\" " + address;
}

std::optional<std::string> DateValue(const mail::PackedStamp& stamp) {
  const mail::DateTimeParts parts = mail::UnpackStamp(stamp);
  if (parts.month < 1 || parts.month > 12 || parts.day < 1 || parts.day > 31 || parts.hour > 23 ||
      parts.minute > 59 || parts.second > 59 || parts.year < 1900) {
    return std::nullopt;
  }
  std::optional<std::tm> hour = LocalHour(parts);
  if (!hour) return std::nullopt;
  std::tm local = *hour;
  local.tm_min = parts.minute;
  local.tm_sec = parts.second;
  const long offset_minutes = local.tm_gmtoff / 60;
  const long size = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  std::string text = std::string(Days[static_cast<std::size_t>(local.tm_wday)]) + ", " + TwoDigits(local.tm_mday) +
                     " " + Months[static_cast<std::size_t>(local.tm_mon)] + " " + Decimal(local.tm_year + 1900) +
                     " " + TwoDigits(local.tm_hour) + ":" + TwoDigits(local.tm_min) + ":" +
                     TwoDigits(local.tm_sec) + " " + (offset_minutes < 0 ? "-" : "+") +
                     TwoDigits(static_cast<int>(size / 60)) + TwoDigits(static_cast<int>(size % 60));
  return text;
}

std::string MessageIdDomain(std::string_view domain) {
  return domain.empty() ? std::string("qnews.invalid") : std::string(domain);
}

std::string MessageId(std::int64_t number, const GroupNaming& naming) {
  return "<" + Decimal(number) + "." + naming.base + "@" + MessageIdDomain(naming.domain) + ">";
}

std::optional<MessageIdParts> ParseMessageId(std::string_view id, std::string_view domain) {
  if (id.size() < 5 || id.front() != '<' || id.back() != '>') return std::nullopt;
  id = id.substr(1, id.size() - 2);
  const std::size_t at = id.find('@');
  if (at == std::string_view::npos || id.substr(at + 1) != MessageIdDomain(domain)) return std::nullopt;
  const std::string_view left = id.substr(0, at);
  const std::size_t dot = left.find('.');
  if (dot == 0 || dot == std::string_view::npos || dot > 18 || dot + 1 == left.size()) return std::nullopt;
  MessageIdParts parts;
  for (char c : left.substr(0, dot)) {
    if (c < '0' || c > '9') return std::nullopt;
    parts.number = parts.number * 10 + (c - '0');
  }
  parts.base = std::string(left.substr(dot + 1));
  return parts;
}

std::string ReferencesValue(const ArticleInfo& info, const GroupNaming& naming) {
  std::string out;
  std::size_t at = 0;
  while (at < info.references.size()) {
    std::size_t end = info.references.find(' ', at);
    if (end == std::string::npos) end = info.references.size();
    if (end > at) {
      if (!out.empty()) out.push_back(' ');
      out += MessageId(std::stoll(info.references.substr(at, end - at)), naming);
    }
    at = end + 1;
  }
  return out;
}

std::string HeadText(const ArticleInfo& info, const GroupNaming& naming) {
  std::string head = HeadWithoutBytes(info, naming);
  const std::int64_t bytes = BytesWith(head.size(), info);
  AppendHeader(head, "Bytes", Decimal(bytes));
  return head;
}

std::int64_t ArticleBytes(const ArticleInfo& info, const GroupNaming& naming) {
  return BytesWith(HeadWithoutBytes(info, naming).size(), info);
}

void AppendBodyLine(std::string& out, std::string_view cp437_line) {
  static std::string plain;  // kept: one body line after another
  plain.clear();
  mail::AppendWithoutColorCodes(plain, cp437_line);
  for (char c : plain) {
    const auto byte = static_cast<std::uint8_t>(c);
    if ((byte >= 0x20 && byte < 0x7F) || byte == '\t') {
      out.push_back(c);
    } else {
      console::AppendUtf8Glyph(byte, out);
    }
  }
  out.append("\r\n");
}

}  // namespace news
