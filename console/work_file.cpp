#include "console/work_file.h"

#include "console/console.h"
#include "dos/filesystem.h"

namespace console {

WorkFileGuard::WorkFileGuard(std::string_view dos_name) : dos_name_(dos_name) { RemoveOnInterrupt(dos_name_); }

WorkFileGuard::~WorkFileGuard() {
  // The host lets an open file be removed; its handle closes after.
  if (kept_) return;
  (void)dos::TryDelete(dos_name_);
  RemoveOnInterrupt({});
}

void WorkFileGuard::Keep() {
  kept_ = true;
  RemoveOnInterrupt({});
}

}  // namespace console
