/*
 * Chooses the fixed field of each numeric item kind for list-directed output and edits an item's
 * value into it. ListFieldOf gives the width and, for reals, the significant and exponent digits.
 * EditListField loads the value from the item's address according to its kind. It hands integers
 * to EditInteger and reals to EditReal as a G edit, and writes logicals itself.
 */
#include "records/list_fields.h"

#include <cstring>

#include "numeric/binary128.h"
#include "numeric/real_value.h"
#include "editing/edit_real.h"
#include "records/integer_field.h"

namespace qmr {

namespace {

// A logical is one letter after a blank, like the other fields' own leading
// blanks: " T" or " F".
constexpr std::int32_t kLogicalWidth = 2;

}  // namespace

ListField ListFieldOf(ItemKind kind) {
  switch (kind) {
    case ItemKind::Int1: return {5, 0, 0};
    case ItemKind::Int2: return {7, 0, 0};
    case ItemKind::Int4: return {12, 0, 0};
    case ItemKind::Int8: return {22, 0, 0};
    case ItemKind::Real4: return {15, 7, 2};
    case ItemKind::Real8: return {24, 15, 3};
    case ItemKind::Real16: return {43, 33, 4};
    case ItemKind::Logical1: return {kLogicalWidth, 0, 0};
    case ItemKind::Character: break;
  }
  // Character items fall through to a zero ListField, since they take no fixed field.
  return {};
}

namespace {

// List-directed reals are edited as G under 1P: where the exponent shape is
// taken, one digit stands before the point ("  1.1920929E-07").
constexpr std::int8_t kListScaleFactor = 1;

// Copies through memcpy so the item's storage need not be aligned for T.
template <class T>
T Load(const void* address) {
  T value;
  std::memcpy(&value, address, sizeof value);
  return value;
}

// A NaN or infinity result still counts as success, so only the other EditReal statuses report a
// conversion error.
bool EditRealField(const RealValue& value, const ListField& field, char* out) {
  EditRequest request;
  request.w = field.width;
  request.k = kListScaleFactor;
  request.d = field.d;
  request.gWidth = field.width;
  request.e = field.e;
  request.flags = ExponentDigitsGiven | RoundingValid;
  const EditStatus status = EditReal(value, request, out);
  return status == EditStatus::EditDone || status == EditStatus::EditNaN ||
         status == EditStatus::EditInfinity;
}

}  // namespace

bool EditListField(const OutputItem& item, const ListField& field, char* out) {
  switch (item.kind) {
    case ItemKind::Int1: return EditInteger(Load<std::int8_t>(item.address), field.width, out);
    case ItemKind::Int2: return EditInteger(Load<std::int16_t>(item.address), field.width, out);
    case ItemKind::Int4: return EditInteger(Load<std::int32_t>(item.address), field.width, out);
    case ItemKind::Int8: return EditInteger(Load<std::int64_t>(item.address), field.width, out);
    case ItemKind::Real4:
      return EditRealField(RealValue::FromBits32(Load<std::uint32_t>(item.address)), field, out);
    case ItemKind::Real8:
      return EditRealField(RealValue::FromBits64(Load<std::uint64_t>(item.address)), field, out);
    case ItemKind::Real16:
      return EditRealField(RealValue::FromBinary128(Load<Binary128>(item.address)), field, out);
    // Writes blanks, then T or F in the last place, so width 2 gives " T". Any nonzero byte is
    // true.
    case ItemKind::Logical1: {
      if (field.width < 1) return false;
      std::memset(out, ' ', static_cast<std::size_t>(field.width - 1));
      out[field.width - 1] = Load<unsigned char>(item.address) != 0 ? 'T' : 'F';
      return true;
    }
    case ItemKind::Character: break;
  }
  // Character items are not edited here and report false.
  return false;
}

}  // namespace qmr
