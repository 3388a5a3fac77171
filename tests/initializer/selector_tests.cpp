#include "initializer/selector.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(SelectorTests, LeadingNumberRule) {
  const struct {
    const char* argument;
    std::optional<int> selector;
  } cases[] = {
      {"0", 0},       {"1", 1},       {"17", 17},          {"7x", 7},       {"5abc", 5},
      {"+3", 3},      {"007", 7},     {"18", std::nullopt}, {"99", std::nullopt},
      {"-1", std::nullopt},  {"-0", 0},  {"abc", std::nullopt}, {"/?", std::nullopt},
      {"", std::nullopt},    {"-", std::nullopt}, {" 5", 5}, {"   ", std::nullopt},
      {"99999999999999999999999", std::nullopt}, {"-99999999999999999999", std::nullopt},
  };
  for (const auto& [argument, selector] : cases) {
    EXPECT_EQ(initializer::SelectorOf(argument), selector) << '"' << argument << '"';
  }
}

}  // namespace
