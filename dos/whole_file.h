// Writing a file whole: the new content is written under a work name beside
// the file, put on the disk, and only then takes the file's name in one
// rename, so that at every moment the old file or the new one is there,
// whole. A failure, or a stop signal, removes the work file again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dos/file.h"

namespace dos {

// One file being rebuilt. The work file is made afresh (TryCreateAfresh): a
// stale entry under the work name is removed first, a link without its
// target, and the new file is created exclusively, never through a link.
// Until Install or Keep, leaving the scope in any way, a failed step and a
// stop signal (SIGINT, SIGTERM, SIGHUP) that ends the program remove it.
class WholeFile {
 public:
  WholeFile() = default;
  ~WholeFile();
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  // Makes the work file `work_name`, of records of `record_size` bytes
  // (Records) or of text lines (Text).
  [[nodiscard]] DosError TryCreate(std::string_view work_name, std::size_t record_size);
  void Create(std::string_view work_name, std::size_t record_size);
  void CreateText(std::string_view work_name);

  RecordFile& Records() { return records_; }
  TextFile& Text() { return text_; }

  // Syncs and closes the work file and puts it in the place of `target`,
  // which may or may not exist. A target that exists keeps its mode, its
  // DOS attributes and, for a run as root, its owner; a read-only target,
  // a directory, or a file that the running user may not write, is refused
  // with error 5. A target on another file system is reached through a
  // copy written whole beside it. A failure is a run-time error that names
  // the target (`operation` says what the sysop sees done to it: "creating",
  // "writing"); the work file is gone then, unless kept.
  void Install(std::string_view target, std::string_view operation = "writing");

  // Whether the work file took the target's name (an Install that failed
  // after the rename, syncing the directory, did).
  bool Placed() const { return placed_; }

  // From now on the work file stays whatever happens (it is part of a
  // change half made, which the next run finishes).
  void Keep();
  // Closes and removes the work file now.
  void Discard();

 private:
  RecordFile records_;
  TextFile text_;
  std::string work_name_;
  std::string host_path_;
  int slot_ = -1;  // its place among the names a stop signal removes
  bool armed_ = false;
  bool placed_ = false;
};

// Writes `bytes` whole as `target` under its work name (WorkNameOf), as
// WholeFile does; a failure is a run-time error naming the target.
void WriteWhole(std::string_view target, std::span<const std::uint8_t> bytes);

// The work name of a file rebuilt or published whole: "BOARDS.DAT" is
// written as "BOARDS.DA$", "12.MSG" as "12.MS$"; a name without an
// extension, or whose extension already ends in '$', gets the extension
// "$$$". Works on patterns as well ("*.MSG").
std::string WorkNameOf(std::string_view dos_name);

// For the stop-signal handler only (async-signal-safe): removes every work
// file still waiting for its name.
void RemoveWorkFilesOnSignal();

}  // namespace dos
