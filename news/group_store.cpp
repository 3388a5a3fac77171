#include "news/group_store.h"

#include <algorithm>
#include <ctime>
#include <set>

#include "mail/text.h"

namespace news {
namespace {

constexpr std::uint16_t PrivateBit = 0x0001;  // FTS-0001 attribute: Private
constexpr std::size_t MaxAncestors = 10;

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool IsGroupName(std::string_view name) {
  if (name.empty() || name.front() == '.' || name.back() == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == '_' || c == '+';
    if (!ok) return false;
  }
  return true;
}

// A hash of what never changes while a message stays in its board: its
// header texts and stamps and its text, not its flags, counters or place.
class Identity {
 public:
  // Eight bytes at a time, each word mixed in with a multiply and a rotation.
  void Add(std::span<const std::uint8_t> bytes) {
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
      std::uint64_t word = 0;
      for (int i = 7; i >= 0; --i) word = (word << 8) | bytes[at + static_cast<std::size_t>(i)];
      Mix(word);
    }
    std::uint64_t tail = 0;
    for (std::size_t i = bytes.size(); i > at; --i) tail = (tail << 8) | bytes[i - 1];
    Mix(tail ^ (static_cast<std::uint64_t>(bytes.size() - at) << 56));
  }
  void Add(std::string_view text) {
    const auto size = static_cast<std::uint8_t>(text.size());
    Add(std::span(&size, 1));
    Add(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  void Add(std::uint16_t n) {
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8)};
    Add(std::span(bytes, 2));
  }
  std::uint64_t Value() const { return hash_ & 0x7FFFFFFFFFFFFFFFULL; }  // fits SQLite's integer

 private:
  void Mix(std::uint64_t word) {
    hash_ = (hash_ ^ word) * 0x9E3779B97F4A7C15ULL;
    hash_ ^= hash_ >> 29;
  }

  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

std::uint64_t IdentityOf(const mail::MessageIndexRecord& index, const std::vector<std::uint8_t>& text) {
  Identity id;
  id.Add(index.StoredStamp);
  id.Add(index.WrittenStamp);
  for (std::uint16_t n : {index.OrigZone, index.OrigNet, index.OrigNode, index.OrigPoint, index.DestZone,
                          index.DestNet, index.DestNode, index.DestPoint}) {
    id.Add(n);
  }
  id.Add(index.FromName);
  id.Add(index.ToName);
  id.Add(index.Subject);
  id.Add(index.UserNote);
  id.Add(text);
  return id.Value();
}

std::uint16_t Flags(std::span<const std::uint8_t> record) {
  return static_cast<std::uint16_t>(record[8] | (record[9] << 8));
}
std::int32_t TextOffset(std::span<const std::uint8_t> record) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(record[0]) | (static_cast<std::uint32_t>(record[1]) << 8) |
                                   (static_cast<std::uint32_t>(record[2]) << 16) |
                                   (static_cast<std::uint32_t>(record[3]) << 24));
}

// The ancestors of a reply: the parent's own ancestors and the parent, at
// most the last MaxAncestors of them.
std::string WithParent(const std::string& parent_refs, std::int64_t parent) {
  std::string refs = parent_refs.empty() ? std::to_string(parent) : parent_refs + " " + std::to_string(parent);
  std::size_t spaces = static_cast<std::size_t>(std::count(refs.begin(), refs.end(), ' '));
  while (spaces-- >= MaxAncestors) refs.erase(0, refs.find(' ') + 1);
  return refs;
}

}  // namespace

GroupStore::GroupStore(BbsPlaces places, const Settings& settings, NumberingDb& db, LogFn log)
    : places_(std::move(places)), settings_(settings), db_(db), log_(std::move(log)), list_file_(places_.board_list) {}

std::vector<Group>& GroupStore::Groups() {
  ReadList();
  return groups_;
}

Group* GroupStore::Find(std::string_view name) {
  for (Group& group : Groups()) {
    if (group.name == name) return &group;
  }
  return nullptr;
}

Group* GroupStore::FindByBase(std::string_view base_lower) {
  for (Group& group : Groups()) {
    if (group.naming.base == base_lower) return &group;
  }
  return nullptr;
}

void GroupStore::ReadList() {
  const std::optional<dos::FileVersion> version = list_file_.Version();
  if (version && list_version_ && *version == *list_version_ && list_version_->settled) return;
  const std::vector<BoardEntry> boards = ReadBoards(places_.board_list);
  std::vector<Group> groups;
  std::set<std::string> names, bases;
  for (const BoardEntry& board : boards) {
    const BoardKind kind = KindOf(settings_, board.number, board.record.NetType == 1);
    if (kind == BoardKind::Hidden) continue;
    const std::string base = Lower(board.record.BaseName);
    const auto named = settings_.names.find(board.number);
    const std::string name = named != settings_.names.end() ? named->second : "bbs." + base;
    if (!mail::IsValidBaseName(board.record.BaseName) || !IsGroupName(name)) {
      log_("board " + std::to_string(board.number) + " not served: its group name \"" + name +
           "\" is no newsgroup name; give it one in the settings' [names]");
      continue;
    }
    if (!names.insert(name).second || !bases.insert(base).second) {
      std::string line = "board " + std::to_string(board.number) + " not served: group ";
      line.append(name).append(" or base ").append(base).append(" is served already by an earlier board");
      log_(line);
      continue;
    }
    Group group;
    group.board_number = board.number;
    group.name = name;
    group.description = Utf8Of(mail::StripAllColorCodes(board.record.Description));
    group.kind = kind;
    group.base_name = board.record.BaseName;
    group.files = BaseFiles(places_.config, board.record);
    group.naming = {name, base, settings_.domain};
    group.index_file = MappedName(group.files.IndexName);
    group.text_file = MappedName(group.files.TextName);
    // A board already known keeps what was learnt of its base.
    for (Group& old : groups_) {
      if (old.naming.base == base && old.files.IndexName == group.files.IndexName) {
        group.loaded = old.loaded;
        group.row = old.row;
        group.looked_at = old.looked_at;
        group.slots = std::move(old.slots);
        group.counts = old.counts;
        if (old.text_file.DosName() == group.files.TextName) {
          group.index_file = std::move(old.index_file);
          group.text_file = std::move(old.text_file);
          group.text = std::move(old.text);
        }
      }
    }
    groups.push_back(std::move(group));
  }
  groups_ = std::move(groups);
  list_version_ = version;
}

void GroupStore::Load(Group& group) {
  group.row = db_.Board(mail::UpperCase(group.naming.base), Now());
  group.slots.assign(static_cast<std::size_t>(group.row.known), Group::Slot{});
  db_.ForEachLive(group.row.id, [&](std::int64_t number, std::int64_t record, std::int32_t offset) {
    if (record < static_cast<std::int64_t>(group.slots.size())) {
      group.slots[static_cast<std::size_t>(record)] = {static_cast<std::uint32_t>(number), offset,
                                                       Group::SlotState::Article};
    }
  });
  group.looked_at.reset();
  group.counts = db_.CountsOf(group.row.id);
  group.loaded = true;
}

void GroupStore::Refresh(Group& group) {
  if (!group.loaded) Load(group);
  const dos::FileVersion version = group.index_file.Version().value_or(dos::FileVersion{});
  if (group.looked_at && *group.looked_at == version && group.looked_at->settled) return;
  db_.Begin();
  try {
    const bool whole = ReadRecords(group, version);
    db_.Commit();
    group.looked_at = version;
    // A record still being written is looked at again next time.
    if (!whole) group.looked_at->settled = false;
  } catch (...) {
    db_.Rollback();
    group.loaded = false;
    throw;
  }
  group.counts = db_.CountsOf(group.row.id);
}

bool GroupStore::ReadRecords(Group& group, const dos::FileVersion& version) {
  IndexScan scan;
  const std::int64_t count = scan.Open(group.files.IndexName) ? scan.Count() : 0;
  TextSource text;
  if (!text.Open(group.files.TextName)) text.Close();
  const auto known = static_cast<std::int64_t>(group.slots.size());
  bool replaced = version.device != group.row.device || version.inode != group.row.inode || count < known;
  for (std::int64_t r = 0; r < known && !replaced; ++r) {
    const Group::Slot& slot = group.slots[static_cast<std::size_t>(r)];
    replaced = slot.state == Group::SlotState::Article && TextOffset(scan.Bytes(r)) != slot.text_offset;
  }
  std::int64_t last_matched = 0;
  if (replaced) {
    // Nothing to match on a board never numbered before.
    replaced = group.counts.live > 0;
    if (replaced) db_.MarkAllPending(group.row.id);
    group.slots.clear();
  }
  bool whole = true;
  for (std::int64_t r = 0; r < count; ++r) {
    if (r < static_cast<std::int64_t>(group.slots.size())) {
      Group::Slot& slot = group.slots[static_cast<std::size_t>(r)];
      const bool deleted = mail::TestFlag(Flags(scan.Bytes(r)), mail::flag::Deleted);
      if (slot.state == Group::SlotState::Article && deleted) {
        db_.MarkGone(group.row.id, slot.number);
        slot.state = Group::SlotState::Deleted;
      } else if (slot.state == Group::SlotState::Deleted && !deleted) {
        TakeRecord(group, scan, text, r, false, last_matched);  // taken back: a new article
      }
      continue;
    }
    if (!TakeRecord(group, scan, text, r, replaced, last_matched)) {
      whole = false;
      break;
    }
  }
  if (replaced) db_.PendingToGone(group.row.id);
  group.row.device = version.device;
  group.row.inode = version.inode;
  group.row.known = static_cast<std::int64_t>(group.slots.size());
  db_.SaveBoard(group.row);
  return whole;
}

bool GroupStore::TakeRecord(Group& group, IndexScan& scan, TextSource& text, std::int64_t record, bool replaced,
                            std::int64_t& last_matched) {
  if (record >= static_cast<std::int64_t>(group.slots.size())) group.slots.resize(static_cast<std::size_t>(record) + 1);
  Group::Slot& slot = group.slots[static_cast<std::size_t>(record)];
  const mail::MessageIndexRecord index = scan.Record(record);
  if (mail::TestFlag(index.Flags, mail::flag::Deleted)) {
    slot = {0, index.TextOffset, Group::SlotState::Deleted};
    return true;
  }
  TextState state = text.Read(index.TextOffset, index.TextLength, text_);
  if (state == TextState::NotYetWritten) {
    // The last record may be one whose text is still on its way; behind
    // another record it never comes.
    if (record == scan.Count() - 1) {
      group.slots.pop_back();
      return false;
    }
    state = TextState::Damaged;
  }
  if (state == TextState::Damaged) {
    log_(group.name + ": record " + std::to_string(record) + " of " + group.files.IndexName +
         " left out: its text at byte " + std::to_string(index.TextOffset) + " of " + group.files.TextName +
         " is damaged (run q-boards check)");
    slot = {0, index.TextOffset, Group::SlotState::Damaged};
    return true;
  }
  if (replaced) {
    if (const auto number = db_.TakePending(group.row.id, IdentityOf(index, text_), last_matched)) {
      db_.MoveTo(group.row.id, *number, record, index.TextOffset, index.TextLength);
      slot = {static_cast<std::uint32_t>(*number), index.TextOffset, Group::SlotState::Article};
      last_matched = *number;
      return true;
    }
  }
  Number(group, record, index, text_);
  return true;
}

void GroupStore::Number(Group& group, std::int64_t record, const mail::MessageIndexRecord& index,
                        const std::vector<std::uint8_t>& text) {
  ArticleInfo info;
  info.number = group.row.next_number++;
  info.record = record;
  info.text_offset = index.TextOffset;
  info.text_length = index.TextLength;
  info.seen = Now();
  info.from_name = index.FromName;
  info.to_name = index.ToName;
  info.subject = Utf8Of(mail::StripColorCodes(index.Subject));
  info.zone = index.OrigZone;
  info.net = index.OrigNet;
  info.node = index.OrigNode;
  info.point = index.OrigPoint;
  info.date = DateValue(index.WrittenStamp)
                  .value_or(DateValue(index.StoredStamp).value_or("Thu, 01 Jan 1970 00:00:00 +0000"));
  // ReplyTo is the 1-based position of the message replied to, as it is now.
  if (index.ReplyTo != 0 && index.ReplyTo <= record) {
    const Group::Slot& parent = group.slots[index.ReplyTo - 1];
    if (parent.state == Group::SlotState::Article) {
      info.references = WithParent(db_.ReferencesOf(group.row.id, parent.number).value_or(""), parent.number);
    }
  }
  info.private_attribute = (index.Attribute & PrivateBit) != 0;
  std::string body;
  ForEachLine(text, [&](std::string_view line) {
    AppendBodyLine(body, line);
    ++info.lines;
  });
  info.body_bytes = static_cast<std::int64_t>(body.size());
  db_.Insert(group.row.id, info, IdentityOf(index, text));
  group.slots[static_cast<std::size_t>(record)] = {static_cast<std::uint32_t>(info.number), index.TextOffset,
                                                   Group::SlotState::Article};
}

bool GroupStore::CanSee(const Group& group, const Reader& reader, const ArticleInfo& info) const {
  return CanSeeMessage(group.kind, reader, {info.from_name, info.to_name, info.private_attribute});
}

GroupView GroupStore::ViewOf(Group& group, const Reader& reader) {
  GroupView view;
  const bool sees_all = (group.kind == BoardKind::Public || group.kind == BoardKind::Anonymous) &&
                        group.counts.private_rows == 0 && CanSeeBoard(group.kind, reader);
  if (sees_all) {
    view.count = group.counts.live;
    view.high = group.row.next_number - 1;
    view.low = view.count > 0 ? group.counts.lowest : view.high + 1;
    return view;
  }
  std::int64_t lowest = 0;
  db_.ForEachParties(group.row.id, [&](const ArticleParties& parties) {
    if (!CanSeeMessage(group.kind, reader, {parties.from_name, parties.to_name, parties.private_attribute})) return;
    view.high = parties.number;
    if (!parties.live) return;
    ++view.count;
    if (lowest == 0) lowest = parties.number;
  });
  view.low = view.count > 0 ? lowest : view.high + 1;
  return view;
}

bool GroupStore::Body(Group& group, const ArticleInfo& info, std::string& body) {
  // The text file kept open while its name still stands for it (PACK
  // replaces it).
  const std::optional<dos::FileVersion> version = group.text_file.Version();
  if (!version) return false;
  if (!group.text.IsOpen() || !group.text.Is(*version)) {
    if (!group.text.OpenHost(group.text_file.HostPath())) return false;
  }
  if (group.text.Read(info.text_offset, info.text_length, text_) != TextState::Whole) return false;
  body.clear();
  body.reserve(static_cast<std::size_t>(info.body_bytes));
  ForEachLine(text_, [&](std::string_view line) { AppendBodyLine(body, line); });
  return static_cast<std::int64_t>(body.size()) == info.body_bytes;
}

}  // namespace news
