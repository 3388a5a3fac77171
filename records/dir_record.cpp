#include "records/dir_record.h"

#include <algorithm>

#include "records/codec.h"

namespace records {

DirRecord DirRecord::Decode(std::span<const std::uint8_t> bytes) {
  RequireSize(bytes, Size, "list file record");
  DirRecord entry;
  std::copy(bytes.begin(), bytes.end(), entry.Image.begin());
  return entry;
}

DirRecord DefaultDirRecord() {
  DirRecord entry;
  PutU16(entry.Image, 81, 0);  // the one field the initializer sets, to 0
  return entry;
}

}  // namespace records
