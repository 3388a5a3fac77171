// A directory that one run works through file by file (a network mail
// directory that TOSS reads and PURGE empties). Its DOS name is resolved
// once, when it is opened, and the directory is held open: it is listed,
// and its files are opened and deleted, relative to the open directory, so
// the directories above it are not looked up again for every file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/error.h"
#include "dos/filesystem.h"

namespace dos {

class HeldDirectory {
 public:
  HeldDirectory() = default;
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;
  ~HeldDirectory();

  // `dos_dir` is the directory's DOS name, ending in a separator or not.
  // False when it cannot be held open (missing, not a directory, an
  // unmapped drive): the caller then goes by full names, whose failures
  // say why.
  bool Open(std::string_view dos_dir);
  bool IsOpen() const { return fd_ >= 0; }
  int Handle() const { return fd_; }
  // The DOS name, with its final separator, and the host path it had when
  // opened.
  const std::string& DosDir() const { return dos_dir_; }
  const std::string& HostDir() const { return host_dir_; }

  // The entries whose names match the DOS wildcard `name_pattern` ("*.MSG",
  // any letter case), directories and links to directories left out, in
  // the host's order. With `details` each entry gets its kind (a link not
  // followed), size and time stamp (a link's target's) and its read-only
  // bit from one look at the entry; without, only its name and kind (its
  // size is -1 then, not known). The
  // hidden, system and archive bits are not read: they never keep a file
  // out of such a listing. A directory that cannot be read is run-time
  // error 100.
  std::vector<DirEntry> FindFiles(std::string_view name_pattern, bool details);

  // Deletes the entry `leaf` (a host name as listed): a link goes, never
  // its target; DOS attributes do not stand in the way. FileNotFound when
  // it is gone already.
  [[nodiscard]] DosError TryDelete(std::string_view leaf);

  void Close();

 private:
  std::string dos_dir_;
  std::string host_dir_;
  int fd_ = -1;
};

}  // namespace dos
