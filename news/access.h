// Who may see and post what: the board kinds of the settings applied to one
// reader. What a reader may not see does not exist for them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "news/settings.h"

namespace news {

// The reader of one connection: the logged-in user's UserName, or nothing
// before login.
struct Reader {
  std::optional<std::string> user_name;
};

// What the access rules need of one message.
struct MessageParties {
  std::string_view from_name;
  std::string_view to_name;
  bool private_attribute = false;  // the FTS-0001 Private bit of Attribute
};

// The board is served to the reader (listed, GROUP answers 211).
bool CanSeeBoard(BoardKind kind, const Reader& reader);

// The reader could see the board once logged in (GROUP answers 480 before).
bool CouldSeeAfterLogin(BoardKind kind);

// The message exists for the reader.
bool CanSeeMessage(BoardKind kind, const Reader& reader, const MessageParties& message);

enum class PostVerdict {
  Allowed,
  NeedsLogin,      // 480
  NotAllowed,      // 440: hidden or anonymous board
  NeedsRecipient,  // 441: a private board's post must name its recipient
};

PostVerdict MayPost(BoardKind kind, const Reader& reader, std::string_view to_name);

}  // namespace news
