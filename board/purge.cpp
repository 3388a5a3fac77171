#include "board/purge.h"

#include <span>

#include "board/mark.h"
#include "dos/file.h"
#include "dos/filesystem.h"

namespace board {

namespace {

constexpr std::string_view MarkerWorkName = "HI-WATER.PR$";

std::string InDir(std::string_view dir, std::string_view name) { return std::string(dir) + std::string(name); }

// The marker names the files that the purge deletes, one a line: a file
// that the mailer drops in after the purge began is not among them and
// stays for the next TOSS. It is made whole (written and synced under its
// work name, then renamed), so that it never names only part of them.
void BeginPurge(std::string_view dir, const std::vector<MessageFile>& files) {
  std::string names;
  for (const MessageFile& file : files) {
    if (file.Name.find_first_of("\r\n") != std::string::npos) continue;  // never a stored message's number
    names += file.Name;
    names += "\r\n";
  }
  const std::string work = InDir(dir, MarkerWorkName);
  (void)dos::TryDelete(work);
  try {
    dos::RecordFile marker;
    marker.Create(work, 1, dos::Links::Refuse);
    marker.Write(std::span(reinterpret_cast<const std::uint8_t*>(names.data()), names.size()));
    marker.Sync();
    marker.Close();
    dos::Replace(work, InDir(dir, PurgeMarkerName));
  } catch (const dos::RuntimeError& e) {
    (void)dos::TryDelete(work);
    dos::Fail(e.Error(), e.Operation(), InDir(dir, PurgeMarkerName));
  }
}

// The files that the half-done purge set out to delete, as the listing
// gives them now (those already deleted are gone from it).
std::vector<MessageFile> FilesOfPurge(std::string_view dir, MailDirectory& mail) {
  dos::RecordFile marker;
  marker.Open(InDir(dir, PurgeMarkerName), 1, dos::Access::Read, dos::Links::Refuse);
  std::string names(static_cast<std::size_t>(marker.SizeBytes()), '\0');
  if (!names.empty()) marker.Read(std::span(reinterpret_cast<std::uint8_t*>(names.data()), names.size()));
  marker.Close();
  std::vector<std::string> listed;
  for (std::size_t at = 0; at < names.size();) {
    const std::size_t end = names.find("\r\n", at);
    listed.push_back(names.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? names.size() : end + 2;
  }
  std::vector<MessageFile> files;
  for (MessageFile& file : mail.List(false)) {
    for (const std::string& name : listed) {
      if (name == file.Name) {
        files.push_back(std::move(file));
        break;
      }
    }
  }
  return files;
}

}  // namespace

bool HasHalfDonePurge(std::string_view dir) { return dos::GetAttributes(InDir(dir, PurgeMarkerName)).has_value(); }

bool RemoveStrayPurgeWork(std::string_view dir) {
  const std::string work = InDir(dir, MarkerWorkName);
  if (!dos::GetAttributes(work).has_value()) return false;
  (void)dos::TrySetAttributes(work, 0);
  return dos::TryDelete(work) == dos::DosError::None;
}

std::vector<Undeleted> PurgeMailDirectory(std::string_view dir,
                                          const std::function<void(const MessageFile&)>& before_each) {
  const bool resumed = HasHalfDonePurge(dir);
  const bool mark_was_made = RemoveStrayMarkWork(dir);
  (void)RemoveStrayPurgeWork(dir);
  const MarkState mark = InspectMark(dir);
  if (const dos::Refusal refusal = RefusalOf(mark.Condition); refusal != dos::Refusal::None) {
    dos::Fail(dos::DosError::AccessDenied, "opening",
              InDir(dir, HighWaterName) + " (" + std::string(dos::RefusalText(refusal)) + ")");
  }
  if (mark.Condition == MarkCondition::Missing && !resumed && !mark_was_made) {
    dos::Fail(dos::DosError::FileNotFound, "opening", InDir(dir, HighWaterName));
  }
  // Listed once and deleted through the directory held open.
  MailDirectory mail(dir);
  std::vector<MessageFile> files;
  if (resumed) {
    files = FilesOfPurge(dir, mail);
  } else {
    files = mail.List(false);
    BeginPurge(dir, files);
  }
  std::vector<Undeleted> undeleted;
  for (const MessageFile& file : files) {
    if (before_each) before_each(file);
    const dos::DosError error = mail.TryDelete(file);
    if (error != dos::DosError::None && error != dos::DosError::FileNotFound) undeleted.push_back({file.Name, error});
  }
  if (!undeleted.empty()) return undeleted;
  WriteSoundMark(dir, 1);
  const dos::DosError removed = dos::TryDelete(InDir(dir, PurgeMarkerName));
  if (removed != dos::DosError::None && removed != dos::DosError::FileNotFound) {
    dos::Fail(removed, "deleting", InDir(dir, PurgeMarkerName));
  }
  return undeleted;
}

}  // namespace board
