// The record of exchanged messages of one board, as a tosser's duplicate
// base: the identities of the last messages that TOSS took in or SCAN wrote
// out, in the file <BaseName>.DUP beside the message base. A stored message
// file whose identity is there is never taken in again, whatever its number
// and whatever the mark says.
//
// The file: "QDUP", the time the record covers from (32-bit seconds since
// 1970), the number of entries whose messages are known to be in the base
// (32-bit), then the entries, oldest first, each the 64-bit hash of the
// file's bytes, the 64-bit hash of its MSGID kludge (0 when it has none),
// the time it was added (32-bit), and for a message TOSS stored the index
// record number and text offset it was given (32-bit each); for a file SCAN
// wrote, -1 and the file's number (-1 too in entries older than that), all
// little-endian. Each message's entry is
// appended as soon as the message is stored or written out (a part entry
// that a stop left is written over); the file is made, and cut back to the
// newest entries, whole: under the work name <BaseName>.DU$, synced and
// renamed over.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

#include "board/hash_positions.h"
#include "board/message_files.h"
#include "dos/file.h"

namespace board {

// What tells one message from another.
struct MessageIdentity {
  std::uint64_t Content = 0;  // hash of every byte of the stored message file
  std::uint64_t MessageId = 0;  // hash of the MSGID kludge's text; 0: none
};

// The identity of a stored message file's bytes.
MessageIdentity IdentityOf(std::span<const std::uint8_t> bytes);

// The same, of bytes fed piece after piece (a file of any size).
class IdentityHasher {
 public:
  IdentityHasher();
  ~IdentityHasher();
  IdentityHasher(const IdentityHasher&) = delete;
  IdentityHasher& operator=(const IdentityHasher&) = delete;
  void Add(std::span<const std::uint8_t> bytes);
  MessageIdentity Identity() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
// The identity of the stored message file, read in pieces (whatever its
// size); a file that cannot be read is a run-time error.
MessageIdentity IdentityOfFile(std::string_view dos_name);

// Where TOSS stored a message: its index record number and text offset
// (-1 for a file SCAN wrote).
struct StoredPlace {
  std::int32_t Record = -1;
  std::int32_t TextOffset = -1;
};

class ExchangeRecord {
 public:
  static constexpr std::size_t Capacity = 10000;

  // The board's record; an empty one (covering from now) when the file is
  // missing or not a record. Nothing is written until Add.
  static ExchangeRecord Load(std::string_view message_path, std::string_view base_name);

  bool Knows(const MessageIdentity& identity) const;

  // What the record says of an identity: whether it knows it and, for a
  // message TOSS recorded whose index record may not have reached the disk
  // (a stop or a power cut came before its batch was confirmed), where TOSS
  // put it.
  using Place = StoredPlace;
  struct Seen {
    bool Known = false;
    bool ThisRun = false;  // added since the record was loaded
    std::optional<Place> Unconfirmed;
  };
  Seen Lookup(const MessageIdentity& identity) const;
  // The number of the file that SCAN wrote out with this identity, when the
  // record holds it.
  std::optional<std::uint16_t> WrittenAs(const MessageIdentity& identity) const;
  // When the newest entry was added (seconds since 1970); nullopt when there
  // is none.
  std::optional<std::int64_t> NewestAdded() const;
  bool Empty() const { return entries_.empty(); }
  std::size_t Count() const { return entries_.size(); }
  std::int64_t CoversFrom() const { return covers_from_; }

  // True when the record can say whether the file was taken in: it holds
  // entries, and it knows the file or began before the file arrived (a file
  // older than the record may have been taken in before it began).
  bool AnswersFor(const MessageFile& file, const MessageIdentity& identity) const;
  // The same of every numbered plain file listed in the directory `dir` (a
  // file that cannot be read is left out: TOSS sets it aside); true when
  // there is none.
  bool AnswersFor(std::string_view dir, const std::vector<MessageFile>& files) const;

  // Appends the identity's entry to the file (making the file when it is
  // missing). The entries reach the host FlushEvery at a time, and at
  // Flush, Sync and Close: a kill loses at most the last few, which the
  // mark, raised past each file, still answers for.
  static constexpr int FlushEvery = 64;
  void Add(const MessageIdentity& identity, Place place = {});
  // Adds the entry of a file SCAN wrote out under `number`.
  void AddWritten(const MessageIdentity& identity, std::uint16_t number);
  void Flush();
  // Every entry added so far is of a message now stored: handed to the host
  // (on the disk at the next Sync).
  void Confirm();
  // Waits until the entries added are on the disk.
  void Sync();
  // Cuts the file back to the newest Capacity entries when it has grown
  // well past them, and closes it.
  void Close();

  const std::string& FileName() const { return name_; }

 private:
  struct Entry {
    MessageIdentity Identity;
    std::uint32_t Added = 0;
    Place Where;
  };
  const Entry* Find(const MessageIdentity& identity) const;
  void Index();
  void WriteWhole();

  std::string name_;
  std::int64_t covers_from_ = 0;
  std::vector<Entry> entries_;
  std::size_t confirmed_ = 0;  // entries before this one are of stored messages
  std::size_t loaded_ = 0;     // entries read by Load
  // The newest entry of each hash.
  HashPositions contents_;
  HashPositions message_ids_;
  dos::RecordFile file_;  // open for appending after the first Add
  int unflushed_ = 0;
};

}  // namespace board
