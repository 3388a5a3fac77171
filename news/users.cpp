#include "news/users.h"

#include <fcntl.h>
#include <openssl/crypto.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <vector>

#include "dos/host_io.h"
#include "news/users_names.h"
#include "records/user_record.h"

namespace news {
namespace {

// A name or password as a fixed field: its length, its bytes, zeros after
// them. Comparing whole fields takes the same time whatever they hold.
constexpr std::size_t NameWidth = 36;
constexpr std::size_t PasswordWidth = 20;
template <std::size_t Width>
using Field = std::array<std::uint8_t, Width + 1>;

template <std::size_t Width>
bool PutField(Field<Width>& field, std::string_view text) {
  if (text.size() > Width) return false;
  field[0] = static_cast<std::uint8_t>(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) field[i + 1] = static_cast<std::uint8_t>(text[i]);
  return true;
}

template <std::size_t Width>
unsigned SameField(const Field<Width>& a, const Field<Width>& b) {
  return static_cast<unsigned>(CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0);
}

struct Login {
  Field<NameWidth> folded_name{};
  Field<PasswordWidth> password{};
  unsigned usable = 0;  // 1: a record that can log in, a login that can match
};

// What tells one version of the file from another: a rewrite changes the
// size or a time stamp, a replacement the inode.
struct FileKey {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
  bool operator==(const FileKey& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

FileKey KeyOf(const struct stat& info) { return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim}; }

// A file written within the last tick of the file clock may be written again
// under the same time stamps (the BBS still writing it): such a reading is
// not trusted for longer than one call.
bool Settled(const FileKey& key) { return dos::host::CoarseNow().tv_sec - key.modified.tv_sec > 1; }

std::string Reason(int code) { return std::error_code(code, std::generic_category()).message(); }

}  // namespace

struct UserDirectory::State {
  std::mutex mutex;
  std::optional<FileKey> key;  // of the version read; nullopt: read at the next call
  std::vector<Login> logins;
  std::vector<std::string> names;  // UserName in UTF-8, by record
  std::string problem;

  void Forget() {
    logins.clear();
    names.clear();
    key.reset();
  }

  void Refresh(const std::string& path) {
    struct stat info {};
    if (const int code = dos::host::Stat(path, info); code != 0) return Fail(path, code);
    if (key && *key == KeyOf(info)) return;
    Read(path);
  }

  void Read(const std::string& path) {
    Forget();
    int fd = -1;
    if (const int code = dos::host::Open(path, O_RDONLY | O_CLOEXEC, 0, fd); code != 0) return Fail(path, code);
    struct stat info {};
    std::vector<std::uint8_t> bytes;
    int code = dos::host::FileStat(fd, info);
    if (code == 0) {
      bytes.resize(static_cast<std::size_t>(info.st_size));
      std::size_t got = 0;
      code = dos::host::ReadAt(fd, bytes.data(), bytes.size(), 0, got);
      bytes.resize(got);
    }
    dos::host::Close(fd);
    if (code != 0) return Fail(path, code);
    // A record being written at the end is left out until it is whole.
    for (std::size_t at = 0; at + records::UserRecord::Size <= bytes.size(); at += records::UserRecord::Size) {
      Add(records::UserRecord::Decode(std::span(bytes).subspan(at, records::UserRecord::Size)));
    }
    problem.clear();
    if (Settled(KeyOf(info))) key = KeyOf(info);
  }

  void Add(const records::UserRecord& user) {
    Login login;
    const bool named = user.UserName.find_first_not_of(' ') != std::string::npos;
    const bool complete = PutField<NameWidth>(login.folded_name, FoldedCp437(user.UserName)) &&
                          PutField<PasswordWidth>(login.password, user.Password);
    login.usable = named && complete && !user.Password.empty() ? 1 : 0;
    logins.push_back(login);
    names.push_back(Cp437ToUtf8(user.UserName));
  }

  void Fail(const std::string& path, int code) {
    Forget();
    problem = path + " cannot be read (" + Reason(code) + "): nobody can log in";
  }
};

UserDirectory::UserDirectory(std::filesystem::path user_list, std::function<void(const std::string&)> log)
    : user_list_(std::move(user_list)), log_(std::move(log)), state_(std::make_shared<State>()) {}

std::optional<std::string> UserDirectory::Verify(std::string_view name, std::string_view password) {
  Login given;
  const std::optional<std::string> folded_name = FoldedCp437FromUtf8(name);
  const std::optional<std::string> cp437_password = Utf8ToCp437(password);
  given.usable = folded_name && cp437_password && !cp437_password->empty() &&
                         PutField<NameWidth>(given.folded_name, *folded_name) &&
                         PutField<PasswordWidth>(given.password, *cp437_password)
                     ? 1
                     : 0;

  std::lock_guard lock(state_->mutex);
  const std::string problem_before = state_->problem;
  state_->Refresh(user_list_.string());
  if (log_ && state_->problem != problem_before) {
    log_(state_->problem.empty() ? user_list_.string() + " can be read again: logins work" : state_->problem);
  }
  // Every record is compared, whole, without a branch on what matched: the
  // time taken depends on the number of records only, not on whether the
  // name is known or where it stands. The first record that matches counts.
  unsigned found = 0;
  std::size_t chosen = 0;
  for (std::size_t i = 0; i < state_->logins.size(); ++i) {
    const Login& login = state_->logins[i];
    const unsigned same = SameField<NameWidth>(login.folded_name, given.folded_name) &
                          SameField<PasswordWidth>(login.password, given.password) & login.usable & given.usable;
    const std::size_t take = std::size_t{0} - static_cast<std::size_t>(same & ~found & 1U);
    chosen = (chosen & ~take) | (i & take);
    found |= same;
  }
  if (!found) return std::nullopt;
  return state_->names[chosen];
}

std::string UserDirectory::Problem() const {
  std::lock_guard lock(state_->mutex);
  return state_->problem;
}

}  // namespace news
