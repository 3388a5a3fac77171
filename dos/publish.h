// Publishing a new file whole: its bytes are written where no other program
// can see them, and the file takes its name only once it is complete, so a
// program that watches the directory (a network mailer) never finds it half
// written, and a stop or a full disk leaves either the whole file or none.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dos/error.h"

namespace dos {

// Writes `bytes` as the new file `dos_name`. The file is written without a
// name (O_TMPFILE) and then linked to its name where the host offers that,
// else written under its work name (PublishWorkName) and renamed. A name
// that exists in any letter case is never replaced: FileExists (80), and
// nothing is written. On any failure nothing is left under the name or the
// work name (save a work file that even its removal failed on).
[[nodiscard]] DosError TryPublishNewFile(std::string_view dos_name, std::span<const std::uint8_t> bytes);
// The same; a failure is a run-time error naming the file.
void PublishNewFile(std::string_view dos_name, std::span<const std::uint8_t> bytes);

// The work name of a file being published: "12.MSG" is written as
// "12.MS$"; a name without an extension, or whose extension already ends
// in '$', gets the extension "$$$". Works on patterns as well ("*.MSG").
std::string PublishWorkName(std::string_view dos_name);

// Removes the work files that publishing names matching `pattern` (such as
// "C:\NET\*.MSG") left behind when a stop cut it short. Returns how many.
int RemoveUnpublished(std::string_view pattern);

namespace testing {
// Publishes every file under its work name, as on a host without unnamed
// files (for tests of that way).
void PublishUnderWorkNames(bool on);
}  // namespace testing

}  // namespace dos
