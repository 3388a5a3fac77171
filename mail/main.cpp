// quimail: the mail processor of the BBS (PACK, SCAN, TOSS, PURGE).
#include <span>
#include <string>
#include <vector>

#include "console/console.h"
#include "mail/board_screen.h"
#include "mail/command_line.h"
#include "mail/operations.h"
#include "mail/run_mailer.h"

namespace {

int RunQuimail(std::span<char*> args) {
  mail::DetectDESQview();
  std::vector<std::string> parameters(args.begin() + (args.empty() ? 0 : 1), args.end());
  for (const std::string& parameter : parameters) {
    if (parameter == "--version") {
      console::WriteLine("quimail 0.95");
      return 0;
    }
  }
  mail::RunSettings settings = mail::ParseCommandLine(parameters);
  for (const std::string& parameter : parameters) {
    if (parameter == "--help") settings = mail::ParseCommandLine({});
  }
  mail::Settings() = settings;
  console::SetDirectVideo(settings.DirectVideo);
  mail::DrawScreen(settings);
  if (!settings.ShowUsage) mail::RunMailer(mail::MailOperations());
  console::SetBackground(0);
  console::SetForeground(7);
  console::LineEnd();
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return console::RunProgram(argc, argv, RunQuimail); }
