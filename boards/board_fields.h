// The fields of a board record that q-boards shows and sets, by the names
// the command line uses for them.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "records/board_record.h"

namespace boards {

enum class Field { Description, Base, NetMail, NetType, Max, Tear, Origin, UserNote };

struct FieldName {
  Field field;
  std::string_view name;
};

// Every field, in the order `show` lists them.
std::span<const FieldName> Fields();

// The field of that name (any letter case); false when there is none.
bool FindField(std::string_view name, Field& field);

std::string_view NameOf(Field field);

// The field's value as CP437 text: a text as stored, a number in decimal.
std::string FieldValue(const records::BoardRecord& board, Field field);

// Stores `value` (CP437) in the field when it fits: a text no longer than
// its field (netmail ending in a backslash, base a DOS file name), a number
// inside the field's range. Returns why it does not fit, or "" when stored.
std::string StoreField(records::BoardRecord& board, Field field, std::string_view value);

}  // namespace boards
