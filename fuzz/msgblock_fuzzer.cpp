// A block message file, a block name and an edited dump of any bytes
// through extraction and import, in a scratch directory. Input: one byte of
// name length, the name, then the message file and the dump, split at the
// first NUL byte.
//
// Checks: extraction never changes the message file; an import that finds
// no block leaves the file byte for byte and removes its work file; and an
// unedited dump extracted again after the import comes out as it went in
// (with a line end added when its last line had none).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dos/error.h"
#include "dos/filesystem.h"
#include "dos/name_cache.h"
#include "msgblock/block_files.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::filesystem::path& ScratchDirectory() {
  static std::filesystem::path path;
  return path;
}

void RemoveScratchDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
  std::filesystem::remove_all(ScratchDirectory(), ignored);
}

void EnterScratchDirectory() {
  if (!ScratchDirectory().empty()) return;
  std::string pattern = (std::filesystem::temp_directory_path() / "qui-msgblock-fuzz-XXXXXX").string();
  Check(::mkdtemp(pattern.data()) != nullptr);
  ScratchDirectory() = pattern;
  std::filesystem::current_path(pattern);
  std::atexit(RemoveScratchDirectory);
}

// Files are written and read where the DOS layer finds them, whatever the
// letter case it gave them.
void Put(const char* name, const std::string& bytes) {
  std::ofstream(dos::HostPath(name), std::ios::binary | std::ios::trunc) << bytes;
  dos::detail::ForgetListings();
}

std::string Get(const char* name) {
  std::ifstream in(dos::HostPath(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void EmptyScratchDirectory() {
  for (const auto& entry : std::filesystem::directory_iterator(ScratchDirectory())) {
    std::filesystem::remove_all(entry.path());
  }
  dos::detail::ForgetListings();
}

// True when every line of the dump, and the header the import makes of the
// first one, fits the 255 characters a line can have, and the name holds
// no brace and no line end: then the round trip is exact.
bool RoundTripApplies(const std::string& name, const std::string& dump) {
  if (name.find_first_of("{}\r\n") != std::string::npos) return false;
  const auto first_end = dump.find("\r\n");
  const std::size_t first = first_end == std::string::npos ? dump.size() : first_end;
  return name.size() + 2 + first <= 255;
}

void RunOnce(const std::string& name, const std::string& messages, const std::string& edited) {
  EmptyScratchDirectory();
  Put("QUILLATE.MSG", messages);
  if (msgblock::ExtractBlock("QUILLATE.MSG", name) != msgblock::ExtractResult::Extracted) {
    Check(Get("QUILLATE.MSG") == messages);
    Put("MSGDUMP.MSG", edited);
    Check(msgblock::ImportBlock("QUILLATE.MSG", name) == msgblock::ImportResult::NotFound);
    Check(Get("QUILLATE.MSG") == messages);
    Check(!dos::Exists("QUITEMP.$$$"));
    return;
  }
  Check(Get("QUILLATE.MSG") == messages);
  const std::string dump = Get("MSGDUMP.MSG");
  Check(msgblock::ImportBlock("QUILLATE.MSG", name) == msgblock::ImportResult::Replaced);
  Check(!dos::Exists("QUITEMP.$$$"));
  Check(msgblock::ExtractBlock("QUILLATE.MSG", name) == msgblock::ExtractResult::Extracted);
  if (RoundTripApplies(name, dump)) {
    const bool ends_line = dump.size() >= 2 && dump.compare(dump.size() - 2, 2, "\r\n") == 0;
    Check(Get("MSGDUMP.MSG") == (ends_line ? dump : dump + "\r\n"));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  EnterScratchDirectory();
  const std::size_t name_size = data[0] % 32;
  if (size < 1 + name_size) return 0;
  const std::string name(reinterpret_cast<const char*>(data + 1), name_size);
  const std::string rest(reinterpret_cast<const char*>(data + 1 + name_size), size - 1 - name_size);
  const auto split = rest.find('\0');
  const std::string messages = rest.substr(0, split);
  const std::string edited = split == std::string::npos ? std::string() : rest.substr(split + 1);
  try {
    RunOnce(name, messages, edited);
  } catch (const dos::RuntimeError&) {
    std::abort();  // nothing in a writable scratch directory may fail
  }
  return 0;
}
