// quimail: the mail processor of the BBS (PACK, SCAN, TOSS, PURGE).
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "console/colours.h"
#include "console/console.h"
#include "console/program_info.h"
#include "dos/tree_owner.h"
#include "mail/board_screen.h"
#include "mail/command_line.h"
#include "mail/operations.h"
#include "mail/run_mailer.h"
#include "mail/run_state.h"
#include "records/config_location.h"

namespace {

int RunQuimail(std::span<char*> args) {
  mail::DetectDESQview();
  std::vector<std::string> parameters(args.begin() + (args.empty() ? 0 : 1), args.end());
  const mail::RunSettings settings = mail::ParseCommandLine(parameters);
  mail::Settings() = settings;
  for (std::string& line : mail::IgnoredParameterLines(parameters, settings)) {
    console::WarnOnStandardError(std::move(line));
  }
  console::SetDirectVideo(settings.DirectVideo);
  mail::DrawScreen(settings);
  if (std::optional<std::string> line = mail::NoOperationLine(parameters, settings)) {
    console::ReportOnStandardError(std::move(*line));
    mail::RaiseExitStatus(2);
  }
  if (!settings.ShowUsage) {
    dos::ActAsOwnerOf(records::BbsHomeName());  // run by root: the files are the tree owner's
    mail::RunMailer(mail::MailOperations());
  }
  console::SetBackground(console::colour::Black);
  console::SetForeground(console::colour::LightGrey);
  console::LineEnd();
  return mail::State().ExitStatus;
}

}  // namespace

int main(int argc, char** argv) {
  const std::span<char*> args(argv, static_cast<std::size_t>(argc));
  if (const auto code = console::HandleInfoOption(args, "quimail", mail::HelpText)) return *code;
  return console::RunProgram(argc, argv, RunQuimail);
}
