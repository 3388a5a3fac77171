// The run settings parsed from the command line and the run state that all
// operations of the mail processor share.
#pragma once

#include <cstdint>

namespace mail {

enum class Operation { None, Pack, Scan, Toss, Purge };

struct RunSettings {
  mail::Operation Operation = mail::Operation::None;
  std::uint8_t WrapWidth = 79;  // 20..200
  bool SoftWrap141 = false;
  std::int16_t OnlyBoard = 0;   // 0 = all boards
  bool DirectVideo = true;
  bool ShowUsage = true;
};

struct RunState {
  bool AbortRequested = false;
  std::int32_t TotalCount = 0;
  std::int32_t DoneCount = 0;
  // 32 bits: a board may hold more than 32767 messages, which a 16-bit
  // counter would show (and add to the totals) as a negative number.
  std::int32_t BoardTally = 0;
  // What the run's exit status will be: 0, or the gravest reason so far
  // (see RaiseExitStatus).
  int ExitStatus = 0;
};

// Raises the run's exit status to `status` unless a graver (higher) one is
// already set: 1 for a file set aside or an expected failure, 75 when
// another run holds the BBS, 128 + n when signal n stopped the run.
void RaiseExitStatus(int status);

// The one run of the program.
RunSettings& Settings();
RunState& State();

}  // namespace mail
