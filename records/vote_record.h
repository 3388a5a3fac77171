// VOTING.DAT: the voting booth's questions, one record per question.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace records {

// A question and its ten choices; the vote counts travel in Image.
struct VoteRecord {
  static constexpr std::size_t Size = 512;

  std::string Question;                // string[79] at 0
  std::array<std::string, 10> Choices;  // string[40] at 82 + 43 * j

  std::array<std::uint8_t, Size> Image{};

  // Reads a record; throws std::invalid_argument unless `bytes` has Size bytes.
  static VoteRecord Decode(std::span<const std::uint8_t> bytes);
  // The record's bytes: Image, with each named field that was changed written over it.
  std::array<std::uint8_t, Size> Encode() const;
};

// The initializer's empty question: "<< No Question >>" with the choices
// "No Comment" and "Selection 1" .. "Selection 9".
VoteRecord DefaultVoteRecord();

}  // namespace records
