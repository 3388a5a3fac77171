// The numbering database (QNEWS.DB in SystemPath, SQLite): for every board
// the article numbers given so far and, per article, what its headers and
// overview need, so that numbers stay the same across PACK and restarts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "dos/file_version.h"
#include "news/article_format.h"

struct sqlite3;

namespace news {

// The database cannot be opened, read or written; what() names the file
// and SQLite's reason.
class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the database keeps of one board.
struct BoardRow {
  std::int64_t id = 0;
  std::int64_t next_number = 1;  // 1 + the highest number ever given
  std::int64_t created = 0;      // when the server first served it (NEWGROUPS)
  std::uint64_t device = 0;      // the index file whose records were looked at last
  std::uint64_t inode = 0;
  std::int64_t known = 0;        // how many of its records were looked at
};

// What the access rules need of one article, gone ones included (names in CP437).
struct ArticleParties {
  std::int64_t number = 0;
  bool live = false;
  std::string from_name;
  std::string to_name;
  bool private_attribute = false;
};

class NumberingDb {
 public:
  // Opens (making it when missing) the database at the host path; the
  // DOS name is for messages. Throws DatabaseError.
  NumberingDb(const std::string& host_path, const std::string& dos_name);
  ~NumberingDb();
  NumberingDb(const NumberingDb&) = delete;
  NumberingDb& operator=(const NumberingDb&) = delete;

  // The board of that (upper-case) BaseName, made when new.
  BoardRow Board(const std::string& base, std::int64_t now);
  void SaveBoard(const BoardRow& board);

  // One transaction: every change between Begin and Commit lands together.
  void Begin();
  void Commit();
  void Rollback();

  void Insert(std::int64_t board, const ArticleInfo& info, std::uint64_t identity);
  void MoveTo(std::int64_t board, std::int64_t number, std::int64_t record, std::int32_t text_offset,
              std::int32_t text_length);
  void MarkGone(std::int64_t board, std::int64_t number);

  // Every live article: number, record, text offset, in number order.
  void ForEachLive(std::int64_t board,
                   const std::function<void(std::int64_t number, std::int64_t record, std::int32_t offset)>& fn);

  // Matching the records of a replaced index file: every live article is
  // made pending, each record takes the first pending article of its
  // identity numbered above `after`, and what is left pending is gone.
  void MarkAllPending(std::int64_t board);
  std::optional<std::int64_t> TakePending(std::int64_t board, std::uint64_t identity, std::int64_t after);
  void PendingToGone(std::int64_t board);

  // A live article by number.
  std::optional<ArticleInfo> Article(std::int64_t board, std::int64_t number);
  // Live articles numbered from `first` to `last`, in order, at most `limit`.
  void Range(std::int64_t board, std::int64_t first, std::int64_t last, int limit,
             const std::function<void(const ArticleInfo&)>& fn);
  // Every article, gone ones included, in number order.
  void ForEachParties(std::int64_t board, const std::function<void(const ArticleParties&)>& fn);
  // Live articles first seen at or after `since`, numbered above `after`,
  // in order, at most `limit`.
  void SeenSince(std::int64_t board, std::int64_t since, std::int64_t after, int limit,
                 const std::function<void(const ArticleInfo&)>& fn);
  // Live articles numbered below `before`, highest first, at most `limit`.
  void Before(std::int64_t board, std::int64_t before, int limit, const std::function<void(const ArticleInfo&)>& fn);
  // The references of a live or gone article (for its replies); nullopt when unknown.
  std::optional<std::string> ReferencesOf(std::int64_t board, std::int64_t number);

  struct Counts {
    std::int64_t live = 0;
    std::int64_t lowest = 0;  // 0 when none is live
    std::int64_t private_rows = 0;
  };
  Counts CountsOf(std::int64_t board);

 private:
  // Reads share one read transaction, held until the next write, so that
  // serving an article takes no lock and looks at no journal file.
  void Reading();
  void EndReading();

  struct Statements;
  bool reading_ = false;
  sqlite3* db_ = nullptr;
  std::string dos_name_;
  std::unique_ptr<Statements> statements_;
};

}  // namespace news
