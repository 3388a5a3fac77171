// GMime takes the article apart: header unfolding, RFC 2047 words in any
// charset, the Content-Type parameters and the transfer encodings. What
// GMime forgives and a board must not take (line breaks smuggled into a
// header, NUL bytes, a header given twice to hide a second Newsgroups:) is
// checked here on the raw bytes first.
#include "news/post_reader.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <optional>

#include "mail/text.h"
#include "news/post_text.h"

namespace news {

namespace {

// The headers a post is read by; each may come once only, so that a second
// one hidden after a line break in another header's value cannot pass.
constexpr std::array<std::string_view, 7> SingleHeaders = {
    "NEWSGROUPS", "SUBJECT", "X-COMMENT-TO", "REFERENCES", "CONTENT-TYPE", "CONTENT-TRANSFER-ENCODING",
    "MIME-VERSION",
};

struct Unref {
  void operator()(void* object) const { g_object_unref(object); }
};
template <typename T>
using GPtr = std::unique_ptr<T, Unref>;

void InitGmime() {
  static std::once_flag once;
  std::call_once(once, [] { g_mime_init(); });
}

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The article's header block (each line with its CRLF) and its body.
struct ArticleParts {
  std::string_view headers;
  std::string_view body;
};

ArticleParts SplitArticle(std::string_view article) {
  if (article.starts_with("\r\n")) return {{}, article.substr(2)};
  const std::size_t blank = article.find("\r\n\r\n");
  if (blank == std::string_view::npos) return {article, {}};
  return {article.substr(0, blank + 2), article.substr(blank + 4)};
}

// A header line's name, or nothing when the line is not "name: value".
std::optional<std::string> HeaderName(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
  for (char c : line.substr(0, colon)) {
    if (c <= ' ' || c > '~') return std::nullopt;
  }
  return mail::UpperCase(line.substr(0, colon));
}

bool IsBase64Text(std::string_view encoded) {
  return std::all_of(encoded.begin(), encoded.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=' || c == '\r' || c == '\n' || c == ' ' || c == '\t';
  });
}

// The two headers that decide how the body is read, unfolded, as given.
struct BodyHeaders {
  std::optional<std::string> content_type;
  std::optional<std::string> transfer_encoding;
};

// A header a post is read by may come once: `name` (upper case) of `line`
// is noted in `seen`, and a second one refuses the post.
void NoteSingleHeader(std::vector<std::string>& seen, std::string name, std::string_view line) {
  if (std::find(SingleHeaders.begin(), SingleHeaders.end(), name) == SingleHeaders.end()) return;
  if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
    throw PostError("the " + std::string(line.substr(0, name.size())) + " header is given twice");
  }
  seen.push_back(std::move(name));
}

// Every header line is "name: value" or the folded rest of one; CR and LF
// come only as a line's end, NUL never; the headers a post is read by come
// once.
BodyHeaders CheckHeaderBlock(std::string_view headers) {
  if (headers.find('\0') != std::string_view::npos) throw PostError("a header holds a NUL byte");
  BodyHeaders body;
  std::optional<std::string>* unfolding = nullptr;
  bool first = true;
  std::vector<std::string> seen;  // of SingleHeaders only: a few at most
  while (!headers.empty()) {
    const std::size_t end = headers.find("\r\n");
    const std::string_view line = headers.substr(0, end);
    if (end == std::string_view::npos || line.find_first_of("\r\n") != std::string_view::npos) {
      throw PostError("a header holds a bare CR or LF");
    }
    headers.remove_prefix(end + 2);
    if (line.starts_with(' ') || line.starts_with('\t')) {
      if (first) throw PostError("the headers begin with a folded line");
      if (unfolding != nullptr) (*unfolding)->append(line);
      continue;
    }
    std::optional<std::string> name = HeaderName(line);
    if (!name) throw PostError("a header line has no name");
    first = false;
    unfolding = *name == "CONTENT-TYPE"                ? &body.content_type
                : *name == "CONTENT-TRANSFER-ENCODING" ? &body.transfer_encoding
                                                       : nullptr;
    if (unfolding != nullptr) *unfolding = std::string(line.substr(name->size() + 1));
    NoteSingleHeader(seen, std::move(*name), line);
  }
  return body;
}

// How a text/plain body is read.
struct TextType {
  PostCharset charset = PostCharset::UsAscii;
  bool flowed = false;
  bool delete_space = false;
};

// Any other type is refused before GMime reads the body, so that no
// structure of parts (nested to any depth) is ever built for a post.
TextType ReadContentType(const std::optional<std::string>& value) {
  if (!value) return {};
  const GPtr<GMimeContentType> type(g_mime_content_type_parse(nullptr, value->c_str()));
  if (g_mime_content_type_is_type(type.get(), "multipart", "*") != FALSE) {
    throw PostError("multipart articles are not accepted: post plain text");
  }
  if (g_mime_content_type_is_type(type.get(), "text", "plain") == FALSE) {
    throw PostError("only plain text articles are accepted");
  }
  auto parameter = [&](const char* name) {
    const char* found = g_mime_content_type_get_parameter(type.get(), name);
    return found == nullptr ? std::string() : std::string(found);
  };
  const std::string charset_name = parameter("charset");
  const std::optional<PostCharset> charset = PostCharsetNamed(charset_name);
  if (!charset) {
    throw PostError("charset " + charset_name + " is not accepted: use UTF-8, ISO-8859-1 or US-ASCII");
  }
  return {*charset, mail::UpperCase(parameter("format")) == "FLOWED", mail::UpperCase(parameter("delsp")) == "YES"};
}

// The transfer encodings a post may use; GMime decodes them.
void CheckTransferEncoding(const std::optional<std::string>& value, std::string_view raw_body) {
  if (!value) return;
  const std::string encoding(Trim(*value));
  const std::string upper = mail::UpperCase(encoding);
  if (upper == "BASE64") {
    if (!IsBase64Text(raw_body)) throw PostError("the base64 body holds other characters");
    return;
  }
  if (upper != "7BIT" && upper != "8BIT" && upper != "QUOTED-PRINTABLE") {
    throw PostError("transfer encoding " + encoding + " is not accepted: use 8bit, quoted-printable or base64");
  }
}

// A header's decoded value (RFC 2047 words in UTF-8), empty when absent; a
// line break or NUL in it, even encoded, refuses the post.
std::string DecodedHeader(GMimeObject* object, const char* name) {
  const char* value = g_mime_object_get_header(object, name);
  if (value == nullptr) return {};
  std::string text(value);
  if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    throw PostError(std::string("the ") + name + " header holds a line break");
  }
  return text;
}

std::vector<std::string> Newsgroups(GMimeObject* message) {
  std::vector<std::string> groups;
  const std::string list = DecodedHeader(message, "Newsgroups");
  std::string_view rest = list;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view group = Trim(rest.substr(0, comma));
    if (!group.empty()) groups.emplace_back(group);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (groups.empty()) throw PostError("the article names no newsgroup");
  return groups;
}

std::vector<std::string> References(GMimeObject* message) {
  std::vector<std::string> ids;
  const char* value = g_mime_object_get_header(message, "References");
  if (value == nullptr) return ids;
  GMimeReferences* references = g_mime_references_parse(nullptr, value);
  if (references == nullptr) return ids;
  for (int i = 0; i < g_mime_references_length(references); ++i) {
    ids.push_back("<" + std::string(g_mime_references_get_message_id(references, i)) + ">");
  }
  g_mime_references_free(references);
  return ids;
}

std::string DecodedContent(GMimePart* part) {
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (content == nullptr) return {};
  const GPtr<GMimeStream> out(g_mime_stream_mem_new());
  if (g_mime_data_wrapper_write_to_stream(content, out.get()) < 0) throw PostError("the body cannot be decoded");
  const GByteArray* bytes = g_mime_stream_mem_get_byte_array(reinterpret_cast<GMimeStreamMem*>(out.get()));
  return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

// The body's lines in CP437, from the single text/plain part.
std::vector<std::string> BodyLines(GMimeObject* body, const TextType& type) {
  if (body == nullptr) return {};
  if (!GMIME_IS_PART(body)) throw PostError("only plain text articles are accepted");
  const std::string text = DecodedContent(reinterpret_cast<GMimePart*>(body));
  if (text.find('\0') != std::string::npos) throw PostError("the body holds NUL bytes");
  const std::optional<PostCharset> charset = BodyCharset(type.charset, text);
  if (!charset) throw PostError("the body is not valid UTF-8");
  std::vector<std::string> lines = SplitPostLines(text);
  if (type.flowed) lines = UnflowLines(lines, type.delete_space);
  for (std::string& line : lines) line = BodyLineToCp437(line, *charset);
  return lines;
}

}  // namespace

PostedMessage ReadPost(std::string_view article) {
  const ArticleParts parts = SplitArticle(article);
  const BodyHeaders body_headers = CheckHeaderBlock(parts.headers);
  if (parts.body.find('\0') != std::string_view::npos) throw PostError("the body holds NUL bytes");
  InitGmime();
  const TextType type = ReadContentType(body_headers.content_type);
  CheckTransferEncoding(body_headers.transfer_encoding, parts.body);
  const GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(article.data(), article.size()));
  const GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  const GPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
  if (!message) throw PostError("the article cannot be read as a message");
  auto* object = reinterpret_cast<GMimeObject*>(message.get());
  PostedMessage post;
  post.newsgroups = Newsgroups(object);
  post.subject = HeaderTextToCp437(DecodedHeader(object, "Subject"));
  post.to_name = HeaderTextToCp437(DecodedHeader(object, "X-Comment-To"));
  post.references = References(object);
  post.lines = BodyLines(g_mime_message_get_mime_part(message.get()), type);
  return post;
}

}  // namespace news
