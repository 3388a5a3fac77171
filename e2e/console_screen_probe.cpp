// A small program of the test suite: draws boxes, colours, glyphs and a
// scrolling narrow window through the console, then ends in the way its
// first argument asks: "draw" (normally), "fail" (a run-time error stop),
// "wait" (until a signal ends it), "crash" (aborts), "keys N" (shows the codes of N keys),
// "line" (reads one line), "hold FILE" (keeps FILE open for writing while
// the screen goes out). "-B" anywhere writes through the teletype path.
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/console.h"
#include "dos/error.h"
#include "dos/file.h"

namespace {

using console::SetBackground;
using console::SetForeground;
using console::Write;
using console::WriteLine;

void Frame(char left, char middle, char right, int width) {
  std::string line(1, left);
  line += std::string(width, '\xC4');
  if (middle != 0) line += middle + std::string(width, '\xC4');
  line += right;
  WriteLine(line);
}

void DrawBoxAndColours() {
  SetForeground(12);
  WriteLine("Console probe");
  SetForeground(9);
  Frame('\xDA', '\xC2', '\xBF', 10);
  Write("\xB3");
  SetForeground(14);
  Write("Yellow    ");
  SetForeground(9);
  Write("\xB3");
  SetForeground(15);
  Write("White     ");
  SetForeground(9);
  WriteLine("\xB3");
  Frame('\xC0', '\xC1', '\xD9', 10);
  for (int colour = 0; colour < 16; ++colour) {
    SetForeground(colour);
    Write(std::string(1, "0123456789ABCDEF"[colour]));
  }
  console::LineEnd();
  SetForeground(15);
  for (int colour = 0; colour < 8; ++colour) {
    SetBackground(colour);
    Write(std::string(1, static_cast<char>('0' + colour)));
  }
  SetBackground(0);
  SetForeground(7);
  WriteLine();
  WriteLine("\xFE \xF9 \xFA \x8D \x01 \x0E \xDB \xB0");
}

void DrawScrollingWindow() {
  SetForeground(9);
  console::Out().GotoXY(2, 8);
  Frame('\xDA', 0, '\xBF', 20);
  for (int row = 9; row <= 13; ++row) {
    console::Out().GotoXY(2, row);
    Write("\xB3");
    console::Out().GotoXY(23, row);
    Write("\xB3");
  }
  console::Out().GotoXY(2, 14);
  Frame('\xC0', 0, '\xD9', 20);
  console::Out().SetWindow(3, 9, 22, 13);
  console::Out().GotoXY(1, 5);
  SetForeground(11);
  SetBackground(1);
  for (int line = 1; line <= 8; ++line) {
    console::LineEnd();
    Write("line " + std::to_string(line));
    console::Delay(10);
  }
  console::Out().ResetWindow();
  SetBackground(0);
  SetForeground(7);
  console::Out().GotoXY(1, 15);
  WriteLine("End of probe.");
}

void ShowKeys(int count) {
  WriteLine("Press keys:");
  for (int i = 0; i < count; ++i) Write(std::to_string(console::ReadKey()) + " ");
  WriteLine();
}

int Run(std::span<char*> args) {
  std::string mode = args.size() > 1 ? args[1] : "draw";
  for (char* arg : args) {
    if (std::string_view(arg) == "-B") console::SetDirectVideo(false);
  }
  dos::RecordFile held;
  if (mode == "hold" && args.size() > 2) held.Open(args[2], 1, dos::Access::ReadWrite);
  DrawBoxAndColours();
  DrawScrollingWindow();
  if (held.IsOpen()) {
    console::Flush();  // the scrolled rows go out while the file is open
    held.Close();
  }
  if (mode == "fail") dos::Fail(dos::DosError::FileNotFound, "opening", "C:\\BBS\\MISSING.DAT");
  if (mode == "wait") {
    WriteLine("Waiting.");
    console::Out().SetCursorVisible(false);
    for (int i = 0; i < 600; ++i) console::Delay(100);
  }
  if (mode == "crash") {
    console::Out().SetCursorVisible(false);
    console::Flush();
    std::abort();
  }
  if (mode == "keys") ShowKeys(args.size() > 2 ? std::atoi(args[2]) : 1);
  if (mode == "line") WriteLine("[" + console::ReadLine() + "]");
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return console::RunProgram(argc, argv, Run); }
