#include "records/vote_record.h"

#include <algorithm>

#include "records/codec.h"

namespace records {

namespace {

constexpr std::size_t QuestionOffset = 0;
constexpr std::size_t QuestionWidth = 79;
constexpr std::size_t ChoiceWidth = 40;
constexpr std::size_t ChoiceSize = 43;  // the text and a 16-bit number
constexpr std::size_t ChoiceOffset(std::size_t j) { return 82 + ChoiceSize * j; }

static_assert(StringFieldSize(QuestionWidth) + 2 == ChoiceOffset(0));
static_assert(ChoiceOffset(10) == VoteRecord::Size);

}  // namespace

VoteRecord VoteRecord::Decode(std::span<const std::uint8_t> bytes) {
  RequireSize(bytes, Size, "VOTING.DAT record");
  VoteRecord vote;
  std::copy(bytes.begin(), bytes.end(), vote.Image.begin());
  vote.Question = GetString(bytes, QuestionOffset, QuestionWidth);
  for (std::size_t j = 0; j < vote.Choices.size(); ++j) {
    vote.Choices[j] = GetString(bytes, ChoiceOffset(j), ChoiceWidth);
  }
  return vote;
}

std::array<std::uint8_t, VoteRecord::Size> VoteRecord::Encode() const {
  std::array<std::uint8_t, Size> bytes = Image;
  UpdateString(bytes, QuestionOffset, QuestionWidth, Question);
  for (std::size_t j = 0; j < Choices.size(); ++j) UpdateString(bytes, ChoiceOffset(j), ChoiceWidth, Choices[j]);
  return bytes;
}

VoteRecord DefaultVoteRecord() {
  VoteRecord vote;
  vote.Question = "<< No Question >>";
  vote.Choices[0] = "No Comment";
  for (std::size_t j = 1; j < vote.Choices.size(); ++j) {
    vote.Choices[j] = "Selection " + std::string(1, static_cast<char>('0' + j));
  }
  return VoteRecord::Decode(vote.Encode());
}

}  // namespace records
