// The report's write statements. Each row is one statement: a caption and
// at most one value, written list-directed or under one of the compiled
// formats. Values marked computed are computed after the statement's Begin,
// just before they are transmitted.
#include "report/report_statements.h"

#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "platform/floating_point_control.h"
#include "numeric/binary128.h"
#include "numeric/binary128_arithmetic.h"
#include "numeric/model_constants.h"
#include "numeric/next_representable.h"
#include "records/statement_options.h"
#include "records/write_items.h"
#include "statements/formatted_write.h"
#include "statements/list_write.h"
#include "report/report_formats.h"

namespace qmr {

namespace {

// A value as it travels to a write statement: the bytes of its kind.
struct ValueBytes {
  // Sixteen bytes hold the widest kind, binary128. The zero initialiser leaves every byte past a
  // narrower value at zero. It also gives Empty, Text and Computed rows an all-zero constant that
  // IssueStatement never transmits.
  alignas(16) unsigned char bytes[16] = {};
};

// Copies the object representation of `value` into the front of a zeroed ValueBytes, so a float
// travels as its four bytes and an int8 as one; the row's kind goes with them in the value list.
template <class T>
ValueBytes BytesOf(T value) {
  // Anything wider than the buffer fails to compile instead of overrunning it.
  static_assert(sizeof(T) <= 16);
  ValueBytes out;
  std::memcpy(out.bytes, &value, sizeof value);
  return out;
}

using Compute = ValueBytes (*)();

// One write statement of the report, in the order Rows lists them. IssueStatement tests an empty
// caption first, then a Character kind, then whether format is set; a non-null compute takes the
// place of constant.
struct Row {
  std::string_view caption;              // empty: a statement without items
  ItemKind kind = ItemKind::Character;   // Character: the caption is the only item
  const std::uint8_t* format = nullptr;  // nullptr: list-directed
  // The value's bytes for rows written from a fixed value; unused when compute is set or when no
  // value is written.
  ValueBytes constant;
  // Called each time the row is issued; null means constant is written.
  Compute compute = nullptr;
};

// A blank statement: the empty caption makes IssueStatement write no items, whatever the kind.
constexpr Row Empty() { return Row{}; }
// A caption-only statement: the Character kind means no value follows the caption.
constexpr Row Text(std::string_view caption) {
  return Row{caption, ItemKind::Character, nullptr, {}, nullptr};
}

// Narrows `value` to the kind's width with static_cast before taking its bytes, and any kind other
// than Int1, Int2 or Int8 is written as Int4. Values outside a kind's range wrap modulo its width:
// 300 with Int1 becomes the int8 44 (300 - 256).
Row Int(std::string_view caption, ItemKind kind, std::int64_t value) {
  switch (kind) {
    case ItemKind::Int1: return Row{caption, kind, nullptr, BytesOf(static_cast<std::int8_t>(value))};
    case ItemKind::Int2: return Row{caption, kind, nullptr, BytesOf(static_cast<std::int16_t>(value))};
    case ItemKind::Int8: return Row{caption, kind, nullptr, BytesOf(value)};
    default: break;
  }
  return Row{caption, ItemKind::Int4, nullptr, BytesOf(static_cast<std::int32_t>(value))};
}
// Always a four-byte integer, the kind its int32 argument fits.
Row IntegerRow(std::string_view caption, std::int32_t value) { return Int(caption, ItemKind::Int4, value); }
// The real rows take bit patterns and pass them through unchanged; only the row's kind (Real4,
// Real8, Real16) tells the write statement to read them as binary32, binary64 or binary128.
Row Binary32Row(std::string_view caption, std::uint32_t bits) {
  return Row{caption, ItemKind::Real4, nullptr, BytesOf(bits)};
}
Row Binary64Row(std::string_view caption, std::uint64_t bits) {
  return Row{caption, ItemKind::Real8, nullptr, BytesOf(bits)};
}
Row Binary128Row(std::string_view caption, Binary128 bits) {
  return Row{caption, ItemKind::Real16, nullptr, BytesOf(bits)};
}
// A value computed when the row is issued, so constant stays zero. A non-null format makes the
// statement formatted instead of list-directed.
Row Computed(std::string_view caption, ItemKind kind, Compute compute, const std::uint8_t* format = nullptr) {
  return Row{caption, kind, format, {}, compute};
}

// The computed values. Every statement calls its operation anew.
constexpr float kOne32 = 1.0f;
constexpr double kOne64 = 1.0;
// Formed at compile time from two 64-bit words, so no binary128 arithmetic runs to make it.
constexpr Binary128 kOne128 = MakeBinary128(0x3FFF'0000'0000'0000, 0);

// Each call runs Nearest32 anew, so the result reflects the processor modes in force when the
// statement is issued: those RunReport sets before it writes the report.
ValueBytes NearestZeroUp32() { return BytesOf(Nearest32(0.0f, kOne32)); }
// The same step from zero, with s = -1 giving the direction.
ValueBytes NearestZeroDown32() { return BytesOf(Nearest32(0.0f, -kOne32)); }
// nearest(1, s) for s = +1 or -1 (direction), and with `minusOne` that
// value minus one, each kind in its own arithmetic: the processor's for
// binary32 and binary64, the software operations for binary128, which round
// in the direction the x87 control word holds, as the processor's would.
template <class T, int direction, bool minusOne = false>
ValueBytes NearestOne() {
  // Only +1 and -1 are accepted; the sign alone chooses s as plus or minus one of the kind.
  static_assert(direction == 1 || direction == -1);
  if constexpr (std::is_same_v<T, float>) {
    // With minusOne the subtraction is float arithmetic, so it rounds as the processor does for
    // binary32.
    const float nearest = Nearest32(kOne32, direction > 0 ? kOne32 : -kOne32);
    return BytesOf(minusOne ? nearest - kOne32 : nearest);
  } else if constexpr (std::is_same_v<T, double>) {
    const double nearest = Nearest64(kOne64, direction > 0 ? kOne64 : -kOne64);
    return BytesOf(minusOne ? nearest - kOne64 : nearest);
  } else {
    static_assert(std::is_same_v<T, Binary128>);
    // For the downward case, s = -1 comes from NegateBinary128 applied to the constant one.
    const Binary128 nearest = Nearest128(kOne128, direction > 0 ? kOne128 : NegateBinary128(kOne128));
    // Without minusOne the neighbour is returned as computed, and no rounding mode is read.
    if (!minusOne) return BytesOf(nearest);
    // The control word is read at each call, so the subtraction rounds with the mode set when this
    // statement is issued, not one fixed at start-up.
    const Binary128Rounding rounding = RoundingFromX87ControlWord(platform::ReadX87ControlWord());
    return BytesOf(SubtractBinary128(nearest, kOne128, rounding));
  }
}
// Names the third template argument so the rows that subtract one say so.
constexpr bool kMinusOne = true;

// Builds the table once, on the first call, as a function-local static, and later calls return the
// same array. Its order is the order in which the report's statements are written.
const auto& Rows() {
  // Short names for the three real models, used while the initialiser runs.
  const auto& r4 = kReal4Model;
  const auto& r8 = kReal8Model;
  const auto& r16 = kReal16Model;
  // The count is taken from the rows written here, and must be the report's.
  static const auto rows = std::to_array<Row>({
      Binary32Row("1.0_4 : ", r4.one),
      Binary64Row("1.0_8 : ", r8.one),
      Binary128Row("1.0_16 : ", r16.one),
      Empty(),
      Text("* FUNCTII INTRINSECI pentru parametrii reprezentarii in model (QMR) *"),
      Text("---------------------------------------------------------------------"),
      Text("* Toate valorile functiilor se refera la:"),
      Text("* Reprezentarea argumentului functiei in \"Modelul pentru date reale\"."),
      Empty(),
      Text("DIGITS = numarul de cifre semnificative binare (pentru tipul de argument):"),
      IntegerRow("digits(integer*1)=", kInt1Model.digits),
      IntegerRow("digits(integer*2)=", kInt2Model.digits),
      IntegerRow("digits(integer*4)=", kInt4Model.digits),
      IntegerRow("digits(integer*8)=", kInt8Model.digits),
      Empty(),
      IntegerRow("digits(r*4)=", r4.digits),
      IntegerRow("digits(r*8)=", r8.digits),
      IntegerRow("digits(r*16)=", r16.digits),
      Empty(),
      Text("EXPONENT = exponentul (pentru argument):"),
      IntegerRow("exponent(1.0)=", r4.exponentOfOne),
      IntegerRow("exponent(1.0_8)=", r8.exponentOfOne),
      IntegerRow("exponent(1.0_16)=", r16.exponentOfOne),
      Empty(),
      Text("FRACTION: fractia (pentru argument):"),
      Binary32Row("fraction(1.0)=", r4.fractionOfOne),
      Binary64Row("fraction(1.0_8)=", r8.fractionOfOne),
      Binary128Row("fraction(1.0_16)=", r16.fractionOfOne),
      Empty(),
      Text("EPSILON = cel mai mic pozitiv \"EPS\" pt. care 1.0+EPS > 1.0 :"),
      Binary32Row("epsilon(r*4)=", r4.epsilon),
      Binary64Row("epsilon(r*8)=", r8.epsilon),
      Binary128Row("epsilon(r*16)=", r16.epsilon),
      Empty(),
      Text("MAXEXPONENT = cel mai mare exponent pozitiv (in model, baza2):"),
      IntegerRow("MAXEXPONENT(r*4)=", r4.maxExponent),
      IntegerRow("MAXEXPONENT(r*8)=", r8.maxExponent),
      IntegerRow("MAXEXPONENT(r*16)=", r16.maxExponent),
      Empty(),
      Text("MINEXPONENT = cel mai mic exponent negativ (in model, baza2):"),
      IntegerRow("MINEXPONENT(r*4)=", r4.minExponent),
      IntegerRow("MINEXPONENT(r*8)=", r8.minExponent),
      IntegerRow("MINEXPONENT(r*16)=", r16.minExponent),
      Empty(),
      Text("HUGE = cel mai mare pozitiv reprezentabil:"),
      Int("huge(integer*1)=", ItemKind::Int1, kInt1Model.huge),
      Int("huge(integer*2)=", ItemKind::Int2, kInt2Model.huge),
      Int("huge(integer*4)=", ItemKind::Int4, kInt4Model.huge),
      Int("huge(integer*8)=", ItemKind::Int8, kInt8Model.huge),
      Empty(),
      Binary32Row("huge(r*4)=", r4.huge),
      Binary64Row("huge(r*8)=", r8.huge),
      Binary128Row("huge(r*16)=", r16.huge),
      Empty(),
      Text("TINY = cel mai mic pozitiv reprezentabil:"),
      Binary32Row("tiny(r*4)=", r4.tiny),
      Binary64Row("tiny(r*8)=", r8.tiny),
      Binary128Row("tiny(r*16)=", r16.tiny),
      Empty(),
      Text("NEAREST = cel mai apropiat numar in directia \"semnului lui s\":"),
      Computed("nearest(0., +)=", ItemKind::Real4, NearestZeroUp32),
      Computed("nearest(0., -)=", ItemKind::Real4, NearestZeroDown32),
      Empty(),
      Computed(" nearest(1., +)=", ItemKind::Real4, NearestOne<float, +1>, formats::kFormat1.data()),
      Computed(" nearest(1., -)=", ItemKind::Real4, NearestOne<float, -1>, formats::kFormat2.data()),
      Computed("nearest(1., +)-1.0=", ItemKind::Real4, NearestOne<float, +1, kMinusOne>),
      Computed("nearest(1., -)-1.0=", ItemKind::Real4, NearestOne<float, -1, kMinusOne>),
      Empty(),
      Computed(" nearest(1.D0, +)=", ItemKind::Real8, NearestOne<double, +1>, formats::kFormat3.data()),
      Computed(" nearest(1.D0, -)=", ItemKind::Real8, NearestOne<double, -1>, formats::kFormat4.data()),
      Computed("nearest(1.D0, +) -1.D0 =", ItemKind::Real8, NearestOne<double, +1, kMinusOne>),
      Computed("nearest(1.D0, -) -1.D0 =", ItemKind::Real8, NearestOne<double, -1, kMinusOne>),
      Empty(),
      Computed(" nearest(1.Q0, +)=", ItemKind::Real16, NearestOne<Binary128, +1>, formats::kFormat5.data()),
      Computed(" nearest(1.Q0, -)=", ItemKind::Real16, NearestOne<Binary128, -1>, formats::kFormat6.data()),
      Computed("nearest(1.Q0, +) -1.Q0 =", ItemKind::Real16, NearestOne<Binary128, +1, kMinusOne>),
      Computed("nearest(1.Q0, -) -1.Q0 =", ItemKind::Real16, NearestOne<Binary128, -1, kMinusOne>),
      Empty(),
      Text("PRECISION = precizia, in numar de cifre semnificative zecimale:"),
      IntegerRow("precision(r*4)=", r4.precision),
      IntegerRow("precision(r*8)=", r8.precision),
      IntegerRow("precision(r*16)=", r16.precision),
      Empty(),
      Text("RANGE = rangul exponentului zecimal:"),
      Text("Intreg: Partea intreaga a lui: log10(HUGE(x));"),
      Text("Real:   Partea intreaga a lui: MIN( log10(HUGE(x)), -log10(TINY(x)) )"),
      IntegerRow("range(integer*1)=", kInt1Model.range),
      IntegerRow("range(integer*2)=", kInt2Model.range),
      IntegerRow("range(integer*4)=", kInt4Model.range),
      IntegerRow("range(integer*8)=", kInt8Model.range),
      Empty(),
      IntegerRow("range(real*4)=", r4.range),
      IntegerRow("range(real*8)=", r8.range),
      IntegerRow("range(real*16)=", r16.range),
      Empty(),
      Text("RRSPACING = inversa spatierii numerelor in vecinatatea lui 1.0:"),
      Binary32Row("rrspacing(real*4)=", r4.rrspacingOfOne),
      Binary64Row("rrspacing(real*8)=", r8.rrspacingOfOne),
      Binary128Row("rrspacing(real*16)=", r16.rrspacingOfOne),
      Empty(),
      Text("SPACING = spatierea absoluta a numerelor in vecinatatea lui 1.0:"),
      Binary32Row("spacing(real*4)=", r4.spacingOfOne),
      Binary64Row("spacing(real*8)=", r8.spacingOfOne),
      Binary128Row("spacing(real*16)=", r16.spacingOfOne),
      Empty(),
      Text("1. +EPS(real*4) >1."),
      Empty(),
      Text("1.0_8 +EPS(real*8) >1."),
      Empty(),
      Text("1.0_16 +EPS(real*16) >1."),
      Empty(),
      Text("* END Functii Intrinseci *"),
  });
  // std::to_array sizes the array from the rows listed. Adding or removing a row without changing
  // kReportRecords therefore stops the build rather than changing the file's record count.
  static_assert(std::tuple_size_v<std::remove_cvref_t<decltype(rows)>> == kReportRecords);
  return rows;
}

// kNoItems ends the statement at once, with no item. The other two lists hold one item each: a
// kind byte, a form byte, then a byte saying whether the statement ends or more items follow, then
// 0.
constexpr std::uint8_t kNoItems[] = {kEndOfStatement, 0};
// One Character item, passed as length and address through a CharacterArgument, that closes the
// statement.
constexpr std::uint8_t kCaptionOnly[] = {static_cast<std::uint8_t>(ItemKind::Character),
                                         kFormLengthAndAddress, kEndOfStatement, 0};
// The same caption item, but kMoreItems leaves the statement open for the Transmit that carries
// the value.
constexpr std::uint8_t kCaptionThenValue[] = {static_cast<std::uint8_t>(ItemKind::Character),
                                              kFormLengthAndAddress, kMoreItems, 0};

// Chooses one of three statement shapes. The empty caption is tested first, so Empty rows, whose
// kind is Character, write no items at all. Character rows write only the caption, and every other
// row writes the caption and then its value.
void IssueStatement(const Row& row) {
  // Built before the checks; in the empty-caption case it is never passed.
  const CharacterArgument caption{static_cast<std::int32_t>(row.caption.size()), row.caption.data()};
  if (row.caption.empty()) {
    ListWrite::Begin(kResultUnit, kStatementOptions, kNoItems, nullptr);
    return;
  }
  if (row.kind == ItemKind::Character) {
    ListWrite::Begin(kResultUnit, kStatementOptions, kCaptionOnly, &caption);
    return;
  }
  // The value's item: the row's kind, the value form, and the end of the statement that
  // kCaptionThenValue left open.
  const std::uint8_t valueList[] = {static_cast<std::uint8_t>(row.kind), kFormValue, kEndOfStatement, 0};
  // A row with a format goes through FormattedWrite with that compiled format, and one without
  // goes through ListWrite. In both, Begin followed by Transmit makes up one statement.
  if (row.format != nullptr) {
    FormattedWrite::Begin(kResultUnit, kStatementOptions, kCaptionThenValue, &caption, row.format);
    // A compute function, when present, replaces the stored constant and is called between Begin
    // and Transmit.
    const ValueBytes value = row.compute != nullptr ? row.compute() : row.constant;
    FormattedWrite::Transmit(valueList, value.bytes);
  } else {
    ListWrite::Begin(kResultUnit, kStatementOptions, kCaptionThenValue, &caption);
    const ValueBytes value = row.compute != nullptr ? row.compute() : row.constant;
    ListWrite::Transmit(valueList, value.bytes);
  }
}

}  // namespace

// Issues every row in table order, one statement each, so exactly kReportRecords statements reach
// unit 1. The first call also builds the table.
void WriteReportStatements() {
  for (const Row& row : Rows()) {
    IssueStatement(row);
  }
}

}  // namespace qmr
