// The host's side of a run-time error, for its line on standard error: the
// host path, the host's own reason and, for access denied, who owns the
// file and may write it.
#pragma once

#include <string>
#include <string_view>

#include "dos/error.h"

namespace dos::detail {

// Called where a host error code becomes a DOS error (host::ErrorOf), so
// that the run-time error raised for it can give the host's reason.
void NoteHostError(int code, DosError error);

// Who owns the file at `host_path` (or, when it is not there, its
// directory), its mode and who runs the program, with the ways to let the
// run in: "the file is owned by bbs with mode 0600, the run is by nobody:
// chown or chmod it, or run as bbs". "" when neither can be looked at or
// the mode cannot be why (root, or the owner with read and write).
std::string AccessDetail(const std::string& host_path);

// " (/host/path: reason; owner ...)" for a run-time error of `error` on
// `dos_name`, or "" when there is nothing to add. `host_path` is the one the
// failing call knew; empty, it is found from the DOS name (the text before
// its first blank, "GENERAL.MTX at byte 12" naming GENERAL.MTX). Takes the
// noted host error when it is the one that gave `error`.
std::string HostDetail(DosError error, std::string_view operation, std::string_view dos_name,
                       std::string_view host_path);

}  // namespace dos::detail
