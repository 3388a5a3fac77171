// Text-file reading and wildcard matching of the DOS layer on any bytes: the
// input is read back as lines (none longer than 255, none holding CR or LF,
// every byte of the file accounted for), and its two halves are matched as
// pattern and name.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "dos/file.h"
#include "dos/wildcard.h"

namespace {

const std::string& WorkFile() {
  static const std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "dos_text_fuzz_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern + "/input.txt";
  }();
  return path;
}

void CheckLines(std::string_view input) {
  std::ofstream(WorkFile(), std::ios::binary | std::ios::trunc).write(input.data(), static_cast<std::streamsize>(input.size()));
  dos::TextFile file;
  if (file.TryOpenRead(WorkFile()) != dos::DosError::None) std::abort();
  std::size_t line_count = 0;
  while (!file.Eof()) {
    std::string line = file.ReadLine();
    if (line.size() > 255 || line.find_first_of("\r\n") != std::string::npos) std::abort();
    ++line_count;
  }
  std::size_t line_ends = 0;
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '\n' || (input[i] == '\r' && (i + 1 == input.size() || input[i + 1] != '\n'))) ++line_ends;
  }
  bool open_last = !input.empty() && input.back() != '\n' && input.back() != '\r';
  if (line_count != line_ends + (open_last ? 1 : 0)) std::abort();
  if (!file.ReadLine().empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckLines(input);
  std::string_view pattern = input.substr(0, size / 2);
  std::string_view name = input.substr(size / 2);
  bool forward = dos::detail::MatchesPattern(pattern, name);
  if (dos::detail::MatchesPattern("*.*", name) != true) std::abort();
  (void)forward;
  return 0;
}
