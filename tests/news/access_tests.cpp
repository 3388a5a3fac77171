#include "news/access.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using news::BoardKind;
using news::PostVerdict;

const news::Reader Anonymous{};
const news::Reader Jane{"Jane Doe"};
const news::Reader Juergen{"J\xC3\xBCrgen"};  // Jürgen, as Verify returns it

TEST(AccessTest, WhoSeesWhichBoard) {
  const struct {
    BoardKind kind;
    bool before_login, after_login, could_after_login;
  } cases[] = {
      {BoardKind::Public, false, true, true},
      {BoardKind::Private, false, true, true},
      {BoardKind::Anonymous, true, true, true},
      {BoardKind::Hidden, false, false, false},
  };
  for (const auto& [kind, before_login, after_login, could_after_login] : cases) {
    EXPECT_EQ(news::CanSeeBoard(kind, Anonymous), before_login) << static_cast<int>(kind);
    EXPECT_EQ(news::CanSeeBoard(kind, Jane), after_login) << static_cast<int>(kind);
    EXPECT_EQ(news::CouldSeeAfterLogin(kind), could_after_login) << static_cast<int>(kind);
  }
}

TEST(AccessTest, WhoSeesWhichMessage) {
  const struct {
    BoardKind kind;
    news::Reader reader;
    std::string from, to;
    bool private_bit;
    bool seen;
  } cases[] = {
      {BoardKind::Public, Jane, "John Roe", "All", false, true},
      {BoardKind::Public, Anonymous, "John Roe", "All", false, false},
      {BoardKind::Public, Jane, "John Roe", "Max Mustermann", true, false},  // the Private bit
      {BoardKind::Public, Jane, "John Roe", "JANE DOE", true, true},
      {BoardKind::Private, Jane, "John Roe", "All", false, false},
      {BoardKind::Private, Jane, "John Roe", "jane doe", false, true},
      {BoardKind::Private, Jane, "JANE DOE", "John Roe", false, true},
      {BoardKind::Private, Jane, "Jane Doe2", "Jane", false, false},
      {BoardKind::Private, Jane, "", "", false, false},
      {BoardKind::Private, Juergen, "Sysop", "J\x9ARGEN", false, true},  // JÜRGEN in CP437
      {BoardKind::Private, Juergen, "Sysop", "Jurgen", false, false},
      {BoardKind::Private, Anonymous, "", "", false, false},
      {BoardKind::Anonymous, Anonymous, "John Roe", "All", false, true},
      {BoardKind::Anonymous, Anonymous, "John Roe", "Jane Doe", true, false},
      {BoardKind::Anonymous, Jane, "John Roe", "Jane Doe", true, true},
      {BoardKind::Hidden, Jane, "Jane Doe", "Jane Doe", false, false},
  };
  for (const auto& [kind, reader, from, to, private_bit, seen] : cases) {
    EXPECT_EQ(news::CanSeeMessage(kind, reader, {from, to, private_bit}), seen)
        << static_cast<int>(kind) << " " << reader.user_name.value_or("-") << ": " << from << " -> " << to;
  }
}

TEST(AccessTest, WhoPostsWhere) {
  const struct {
    BoardKind kind;
    news::Reader reader;
    std::string to;
    PostVerdict verdict;
  } cases[] = {
      {BoardKind::Public, Jane, "", PostVerdict::Allowed},
      {BoardKind::Public, Jane, "All", PostVerdict::Allowed},
      {BoardKind::Public, Anonymous, "All", PostVerdict::NeedsLogin},
      {BoardKind::Private, Jane, "John Roe", PostVerdict::Allowed},
      {BoardKind::Private, Jane, "", PostVerdict::NeedsRecipient},
      {BoardKind::Private, Jane, "  ", PostVerdict::NeedsRecipient},
      {BoardKind::Private, Jane, "ALL", PostVerdict::NeedsRecipient},
      {BoardKind::Private, Jane, " all ", PostVerdict::NeedsRecipient},
      {BoardKind::Private, Jane, "Allan", PostVerdict::Allowed},
      {BoardKind::Private, Anonymous, "John Roe", PostVerdict::NeedsLogin},
      {BoardKind::Anonymous, Jane, "All", PostVerdict::NotAllowed},
      {BoardKind::Anonymous, Anonymous, "All", PostVerdict::NotAllowed},
      {BoardKind::Hidden, Jane, "John Roe", PostVerdict::NotAllowed},
  };
  for (const auto& [kind, reader, to, verdict] : cases) {
    EXPECT_EQ(news::MayPost(kind, reader, to), verdict) << static_cast<int>(kind) << " " << to;
  }
}

}  // namespace
