#include "news/numbering_db.h"

#include <sqlite3.h>

#include <string_view>

namespace news {
namespace {

constexpr std::string_view Schema = R"(
CREATE TABLE IF NOT EXISTS board(
  id INTEGER PRIMARY KEY,
  base TEXT NOT NULL UNIQUE,
  next_number INTEGER NOT NULL,
  created INTEGER NOT NULL,
  device INTEGER NOT NULL DEFAULT 0,
  inode INTEGER NOT NULL DEFAULT 0,
  known INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS article(
  board INTEGER NOT NULL,
  number INTEGER NOT NULL,
  record INTEGER NOT NULL,
  identity INTEGER NOT NULL,
  text_offset INTEGER NOT NULL,
  text_length INTEGER NOT NULL,
  seen INTEGER NOT NULL,
  from_name TEXT NOT NULL,
  to_name TEXT NOT NULL,
  subject TEXT NOT NULL,
  zone INTEGER NOT NULL, net INTEGER NOT NULL, node INTEGER NOT NULL, point INTEGER NOT NULL,
  date TEXT NOT NULL,
  refs TEXT NOT NULL,
  private INTEGER NOT NULL,
  body_bytes INTEGER NOT NULL,
  lines INTEGER NOT NULL,
  PRIMARY KEY(board, number)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS article_identity ON article(board, identity, number);
CREATE INDEX IF NOT EXISTS article_seen ON article(board, seen);
)";

constexpr std::string_view InfoColumns =
    "number, record, text_offset, text_length, seen, from_name, to_name, subject, zone, net, node, point, date, "
    "refs, private, body_bytes, lines";

// A prepared statement, reset and cleared for each use.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql, const std::string& dos_name) : db_(db), dos_name_(dos_name) {
    if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_,
                           nullptr) != SQLITE_OK) {
      throw DatabaseError("preparing a statement of " + dos_name + ": " + sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Use() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    next_ = 1;
    return *this;
  }
  Statement& Bind(std::int64_t value) {
    sqlite3_bind_int64(stmt_, next_++, value);
    return *this;
  }
  Statement& Bind(const std::string& text) {
    sqlite3_bind_text(stmt_, next_++, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // True while a row is there.
  bool Step() {
    const int result = sqlite3_step(stmt_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    throw DatabaseError("working on " + dos_name_ + ": " + sqlite3_errmsg(db_));
  }
  void Run() {
    while (Step()) {
    }
  }
  std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
  }

 private:
  sqlite3* db_;
  const std::string& dos_name_;
  sqlite3_stmt* stmt_ = nullptr;
  int next_ = 1;
};

ArticleInfo InfoOf(const Statement& s) {
  ArticleInfo info;
  info.number = s.Int(0);
  info.record = s.Int(1);
  info.text_offset = static_cast<std::int32_t>(s.Int(2));
  info.text_length = static_cast<std::int32_t>(s.Int(3));
  info.seen = s.Int(4);
  info.from_name = s.Text(5);
  info.to_name = s.Text(6);
  info.subject = s.Text(7);
  info.zone = static_cast<std::uint16_t>(s.Int(8));
  info.net = static_cast<std::uint16_t>(s.Int(9));
  info.node = static_cast<std::uint16_t>(s.Int(10));
  info.point = static_cast<std::uint16_t>(s.Int(11));
  info.date = s.Text(12);
  info.references = s.Text(13);
  info.private_attribute = s.Int(14) != 0;
  info.body_bytes = s.Int(15);
  info.lines = s.Int(16);
  return info;
}

std::string Select(std::string_view rest) { return "SELECT " + std::string(InfoColumns) + " FROM article " + std::string(rest); }

}  // namespace

struct NumberingDb::Statements {
  Statements(sqlite3* db, const std::string& name)
      : board_get(db, "SELECT id, next_number, created, device, inode, known FROM board WHERE base = ?", name),
        board_add(db, "INSERT INTO board(base, next_number, created) VALUES(?, 1, ?)", name),
        board_save(db, "UPDATE board SET next_number = ?, device = ?, inode = ?, known = ? WHERE id = ?", name),
        begin(db, "BEGIN IMMEDIATE", name),
        begin_read(db, "BEGIN DEFERRED", name),
        commit(db, "COMMIT", name),
        rollback(db, "ROLLBACK", name),
        insert(db,
               "INSERT INTO article(board, number, record, identity, text_offset, text_length, seen, from_name, "
               "to_name, subject, zone, net, node, point, date, refs, private, body_bytes, lines) "
               "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               name),
        move(db, "UPDATE article SET record = ?, text_offset = ?, text_length = ? WHERE board = ? AND number = ?",
             name),
        gone(db, "UPDATE article SET record = -1 WHERE board = ? AND number = ?", name),
        live(db, "SELECT number, record, text_offset FROM article WHERE board = ? AND record >= 0 ORDER BY number",
             name),
        all_pending(db, "UPDATE article SET record = -2 WHERE board = ? AND record >= 0", name),
        take_pending(db,
                     "SELECT number FROM article INDEXED BY article_identity "
                     "WHERE board = ? AND identity = ? AND number > ? AND record = -2 "
                     "ORDER BY number LIMIT 1",
                     name),
        pending_gone(db, "UPDATE article SET record = -1 WHERE board = ? AND record = -2", name),
        article(db, Select("WHERE board = ? AND number = ? AND record >= 0"), name),
        range(db, Select("WHERE board = ? AND number >= ? AND number <= ? AND record >= 0 ORDER BY number LIMIT ?"),
              name),
        parties(db, "SELECT number, record, from_name, to_name, private FROM article WHERE board = ? ORDER BY number",
                name),
        seen(db, Select("WHERE board = ? AND seen >= ? AND number > ? AND record >= 0 ORDER BY number LIMIT ?"), name),
        before(db, Select("WHERE board = ? AND number < ? AND record >= 0 ORDER BY number DESC LIMIT ?"), name),
        refs(db, "SELECT refs FROM article WHERE board = ? AND number = ?", name),
        counts(db,
               "SELECT (SELECT count(*) FROM article WHERE board = ?1 AND record >= 0), "
               "(SELECT min(number) FROM article WHERE board = ?1 AND record >= 0), "
               "(SELECT count(*) FROM article WHERE board = ?1 AND private != 0)",
               name) {}

  Statement board_get, board_add, board_save, begin, begin_read, commit, rollback, insert, move, gone, live, all_pending,
      take_pending, pending_gone, article, range, parties, seen, before, refs, counts;
};

NumberingDb::NumberingDb(const std::string& host_path, const std::string& dos_name) : dos_name_(dos_name) {
  if (sqlite3_open_v2(host_path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw DatabaseError(dos_name + " (" + host_path + ") not opened: " + reason);
  }
  sqlite3_busy_timeout(db_, 5000);
  // A journal file of its own beside the database, deleted after each
  // transaction: the tree holds one file for the news server between runs.
  const std::string setup = "PRAGMA journal_mode = DELETE; PRAGMA synchronous = NORMAL;" + std::string(Schema);
  char* error = nullptr;
  if (sqlite3_exec(db_, setup.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string reason = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    sqlite3_close(db_);
    throw DatabaseError(dos_name + " (" + host_path + ") cannot be used: " + reason +
                        "; move it aside and the server builds it anew (article numbers start again)");
  }
  statements_ = std::make_unique<Statements>(db_, dos_name_);
}

NumberingDb::~NumberingDb() {
  try {
    EndReading();
  } catch (const DatabaseError&) {
    // Closing ends the read transaction too.
  }
  statements_.reset();
  sqlite3_close(db_);
}

void NumberingDb::Reading() {
  if (!sqlite3_get_autocommit(db_)) return;
  statements_->begin_read.Use().Run();
  reading_ = true;
}

void NumberingDb::EndReading() {
  if (reading_ && !sqlite3_get_autocommit(db_)) statements_->commit.Use().Run();
  reading_ = false;
}

BoardRow NumberingDb::Board(const std::string& base, std::int64_t now) {
  EndReading();
  for (int attempt = 0; attempt < 2; ++attempt) {
    Statement& get = statements_->board_get.Use().Bind(base);
    if (get.Step()) {
      BoardRow row;
      row.id = get.Int(0);
      row.next_number = get.Int(1);
      row.created = get.Int(2);
      row.device = static_cast<std::uint64_t>(get.Int(3));
      row.inode = static_cast<std::uint64_t>(get.Int(4));
      row.known = get.Int(5);
      get.Use();
      return row;
    }
    statements_->board_add.Use().Bind(base).Bind(now).Run();
  }
  throw DatabaseError("board " + base + " not kept in " + dos_name_);
}

void NumberingDb::SaveBoard(const BoardRow& board) {
  statements_->board_save.Use()
      .Bind(board.next_number)
      .Bind(static_cast<std::int64_t>(board.device))
      .Bind(static_cast<std::int64_t>(board.inode))
      .Bind(board.known)
      .Bind(board.id)
      .Run();
}

void NumberingDb::Begin() {
  EndReading();
  statements_->begin.Use().Run();
}
void NumberingDb::Commit() { statements_->commit.Use().Run(); }
void NumberingDb::Rollback() {
  if (!sqlite3_get_autocommit(db_)) statements_->rollback.Use().Run();
}

void NumberingDb::Insert(std::int64_t board, const ArticleInfo& info, std::uint64_t identity) {
  statements_->insert.Use()
      .Bind(board)
      .Bind(info.number)
      .Bind(info.record)
      .Bind(static_cast<std::int64_t>(identity))
      .Bind(info.text_offset)
      .Bind(info.text_length)
      .Bind(info.seen)
      .Bind(info.from_name)
      .Bind(info.to_name)
      .Bind(info.subject)
      .Bind(info.zone)
      .Bind(info.net)
      .Bind(info.node)
      .Bind(info.point)
      .Bind(info.date)
      .Bind(info.references)
      .Bind(info.private_attribute ? 1 : 0)
      .Bind(info.body_bytes)
      .Bind(info.lines)
      .Run();
}

void NumberingDb::MoveTo(std::int64_t board, std::int64_t number, std::int64_t record, std::int32_t text_offset,
                         std::int32_t text_length) {
  statements_->move.Use().Bind(record).Bind(text_offset).Bind(text_length).Bind(board).Bind(number).Run();
}

void NumberingDb::MarkGone(std::int64_t board, std::int64_t number) {
  statements_->gone.Use().Bind(board).Bind(number).Run();
}

void NumberingDb::ForEachLive(std::int64_t board,
                              const std::function<void(std::int64_t, std::int64_t, std::int32_t)>& fn) {
  Reading();
  Statement& s = statements_->live.Use().Bind(board);
  while (s.Step()) fn(s.Int(0), s.Int(1), static_cast<std::int32_t>(s.Int(2)));
}

void NumberingDb::MarkAllPending(std::int64_t board) { statements_->all_pending.Use().Bind(board).Run(); }

std::optional<std::int64_t> NumberingDb::TakePending(std::int64_t board, std::uint64_t identity, std::int64_t after) {
  Statement& s = statements_->take_pending.Use().Bind(board).Bind(static_cast<std::int64_t>(identity)).Bind(after);
  std::optional<std::int64_t> number;
  if (s.Step()) number = s.Int(0);
  s.Use();
  return number;
}

void NumberingDb::PendingToGone(std::int64_t board) { statements_->pending_gone.Use().Bind(board).Run(); }

std::optional<ArticleInfo> NumberingDb::Article(std::int64_t board, std::int64_t number) {
  Reading();
  Statement& s = statements_->article.Use().Bind(board).Bind(number);
  std::optional<ArticleInfo> info;
  if (s.Step()) info = InfoOf(s);
  s.Use();
  return info;
}

void NumberingDb::Range(std::int64_t board, std::int64_t first, std::int64_t last, int limit,
                        const std::function<void(const ArticleInfo&)>& fn) {
  Reading();
  Statement& s = statements_->range.Use().Bind(board).Bind(first).Bind(last).Bind(limit);
  while (s.Step()) fn(InfoOf(s));
}

void NumberingDb::ForEachParties(std::int64_t board, const std::function<void(const ArticleParties&)>& fn) {
  Reading();
  Statement& s = statements_->parties.Use().Bind(board);
  ArticleParties parties;
  while (s.Step()) {
    parties.number = s.Int(0);
    parties.live = s.Int(1) >= 0;
    parties.from_name = s.Text(2);
    parties.to_name = s.Text(3);
    parties.private_attribute = s.Int(4) != 0;
    fn(parties);
  }
}

void NumberingDb::SeenSince(std::int64_t board, std::int64_t since, std::int64_t after, int limit,
                            const std::function<void(const ArticleInfo&)>& fn) {
  Reading();
  Statement& s = statements_->seen.Use().Bind(board).Bind(since).Bind(after).Bind(limit);
  while (s.Step()) fn(InfoOf(s));
}

void NumberingDb::Before(std::int64_t board, std::int64_t before, int limit,
                         const std::function<void(const ArticleInfo&)>& fn) {
  Reading();
  Statement& s = statements_->before.Use().Bind(board).Bind(before).Bind(limit);
  while (s.Step()) fn(InfoOf(s));
}

std::optional<std::string> NumberingDb::ReferencesOf(std::int64_t board, std::int64_t number) {
  Reading();
  Statement& s = statements_->refs.Use().Bind(board).Bind(number);
  std::optional<std::string> refs;
  if (s.Step()) refs = s.Text(0);
  s.Use();
  return refs;
}

NumberingDb::Counts NumberingDb::CountsOf(std::int64_t board) {
  Reading();
  Statement& s = statements_->counts.Use().Bind(board);
  Counts counts;
  if (s.Step()) {
    counts.live = s.Int(0);
    counts.lowest = s.Int(1);
    counts.private_rows = s.Int(2);
  }
  s.Use();
  return counts;
}

}  // namespace news
