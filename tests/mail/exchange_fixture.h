// Helpers for the tests of SCAN, TOSS and PURGE: a BBS tree in a temporary
// directory (a message base directory and a network mail directory), stored
// message files and index records laid out byte by byte, and the screen.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/testing.h"
#include "dos/fault.h"
#include "mail/run_state.h"
#include "mail_fixture.h"
#include "records/board_record.h"
#include "records/system_config.h"

namespace exchange_test {

using mail_test::Bytes;

inline Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline void Append(Bytes& bytes, const Bytes& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }

inline std::uint16_t Get16(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// The 190-byte header with every text NUL-padded to its field and the 13
// words from `words` (timesRead first, nextReply last).
inline Bytes HeaderBytes(const std::string& from, const std::string& to, const std::string& subject,
                         const std::string& date, const std::array<std::uint16_t, 13>& words) {
  Bytes b(190, 0);
  std::copy(from.begin(), from.end(), b.begin());
  std::copy(to.begin(), to.end(), b.begin() + 36);
  std::copy(subject.begin(), subject.end(), b.begin() + 72);
  std::copy(date.begin(), date.end(), b.begin() + 144);
  for (std::size_t i = 0; i < 13; ++i) mail_test::Put16(b, 164 + 2 * i, words[i]);
  return b;
}

// A temporary BBS tree: MSGS/ holds the board GENERAL, NET/ its mail.
class Tree {
 public:
  Tree() {
    std::filesystem::create_directory(root_.File("MSGS"));
    std::filesystem::create_directory(root_.File("NET"));
    board.BaseName = "general";
    board.NetMailPath = root_.Dir() + "NET/";
    board.NetType = 1;
    board.TearColor = 9;
    board.OriginColor = 5;
    config.MessagePath = root_.Dir() + "MSGS/";
    console::testing::UseModelOnly();
    mail::State() = {};
    mail::Settings() = {};
  }

  std::string Net(const std::string& name) const { return root_.File("NET/" + name); }
  std::string Msgs(const std::string& name) const { return root_.File("MSGS/" + name); }

  // The host path of an existing entry of NET/ or MSGS/, any letter case.
  std::string Find(const std::string& dir, const std::string& name) const {
    auto upper = [](std::string s) {
      for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return s;
    };
    for (const auto& entry : std::filesystem::directory_iterator(root_.File(dir))) {
      if (upper(entry.path().filename().string()) == upper(name)) return entry.path().string();
    }
    return {};
  }
  Bytes Read(const std::string& dir, const std::string& name) const {
    const std::string path = Find(dir, name);
    return path.empty() ? Bytes{} : mail_test::ReadBytes(path);
  }

  // The stored message file names of NET/, sorted.
  std::vector<std::string> NetFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_.File("NET"))) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && name.size() > 4 && name.substr(name.size() - 4) != ".mrk" &&
          name.substr(name.size() - 4) != ".MRK") {
        names.push_back(name);
      }
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::uint16_t Mark() const {
    const Bytes b = Read("NET", "HI-WATER.MRK");
    return b.size() < 2 ? 0xFFFF : Get16(b, 0);
  }
  void SetMark(std::uint16_t value) const {
    Bytes b(2, 0);
    mail_test::Put16(b, 0, value);
    mail_test::WriteBytes(Net("HI-WATER.MRK"), b);
  }

  records::BoardRecord board;
  records::SystemConfig config;

 private:
  mail_test::TempDir root_;
};

// A file's bytes as a power cut may leave them: the journal that the
// power-cut seam (dos::testing::CutPowerAt) writes holds, for each file
// written since its last sync, its host path and its bytes then.
struct Unsynced {
  std::string path;
  Bytes bytes;
};

inline std::vector<Unsynced> ReadPowerCutJournal(const std::string& name) {
  std::vector<Unsynced> files;
  const Bytes all = mail_test::ReadBytes(name);
  for (std::size_t at = 0; at + 16 <= all.size();) {
    std::uint64_t sizes[2];
    std::memcpy(sizes, all.data() + at, sizeof sizes);
    at += sizeof sizes;
    const auto begin = all.begin() + static_cast<std::ptrdiff_t>(at);
    Unsynced file{std::string(begin, begin + static_cast<std::ptrdiff_t>(sizes[0])), {}};
    at += sizes[0];
    file.bytes.assign(all.begin() + static_cast<std::ptrdiff_t>(at),
                      all.begin() + static_cast<std::ptrdiff_t>(at + sizes[1]));
    at += sizes[1];
    files.push_back(std::move(file));
  }
  return files;
}

// The exit status of a child whose operation ended before the power cut.
constexpr int FinishedBeforeCut = 3;

// Runs `operation` in a child process whose power is cut after host
// operation k (dos::testing::CutPowerAt), the writes not yet synced then
// going to `journal`. Returns the child's exit status: 0 when the cut came,
// FinishedBeforeCut when the operation ended first, -1 when the child did
// not exit.
inline int RunUntilPowerCut(std::uint64_t k, const std::string& journal, const std::function<void()>& operation) {
  const pid_t child = ::fork();
  if (child == 0) {
    dos::testing::CutPowerAt(k, journal);
    operation();
    ::_exit(FinishedBeforeCut);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// True when some screen row holds the text.
inline bool ScreenShows(const std::string& text) {
  for (int row = 1; row <= 25; ++row) {
    if (console::testing::RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace exchange_test
