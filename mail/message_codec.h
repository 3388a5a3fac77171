// The byte layout of MessageIndexRecord (248 bytes, little-endian numbers,
// string[N] texts), behind MessageIndexRecord::Decode and Encode.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "mail/message_base.h"

namespace mail::detail {

// `bytes` is exactly MessageIndexRecord::Size long.
MessageIndexRecord DecodeIndexRecord(std::span<const std::uint8_t> bytes);
std::array<std::uint8_t, MessageIndexRecord::Size> EncodeIndexRecord(const MessageIndexRecord& record);

}  // namespace mail::detail
