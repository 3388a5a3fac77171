// The sixteen PC text colours by name, as every screen of the programs uses
// them (foreground 0..15, background 0..7).
#pragma once

namespace console::colour {

constexpr int Black = 0;
constexpr int Blue = 1;
constexpr int Cyan = 3;
constexpr int LightGrey = 7;
constexpr int LightBlue = 9;
constexpr int LightCyan = 11;
constexpr int LightRed = 12;
constexpr int LightMagenta = 13;
constexpr int Yellow = 14;
constexpr int White = 15;

}  // namespace console::colour
