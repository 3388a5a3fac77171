// Seams for tests of programs that write through the console.
#pragma once

#include <string>
#include <vector>

namespace console::testing {

// Resets the screen model and makes output go nowhere but the model, keys
// come from `keys` (then input has ended), and Delay only records.
void UseModelOnly(const std::string& keys = {});

// The pauses requested since UseModelOnly, in milliseconds.
const std::vector<int>& Delays();

// Screen row (1..25) as text: CP437 bytes, trailing blanks kept.
std::string RowText(int row);

}  // namespace console::testing
