// DOS attributes of host entries: read-only is the owner's write bit (for a
// directory it is kept in the extended attribute, since DOS still creates
// files in a read-only directory); hidden, system and archive live in the
// user.DOSATTRIB extended attribute as a hex string such as "0x22", the form
// Samba, Wine and dosemu2 share.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "dos/error.h"

namespace dos::detail {

// The attributes of the entry at `host_path`, whose lstat is `info`.
std::uint8_t AttributesOf(const std::string& host_path, const struct stat& info);

// The attribute value stored in user.DOSATTRIB ("0x22" gives 0x22); 0 for
// an absent or unreadable value.
std::uint8_t ParseDosAttrib(const std::string& value);

// Sets the attributes of the entry at `host_path`.
DosError ApplyAttributes(const std::string& host_path, std::uint8_t attributes);

}  // namespace dos::detail
