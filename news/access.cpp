#include "news/access.h"

#include "news/users_names.h"

namespace news {
namespace {

bool IsParty(const Reader& reader, const MessageParties& message) {
  return reader.user_name &&
         (SameUserName(*reader.user_name, message.from_name) || SameUserName(*reader.user_name, message.to_name));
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
  const std::size_t first = to_name.find_first_not_of(' ');
  const std::string_view recipient =
      first == std::string_view::npos ? std::string_view() : to_name.substr(first, to_name.find_last_not_of(' ') + 1 - first);
  if (kind == BoardKind::Private && (recipient.empty() || SameUserName("All", recipient))) return PostVerdict::NeedsRecipient;
  return PostVerdict::Allowed;
}

}  // namespace news
