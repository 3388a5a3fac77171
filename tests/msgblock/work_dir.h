// A fresh temporary directory that is the current directory while a test
// runs, with raw file helpers that bypass the code under test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "dos/fault.h"
#include "dos/name_cache.h"

namespace tools_test {

class WorkDir {
 public:
  WorkDir() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qui-tools-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
    std::filesystem::current_path(path_);
    dos::detail::ForgetListings();
  }
  ~WorkDir() {
    dos::testing::ResetFaults();
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    dos::detail::ForgetListings();
  }
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// Writes a file behind the DOS layer's back and lets the layer see it.
inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  dos::detail::ForgetListings();
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::filesystem::path& path) { return std::filesystem::exists(path); }

// `text` with "{dos}" and "{host}" replaced by the DOS form of `dir` off the
// mapped drives (the host path with backslashes) and by its host path.
inline std::string WithDirectory(std::string text, const std::filesystem::path& dir) {
  std::string dos_form = dir.string();
  for (char& c : dos_form) c = c == '/' ? '\\' : c;
  const std::pair<std::string, std::string> keys[] = {{"{dos}", dos_form}, {"{host}", dir.string()}};
  for (const auto& [key, value] : keys) {
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
      text.replace(at, key.size(), value);
    }
  }
  return text;
}

}  // namespace tools_test
