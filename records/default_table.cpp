#include "records/default_table.h"

namespace records {

void ApplyDefaults(ByteSpan image, std::span<const FieldDefault> table) {
  for (const FieldDefault& field : table) {
    switch (field.Type) {
      case FieldType::Byte:
        PutU8(image, field.Offset, static_cast<std::uint8_t>(field.Number));
        break;
      case FieldType::Word:
        PutU16(image, field.Offset, static_cast<std::uint16_t>(field.Number));
        break;
      case FieldType::Long:
        PutI32(image, field.Offset, field.Number);
        break;
      case FieldType::Text:
        PutString(image, field.Offset, field.Width, field.Text);
        break;
    }
  }
}

}  // namespace records
