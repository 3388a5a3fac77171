// Publishing a new file whole: its bytes are written where no other program
// can see them, and the file takes its name only once it is complete, so a
// program that watches the directory (a network mailer) never finds it half
// written, and a stop or a full disk leaves either the whole file or none.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "dos/error.h"
#include "dos/host_io.h"

namespace dos {

// The bytes of a file to publish, one piece after another: each call gives
// the next piece (valid until the next call), an empty one at the end. A
// file of any size is published without holding it whole in memory. A
// failure inside the source (a RuntimeError) leaves nothing published and
// is thrown on.
using PieceSource = std::function<std::span<const std::uint8_t>()>;

// Writes `bytes` as the new file `dos_name`. The file is written without a
// name (O_TMPFILE) and then linked to its name where the host offers that,
// else written under its work name (WorkNameOf, dos/whole_file.h) and renamed. A name
// that exists in any letter case is never replaced: FileExists (80), and
// nothing is written. On any failure nothing is left under the name or the
// work name (save a work file that even its removal failed on).
[[nodiscard]] DosError TryPublishNewFile(std::string_view dos_name, std::span<const std::uint8_t> bytes);
[[nodiscard]] DosError TryPublishNewFilePieces(std::string_view dos_name, const PieceSource& pieces);
// The same; a failure is a run-time error naming the file.
void PublishNewFile(std::string_view dos_name, std::span<const std::uint8_t> bytes);

// A directory that many new files are published into, one after another
// (a network mail directory that SCAN writes out to). Its DOS name is
// resolved once, when it is opened, and the directory is held open: each
// file is then made, named and checked for relative to the open directory,
// so the directories above it are not looked up again for every file. The
// directory's own listing is still checked by its time stamp before each
// file, so a name that appeared meanwhile in any letter case is never
// replaced. A directory renamed or moved while it is open keeps receiving
// the files. Where the host cannot make unnamed files, each file takes the
// way of TryPublishNewFile.
class PublishDirectory {
 public:
  PublishDirectory() = default;
  PublishDirectory(const PublishDirectory&) = delete;
  PublishDirectory& operator=(const PublishDirectory&) = delete;
  ~PublishDirectory();

  // `dos_dir` is the directory's DOS name, ending in a separator or not. A
  // directory that cannot be held open (missing, unreadable) leaves each
  // file to go by its full name, whose failure then says why.
  void Open(std::string_view dos_dir);
  // TryPublishNewFile of the file `leaf` (a name without a directory).
  [[nodiscard]] DosError TryPublish(std::string_view leaf, std::span<const std::uint8_t> bytes);
  [[nodiscard]] DosError TryPublishPieces(std::string_view leaf, const PieceSource& pieces);
  // Waits until every file published here so far is on the disk under its
  // name: one sync of the file system that holds the directory, which costs
  // less than a sync of each file and then of the directory.
  [[nodiscard]] DosError TrySync();
  // The same sync, begun without waiting for it, so that the next files are
  // written while the disk takes these; FinishSync waits for it and says
  // how it went (None when none was begun); each StartSync is followed by
  // its FinishSync. Files published after StartSync may or may not be
  // covered. Close waits for a sync begun.
  void StartSync();
  [[nodiscard]] DosError FinishSync();
  void Close();

 private:
  DosError PublishByName(std::string_view leaf, const PieceSource& pieces) const;
  std::string HostDirToSync(DosError& error) const;

  std::string dos_dir_;   // with its final separator
  std::string host_dir_;  // the host path it had when opened
  int fd_ = -1;           // -1: each file goes by its full name
  bool write_bit_known_ = false;
  host::BackgroundSync sync_;
  DosError sync_error_ = DosError::None;  // of finding the directory to sync
};

// Removes the work files that publishing names matching `pattern` (such as
// "C:\NET\*.MSG") left behind when a stop cut it short. Returns how many.
int RemoveUnpublished(std::string_view pattern);

namespace testing {
// Publishes every file under its work name, as on a host without unnamed
// files (for tests of that way).
void PublishUnderWorkNames(bool on);
}  // namespace testing

}  // namespace dos
