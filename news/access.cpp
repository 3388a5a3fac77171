#include "news/access.h"

#include <algorithm>
#include <cctype>

namespace news {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

bool IsParty(const Reader& reader, const MessageParties& message) {
  return reader.user_name && (SameName(*reader.user_name, message.from_name) || SameName(*reader.user_name, message.to_name));
}

}  // namespace

bool CanSeeBoard(BoardKind kind, const Reader& reader) {
  switch (kind) {
    case BoardKind::Hidden: return false;
    case BoardKind::Anonymous: return true;
    case BoardKind::Public:
    case BoardKind::Private: return reader.user_name.has_value();
  }
  return false;
}

bool CouldSeeAfterLogin(BoardKind kind) { return kind != BoardKind::Hidden; }

bool CanSeeMessage(BoardKind kind, const Reader& reader, const MessageParties& message) {
  if (!CanSeeBoard(kind, reader)) return false;
  if (kind == BoardKind::Private || message.private_attribute) return IsParty(reader, message);
  return true;
}

PostVerdict MayPost(BoardKind kind, const Reader& reader, std::string_view to_name) {
  if (kind == BoardKind::Hidden || kind == BoardKind::Anonymous) return PostVerdict::NotAllowed;
  if (!reader.user_name) return PostVerdict::NeedsLogin;
  if (kind == BoardKind::Private && (to_name.empty() || SameName(to_name, "All"))) return PostVerdict::NeedsRecipient;
  return PostVerdict::Allowed;
}

}  // namespace news
