// The served boards as newsgroups, each kept up to date with its message
// base: new records numbered, deleted ones gone, a replaced (packed) base
// matched again to the numbers its messages had.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "news/access.h"
#include "news/article_format.h"
#include "news/board_reader.h"
#include "news/numbering_db.h"
#include "news/settings.h"

namespace news {

using LogFn = std::function<void(const std::string&)>;

struct Group {
  int board_number = 0;
  std::string name;         // the newsgroup name
  std::string description;  // UTF-8, colour codes removed
  BoardKind kind = BoardKind::Private;
  std::string base_name;  // BaseName as BOARDS.DAT holds it
  mail::BoardBase files;
  GroupNaming naming;

  // What the server knows of the base.
  enum class SlotState : std::uint8_t { Article, Deleted, Damaged };
  struct Slot {
    std::uint32_t number = 0;
    std::int32_t text_offset = 0;
    SlotState state = SlotState::Deleted;
  };
  bool loaded = false;
  BoardRow row;
  std::optional<dos::FileVersion> looked_at;  // the index file as last read
  std::vector<Slot> slots;                    // one per record looked at
  NumberingDb::Counts counts;
  // The base's files mapped once, the text file kept open for articles.
  MappedName index_file;
  MappedName text_file;
  TextSource text;
};

// A reader's view of a group: counts and water marks of what they can see.
struct GroupView {
  std::int64_t count = 0;
  std::int64_t low = 1;
  std::int64_t high = 0;
};

class GroupStore {
 public:
  GroupStore(BbsPlaces places, const Settings& settings, NumberingDb& db, LogFn log);

  // The served groups (hidden boards left out), BOARDS.DAT read again when
  // it changed. Throws BbsError when it cannot be read.
  std::vector<Group>& Groups();
  Group* Find(std::string_view name);
  Group* FindByBase(std::string_view base_lower);

  // Brings the group's numbering up to date with its files.
  void Refresh(Group& group);

  GroupView ViewOf(Group& group, const Reader& reader);
  bool CanSee(const Group& group, const Reader& reader, const ArticleInfo& info) const;

  // The article's body as sent (CRLF lines, not dot-stuffed); false when
  // its text is no longer where it was (the base changed under it).
  bool Body(Group& group, const ArticleInfo& info, std::string& body);

  NumberingDb& Db() { return db_; }
  const Settings& Config() const { return settings_; }
  const BbsPlaces& Places() const { return places_; }

 private:
  void ReadList();
  void Load(Group& group);
  bool ReadRecords(Group& group, const dos::FileVersion& version);
  void Number(Group& group, std::int64_t record, const mail::MessageIndexRecord& index,
              const std::vector<std::uint8_t>& text);
  bool TakeRecord(Group& group, IndexScan& scan, TextSource& text, std::int64_t record, bool replaced,
                  std::int64_t& last_matched);

  BbsPlaces places_;
  const Settings& settings_;
  NumberingDb& db_;
  LogFn log_;
  MappedName list_file_;
  std::optional<dos::FileVersion> list_version_;
  std::vector<Group> groups_;
  std::vector<std::uint8_t> text_;  // one message's line records
};

}  // namespace news
