// Who may see and post what: the board kinds of the settings applied to one
// reader. What a reader may not see does not exist for them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "news/settings.h"

namespace news {

// The reader of one connection: the logged-in user's UserName in UTF-8, as
// UserDirectory::Verify returns it, or nothing before login.
struct Reader {
  std::optional<std::string> user_name;
};

// What the access rules need of one message: its names in CP437, as the
// board stores them (a name is compared with the reader's without regard to
// the case of its letters, ASCII and accented).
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

// What becomes of an article the reader sent to a board. Before login the
// POST command itself answers 480; after the article every refusal is 441.
enum class PostVerdict {
  Allowed,
  NeedsLogin,      // not logged in
  NotAllowed,      // an anonymous board (read only) or a hidden one (answer
                   // as for a group that does not exist)
  NeedsRecipient,  // a private board's post must name its recipient
};

// `to_name`: the recipient in CP437 (X-Comment-To:), empty when not given.
PostVerdict MayPost(BoardKind kind, const Reader& reader, std::string_view to_name);

}  // namespace news
