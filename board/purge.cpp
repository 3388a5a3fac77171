#include "board/purge.h"

#include "board/mark.h"
#include "dos/file.h"
#include "dos/filesystem.h"

namespace board {

namespace {

std::string MarkerName(std::string_view dir) { return std::string(dir) + std::string(PurgeMarkerName); }

void BeginPurge(std::string_view dir) {
  dos::RecordFile marker;
  marker.Create(MarkerName(dir), 1, dos::Links::Refuse);
  marker.Sync();
  marker.Close();
}

}  // namespace

bool HasHalfDonePurge(std::string_view dir) { return dos::GetAttributes(MarkerName(dir)).has_value(); }

std::vector<Undeleted> PurgeMailDirectory(std::string_view dir,
                                          const std::function<void(const MessageFile&)>& before_each) {
  const bool resumed = HasHalfDonePurge(dir);
  const bool mark_was_made = RemoveStrayMarkWork(dir);
  const MarkState mark = InspectMark(dir);
  if (!RefusalOf(mark.Condition).empty()) {
    dos::Fail(dos::DosError::AccessDenied, "opening",
              std::string(dir) + std::string(HighWaterName) + " (" + std::string(RefusalOf(mark.Condition)) + ")");
  }
  if (mark.Condition == MarkCondition::Missing && !resumed && !mark_was_made) {
    dos::Fail(dos::DosError::FileNotFound, "opening", std::string(dir) + std::string(HighWaterName));
  }
  if (!resumed) BeginPurge(dir);
  const std::string expanded = ExpandedMessageDir(dir);
  std::vector<Undeleted> undeleted;
  for (const MessageFile& file : ListMessageFiles(dir)) {
    if (before_each) before_each(file);
    // The dos layer clears a symbolic link's own attributes and deletes the
    // link, never touching the file it points to. Attributes that are
    // already clear need no call.
    const std::string path = expanded + file.Name;
    dos::DosError error = dos::DosError::None;
    if (file.Attributes != 0) error = dos::TrySetAttributes(path, 0);
    if (error == dos::DosError::None) error = dos::TryDelete(path);
    if (error != dos::DosError::None && error != dos::DosError::FileNotFound) {
      undeleted.push_back({file.Name, error});
    }
  }
  if (!undeleted.empty()) return undeleted;
  WriteSoundMark(dir, 1);
  const dos::DosError removed = dos::TryDelete(MarkerName(dir));
  if (removed != dos::DosError::None && removed != dos::DosError::FileNotFound) {
    dos::Fail(removed, "deleting", MarkerName(dir));
  }
  return undeleted;
}

}  // namespace board
