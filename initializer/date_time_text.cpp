#include "initializer/date_time_text.h"

namespace initializer {

namespace {

std::string Field(int number) { return TwoDigits(std::to_string(number)); }

}  // namespace

std::string TwoDigits(std::string_view number_text) {
  if (number_text.size() == 1) return "0" + std::string(number_text);
  if (number_text.size() > 2) return std::string(number_text.substr(number_text.size() - 2));
  return std::string(number_text);
}

std::string DateText(const dos::DateTime& when) {
  return Field(when.month) + "/" + Field(when.day) + "/" + Field(when.year - 1900);
}

std::string DateText() { return DateText(dos::Now()); }

std::string TimeText(const dos::DateTime& when) {
  return Field(when.hour) + ":" + Field(when.minute) + ":" + Field(when.second);
}

std::string TimeText() { return TimeText(dos::Now()); }

}  // namespace initializer
