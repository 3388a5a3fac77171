// quimail: the mail processor of the BBS (PACK, SCAN, TOSS, PURGE).
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/colours.h"
#include "console/console.h"
#include "console/program_info.h"
#include "mail/board_screen.h"
#include "mail/command_line.h"
#include "mail/operations.h"
#include "mail/run_mailer.h"
#include "mail/run_state.h"

namespace {

int RunQuimail(std::span<char*> args) {
  mail::DetectDESQview();
  std::vector<std::string> parameters(args.begin() + (args.empty() ? 0 : 1), args.end());
  mail::RunSettings settings = mail::ParseCommandLine(parameters);
  for (const std::string& parameter : parameters) {
    if (parameter == "--help") settings = mail::ParseCommandLine({});
  }
  mail::Settings() = settings;
  console::SetDirectVideo(settings.DirectVideo);
  mail::DrawScreen(settings);
  if (!settings.ShowUsage) mail::RunMailer(mail::MailOperations());
  console::SetBackground(console::colour::Black);
  console::SetForeground(console::colour::LightGrey);
  console::LineEnd();
  return mail::State().ExitStatus;
}

}  // namespace

int main(int argc, char** argv) {
  // --version prints before the console starts; --help is the usage table.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--version") return console::PrintVersion("quimail");
  }
  return console::RunProgram(argc, argv, RunQuimail);
}
