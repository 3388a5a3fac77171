// TELIX.CNF lines of any bytes through the key parser and the record
// builder: the record always encodes to 568 bytes with its texts within
// their fields and the speed within 0..38400.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "converter/telix_config.h"

namespace {

// Lines as the text file layer hands them over: CR LF, CR or LF end a
// line, and a line is cut to 255 characters.
std::vector<std::string> SplitLines(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < size; ++i) {
    const char ch = static_cast<char>(data[i]);
    if (ch == '\r' || ch == '\n') {
      if (ch == '\r' && i + 1 < size && data[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else if (lines.back().size() < 255) {
      lines.back() += ch;
    }
  }
  return lines;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto values = converter::ReadTelixLines(SplitLines(data, size));
  for (const auto* value : {&values.Port, &values.Baud, &values.XonXoff, &values.CtsRts, &values.DsrDtr,
                            &values.Init, &values.AutoBaud}) {
    Check(value->size() <= converter::MaxValueLength);
    for (const char ch : *value) Check(ch < 'a' || ch > 'z');
  }
  const auto record = converter::BuildModemRecord(values);
  Check(record.Speed <= 38400 && record.Speed32 == record.Speed);
  const auto image = record.Encode();
  Check(image[3] <= 80 && image[507] <= 10);
  Check(image[1] == static_cast<std::uint8_t>(record.Speed >> 8));
  return 0;
}
