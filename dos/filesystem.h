// Directory services: delete, rename, attributes, wildcard search, the
// current directory and the translation of DOS names to host paths.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/error.h"

namespace dos {

// DOS file attribute bits.
namespace attr {
constexpr std::uint8_t ReadOnly = 0x01;
constexpr std::uint8_t Hidden = 0x02;
constexpr std::uint8_t System = 0x04;
constexpr std::uint8_t VolumeLabel = 0x08;
constexpr std::uint8_t Directory = 0x10;
constexpr std::uint8_t Archive = 0x20;
// What DOS's find-first calls "all normal files": everything but directories.
constexpr std::uint8_t AnyFile = ReadOnly | Hidden | System | Archive;
}  // namespace attr

// What a directory entry itself is on the host; a symbolic link is told
// apart from what it points to (attributes and size show its target).
enum class EntryKind : std::uint8_t { File, Directory, Link, Other };  // Other: pipe, socket, device

// One entry found by a directory search.
struct DirEntry {
  std::string name;  // as the host stores it
  std::uint8_t attributes = 0;
  std::int64_t size = 0;
  EntryKind kind = EntryKind::File;
  std::uint32_t links = 1;     // the entry's own hard-link count (a link's, not its target's)
  std::int64_t modified = 0;   // last change of its data, seconds since 1970 (the target's for a link)
  bool IsDirectory() const { return (attributes & attr::Directory) != 0; }
};

[[nodiscard]] DosError TryDelete(std::string_view dos_name);
void Delete(std::string_view dos_name);

// DOS rename: fails with error 5 when the new name already exists, and with
// error 17 (not same device) when the host cannot move the file there.
[[nodiscard]] DosError TryRename(std::string_view old_name, std::string_view new_name);
void Rename(std::string_view old_name, std::string_view new_name);

// Atomically puts work_name in the place of target_name (the target may or
// may not exist; at every moment either the old or the new file is there).
// Refuses a read-only target with error 5, as DOS refuses to delete it.
// Error 17 when both do not lie on one host file system.
[[nodiscard]] DosError TryReplace(std::string_view work_name, std::string_view target_name);
void Replace(std::string_view work_name, std::string_view target_name);

// The entry's attributes, or nullopt when no such entry exists.
std::optional<std::uint8_t> GetAttributes(std::string_view dos_name);
[[nodiscard]] DosError TrySetAttributes(std::string_view dos_name, std::uint8_t attributes);
void SetAttributes(std::string_view dos_name, std::uint8_t attributes);

// True when a directory entry of that name exists (file or directory).
bool Exists(std::string_view dos_name);

// True when the entry of that name is a symbolic link on the host. DOS has
// no links: one inside a BBS tree was put there by hand and may lead out of
// the tree, so a program that must not write through it asks first.
bool IsSymbolicLink(std::string_view dos_name);

// DOS MKDIR: creates one directory, whose parent must exist (error 3
// otherwise); an entry of that name already there is error 5. The new
// directory is on the disk when this returns.
[[nodiscard]] DosError TryMakeDirectory(std::string_view dos_name);

// Find first / find next over a DOS wildcard pattern ('*', '?', any letter
// case): every matching entry, in the order the host returns them. Entries
// whose attributes hold bits outside `attributes` (Directory, say) are left
// out, as DOS does. An unmatched pattern or a missing directory gives none;
// a directory that cannot be read is run-time error 100.
std::vector<DirEntry> FindAll(std::string_view pattern, std::uint8_t attributes = attr::AnyFile);

// The entry of one DOS name (no wildcards) as FindAll lists it, found in
// any letter case as opening the name finds it, without reading the whole
// directory again when it was read before; nullopt when there is none. A
// directory that cannot be read is run-time error 100.
std::optional<DirEntry> EntryOf(std::string_view dos_name);

// The full DOS form of a name: "C:\BBS\NET\*.MSG" inside a mapped drive,
// "\home\sysop\NET\*.MSG" elsewhere.
std::string ExpandPath(std::string_view dos_name);

// The current directory as DOS reports it: "C:\BBS" ("C:\" at a drive's
// root) inside a mapped drive, else the host path written with backslashes.
std::string CurrentDirectory();

// An environment variable; nullopt when it is not set.
std::optional<std::string> GetEnv(std::string_view name);

// The host path that a DOS name stands for. Existing components are found
// whatever their letter case; a component that does not exist yet is named
// in the letter case for new files (lower by default, QUI_NEWCASE=upper).
// Throws RuntimeError (error 3, path not found) for an unmapped drive.
std::string HostPath(std::string_view dos_name);

// Where a file that could not be used was looked for, and why, for a
// one-line message: "C:\BSS\QUILLATE.DAT (/srv/bbs/c/BSS/QUILLATE.DAT): no
// such file or directory". The DOS name in full, the host path it maps to
// (or that its drive is not mapped), and the host's reason as the path
// stands now; `error` gives the reason when the host sees no problem.
std::string DescribeFailure(std::string_view dos_name, DosError error);

}  // namespace dos
