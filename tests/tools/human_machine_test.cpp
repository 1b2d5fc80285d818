// The human form and the machine form of qmr-edit give the same field for the
// same request. The machine request is built here from the editor's flag
// table, apart from the mapping the human form uses; the human request
// carries the value as decimal text (9, 17 or 36 digits, enough to read back
// the same bits), so the decimal path is exercised on every request.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/sweep.h"
#include "tools/edit_driver.h"
#include "tools/request_text.h"

namespace qmr::tools {
namespace {

struct Shape {
  const char* name;
  bool takesExponent;
  std::uint32_t flags;  // the editor's shape bits
};

// ExponentForm 0x1, FixedForm 0x2, LetterD 0x4, Engineering 0x200,
// Scientific 0x400; a G of a zero takes the fixed branch (ZeroAsFixed 0x100000).
constexpr Shape kShapes[] = {
    {"E", true, 0x1},    {"D", false, 0x5}, {"ES", true, 0x400},
    {"EN", true, 0x200}, {"F", false, 0x2}, {"G", true, 0x100000},
};

struct Rounding {
  const char* mode;  // "" for none
  std::uint32_t selector;
};
constexpr Rounding kRoundings[] = {{"", 0}, {"RN", 0}, {"RZ", 1}, {"RU", 4}, {"RD", 2}, {"RC", 6}};

TEST(HumanAndMachineForms, GiveTheSameField) {
  std::mt19937_64 rng(20261216);
  const std::uint64_t count = test::SweepCount(120000);
  for (std::uint64_t i = 0; i < count; ++i) {
    const RealKind kind = static_cast<RealKind>(rng() % 3);
    const RealValue value = test::RandomBits(rng, kind);
    const Shape& shape = kShapes[rng() % std::size(kShapes)];
    const Rounding& rounding = kRoundings[rng() % std::size(kRoundings)];
    const int sign = static_cast<int>(rng() % 3);  // none, SP, SS
    const int w = 1 + static_cast<int>(rng() % (kind == RealKind::Binary128 ? 60 : 40));
    const int d = static_cast<int>(rng() % static_cast<unsigned>(std::min(w, 36) + 1));
    const int e = shape.takesExponent && rng() % 3 == 0 ? 1 + static_cast<int>(rng() % 5) : 0;
    const int k = rng() % 2 == 0 ? 0 : static_cast<int>(rng() % 7) - 3;

    std::string descriptor = rounding.mode;
    if (sign != 0) descriptor += std::string(descriptor.empty() ? "" : ",") + (sign == 1 ? "SP" : "SS");
    if (!descriptor.empty()) descriptor += ",";
    if (k != 0 || rng() % 4 == 0) descriptor += std::to_string(k) + (rng() % 2 == 0 ? "P," : "P");
    descriptor += std::string(shape.name) + std::to_string(w) + "." + std::to_string(d);
    if (e > 0) descriptor += "E" + std::to_string(e);

    // The kind by suffix or by the setting, the value as decimal text or,
    // now and then, as its bits.
    HumanSettings settings;
    const bool bySuffix = rng() % 2 == 0;
    if (!bySuffix) settings.kind = kind;
    const int digits = kind == RealKind::Binary32 ? 9 : kind == RealKind::Binary64 ? 17 : 36;
    std::string valueText =
        rng() % 16 == 0 ? "#" + test::BitsText(value) : test::DecimalText(value, digits, false);
    if (bySuffix) valueText += "_" + std::to_string(test::KindBytes(kind));

    std::uint32_t flags = shape.flags | 0x80000000u | (rounding.selector << 22);
    if (e > 0) flags |= 0x40;
    if (sign == 1) flags |= 0x10;
    const bool fixedLimit = shape.flags == 0x100000 || (shape.flags == 0x2 && kind != RealKind::Binary128);
    char flagText[16];
    std::snprintf(flagText, sizeof flagText, "0x%X", flags);
    const std::string machine = "E " + std::to_string(test::KindBytes(kind)) + " " + test::BitsText(value) +
                                " " + std::to_string(w) + " " + std::to_string(k) + " " + std::to_string(d) +
                                " " + std::to_string(fixedLimit ? w : 0) + " " + std::to_string(e) + " " +
                                flagText + " 0x0";
    const std::string human = descriptor + " " + valueText;

    const std::string machineAnswer = AnswerRequestLine(machine);
    const std::string humanAnswer = AnswerRequestLine(human, settings);
    const std::size_t quote = machineAnswer.find('"');
    ASSERT_NE(quote, std::string::npos) << machine << " -> " << machineAnswer;
    const std::string field = machineAnswer.substr(quote);
    ASSERT_EQ(humanAnswer.substr(0, field.size()), field) << human << "\n" << machine;
    const std::string rest = humanAnswer.substr(field.size());
    // Only notes may follow the field: reading the value, or the field's own.
    const bool onlyNotes =
        rest.empty() || rest.starts_with("  overflow: ") || rest.starts_with("  underflow: ") ||
        rest.starts_with("  too narrow") || rest.starts_with("  digits after the 37th") ||
        rest.starts_with("  EN's second rounding") || rest.starts_with("  the scale factor");
    ASSERT_TRUE(onlyNotes) << human << " -> " << humanAnswer;
  }
}

}  // namespace
}  // namespace qmr::tools
