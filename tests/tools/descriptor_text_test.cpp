// The human form's edit descriptors: every shape, scale factors and modes as
// the parser reads them, the fields they give, and the malformed forms with
// their answers.
#include "tools/descriptor_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/human_request.h"

namespace qmr::tools {
namespace {

// The parse written out, so that a table row states every part of it.
std::string Describe(const DescriptorText& t) {
  // Spells out a parse as shape, width, digits, exponent width and scale factor, then any rounding
  // or sign mode, so that one string comparison checks every part.
  std::string s;
  switch (t.item.category) {
    case FormatCategory::EWidth: s = "Ew.d"; break;
    case FormatCategory::EWidthExponent: s = "Ew.dEe"; break;
    case FormatCategory::DWidth: s = "Dw.d"; break;
    case FormatCategory::FWidth: s = "Fw.d"; break;
    case FormatCategory::GWidth: s = "Gw.d"; break;
    case FormatCategory::GWidthExponent: s = "Gw.dEe"; break;
    case FormatCategory::ENFirst: s = "ENw.d"; break;
    case FormatCategory::ESFirst: s = "ESw.d"; break;
    default:
      // The Ee forms of EN and ES have no case of their own. They are the enumerators directly
      // after ENFirst and ESFirst, reached by adding one to the underlying value.
      if (t.item.category == static_cast<FormatCategory>(static_cast<int>(FormatCategory::ENFirst) + 1)) {
        s = "ENw.dEe";
      } else if (t.item.category ==
                 static_cast<FormatCategory>(static_cast<int>(FormatCategory::ESFirst) + 1)) {
        s = "ESw.dEe";
      } else {
        // Any other category is shown by number, so an unexpected parse still appears readably in
        // a failed comparison.
        s = "category " + std::to_string(static_cast<int>(t.item.category));
      }
  }
  // The width, digits, exponent width and scale factor are always written, which is why rows
  // without them in the input read e0 and k0.
  s += " w" + std::to_string(t.item.width) + " d" + std::to_string(t.item.digits) + " e" +
       std::to_string(t.item.exponent) + " k" + std::to_string(t.modes.scaleFactor);
  // Element i names rounding mode value i. Entry 0 is empty, so the default mode adds nothing to
  // the description.
  const char* rounding[] = {"", " RU", " RD", " RZ", " RN", " RC", " RP"};
  s += rounding[static_cast<int>(t.modes.rounding)];
  // Only Plus and Suppress are shown. The "SP,S,F8.2" row relies on this: S replaces SP, and
  // nothing is printed.
  if (t.modes.sign == SignMode::Plus) s += " SP";
  if (t.modes.sign == SignMode::Suppress) s += " SS";
  return s;
}

// Returns the description on success and the parser's error text otherwise. A table row's answer
// can therefore be either one.
std::string Parse(const char* text) {
  std::string error;
  const std::optional<DescriptorText> t = ParseDescriptorText(text, &error);
  return t ? Describe(*t) : error;
}

// One table row: the descriptor text and the answer Parse must give for it.
struct Case {
  const char* text;
  const char* answer;
};

// The rows show that letters may be in either case, that the comma after kP may be omitted, that a
// scale factor may carry a + or - sign, and that the scale factor runs from -128 to 127.
TEST(DescriptorText, EveryShapeScaleFactorAndMode) {
  const Case cases[] = {
      {"E15.6", "Ew.d w15 d6 e0 k0"},
      {"E15.6E3", "Ew.dEe w15 d6 e3 k0"},
      {"D24.15", "Dw.d w24 d15 e0 k0"},
      {"ES15.6", "ESw.d w15 d6 e0 k0"},
      {"ES15.6E4", "ESw.dEe w15 d6 e4 k0"},
      {"EN14.3", "ENw.d w14 d3 e0 k0"},
      {"EN14.3E2", "ENw.dEe w14 d3 e2 k0"},
      {"F8.2", "Fw.d w8 d2 e0 k0"},
      {"F1.0", "Fw.d w1 d0 e0 k0"},
      {"F5.5", "Fw.d w5 d5 e0 k0"},
      {"G12.3", "Gw.d w12 d3 e0 k0"},
      {"G12.3E3", "Gw.dEe w12 d3 e3 k0"},
      {"es15.6e2", "ESw.dEe w15 d6 e2 k0"},
      {"1P,E15.6", "Ew.d w15 d6 e0 k1"},
      {"1PE15.6", "Ew.d w15 d6 e0 k1"},
      {"+2p,f10.3", "Fw.d w10 d3 e0 k2"},
      {"0P,D24.15", "Dw.d w24 d15 e0 k0"},
      {"-3P,G12.3", "Gw.d w12 d3 e0 k-3"},
      {"-128P,E15.6", "Ew.d w15 d6 e0 k-128"},
      {"127P,E15.6", "Ew.d w15 d6 e0 k127"},
      {"RU,F40.35", "Fw.d w40 d35 e0 k0 RU"},
      {"RD,E12.2", "Ew.d w12 d2 e0 k0 RD"},
      {"RZ,E12.2", "Ew.d w12 d2 e0 k0 RZ"},
      {"RN,E12.2", "Ew.d w12 d2 e0 k0 RN"},
      {"RC,E12.2", "Ew.d w12 d2 e0 k0 RC"},
      {"SP,F8.2", "Fw.d w8 d2 e0 k0 SP"},
      {"SS,F8.2", "Fw.d w8 d2 e0 k0 SS"},
      {"SP,S,F8.2", "Fw.d w8 d2 e0 k0"},
      {"ru,sp,-1p,e15.6e2", "Ew.dEe w15 d6 e2 k-1 RU SP"},
      {"RU,RD,1P,2P,E15.6", "Ew.d w15 d6 e0 k2 RD"},  // a later mode or kP replaces an earlier one
  };
  // Streaming the text names the failing row in the test output.
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.answer) << c.text;
}

// Each message ends with the whole input quoted. The bounds shown are: width from 1 to 100000, d
// at most the width and at most 32767, and exponent width from 1 to 9999. A width too long for any
// integer gets the same bound message as one just over it.
TEST(DescriptorText, MalformedFormsSayWhatAndWhere) {
  const Case cases[] = {
      {"E15", "error: expected \".\" after the width in \"E15\""},
      {"E15,6", "error: expected \".\" after the width in \"E15,6\""},
      {"E.6", "error: expected the width after \"E\" in \"E.6\""},
      {"ES", "error: expected the width after \"ES\" in \"ES\""},
      {"E15.", "error: expected the digits after \".\" in \"E15.\""},
      {"E15.16", "error: d (16) is larger than the width (15) in \"E15.16\""},
      {"E0.0", "error: the width must be at least 1 in \"E0.0\""},
      {"E100001.6", "error: the width must be at most 100000 in \"E100001.6\""},
      {"E99999999999999999999.6", "error: the width must be at most 100000 in \"E99999999999999999999.6\""},
      {"F40000.35000", "error: d must be at most 32767 in \"F40000.35000\""},
      {"E15.6E", "error: expected the exponent width after \"E\" in \"E15.6E\""},
      {"E15.6E0", "error: the exponent width must be at least 1 in \"E15.6E0\""},
      {"E15.6E10000", "error: the exponent width must be at most 9999 in \"E15.6E10000\""},
      {"D24.15E3", "error: unexpected \"E3\" after \"D24.15\" in \"D24.15E3\""},
      {"F10.3E2", "error: unexpected \"E2\" after \"F10.3\" in \"F10.3E2\""},
      {"E15.6x", "error: unexpected \"x\" after \"E15.6\" in \"E15.6x\""},
      {"E15.6)", "error: unexpected \")\" after \"E15.6\" in \"E15.6)\""},
      {"X15.6", "error: unknown edit descriptor \"X15.6\" (want E, D, ES, EN, F or G) in \"X15.6\""},
      {"I10", "error: unknown edit descriptor \"I10\" (want E, D, ES, EN, F or G) in \"I10\""},
      {"RX,E15.6", "error: unknown edit descriptor \"RX\" (want E, D, ES, EN, F or G) in \"RX,E15.6\""},
      {"E15.6,F8.2", "error: unexpected \"F8.2\" after the edit descriptor in \"E15.6,F8.2\""},
      {"E15.6,RU", "error: unexpected \"RU\" after the edit descriptor in \"E15.6,RU\""},
      {"RU,,E15.6", "error: empty item between commas in \"RU,,E15.6\""},
      {",E15.6", "error: empty item between commas in \",E15.6\""},
      {"RU,1P", "error: expected an edit descriptor after the modes in \"RU,1P\""},
      {"", "error: expected an edit descriptor in \"\""},
      {"1,E15.6", "error: expected \"P\" after the scale factor 1 in \"1,E15.6\""},
      {"-P,E15.6", "error: expected digits after the sign of the scale factor in \"-P,E15.6\""},
      {"128P,E15.6", "error: the scale factor must be from -128 to 127 in \"128P,E15.6\""},
      {"-129P,E15.6", "error: the scale factor must be from -128 to 127 in \"-129P,E15.6\""},
  };
  // Streaming the text names the failing row in the test output.
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.answer) << c.text;
}

// The fields the parsed descriptors give (binary64 unless the value says
// otherwise), each known from the editor's own rules.
TEST(DescriptorText, FieldsOfWrittenDescriptors) {
  // One row: descriptor, value as typed, and the expected answer. The answer is the quoted field,
  // sometimes followed by a note.
  struct FieldCase {
    const char* descriptor;
    const char* value;
    const char* answer;
  };
  // With 12.345 under E15.6, the plain form is 0.123450E+02. The scale factor k moves k digits
  // before the point and lowers the exponent by k, giving 1.234500E+01 for 1P and 1234500.E-05 for
  // 7P. For -6P, the field is all asterisks with a note. A three-digit exponent under E16.6 drops
  // the letter E: 0.100000-100.
  const FieldCase cases[] = {
      {"ES15.6", "0.1", "\"   1.000000E-01\""},
      {"E15.6", "12.345", "\"   0.123450E+02\""},
      {"1P,E15.6", "12.345", "\"   1.234500E+01\""},
      {"2P,E15.6", "12.345", "\"   12.34500E+00\""},
      {"7P,E15.6", "12.345", "\"   1234500.E-05\""},
      {"-5P,E15.6", "12.345", "\"   0.000001E+07\""},
      {"-6P,E15.6", "12.345",
       "\"***************\"  too narrow at any width: the exponent (or the scale factor) does not suit the "
       "descriptor"},
      {"1P,D24.15", "1.0000000000000002", "\"   1.000000000000000D+00\""},
      {"E16.6E2", "1.0E-101",
       "\"****************\"  too narrow at any width: the exponent (or the scale factor) does not suit the "
       "descriptor"},
      {"E16.6", "1.0E-101", "\"    0.100000-100\""},
      {"EN14.3", "-12345", "\"   -12.345E+03\""},
      {"EN14.3", "999.9995", "\"     1.000E+03\""},
      {"EN14.3E3", "0.1", "\"  100.000E-003\""},
      {"ES12.3E3", "1", "\"  1.000E+000\""},
      {"F8.2", "123.45", "\"  123.45\""},
      {"F4.2", "-0.005", "\"-.01\""},
      {"SP,F12.3", "-0.0001", "\"      +0.000\""},
      {"SP,E12.3", "1", "\"  +0.100E+01\""},
      {"5P,F12.3", "-0.3333333333333333_4",
       "\"  -33333.336\"  the scale factor, applied in binary arithmetic, changed the digits; exactly "
       "rounded: -33333.334"},
      {"G12.3", "999.49", "\"    999.    \""},
      {"G12.3", "999.5", "\"   0.100E+04\""},
      {"1P,G12.3", "999.5", "\"   9.995E+02\""},
      {"G12.3E3", "0.1", "\"  0.100     \""},
      {"G12.3", "0", "\"    0.00    \""},
      {"E12.2", "0.375", "\"    0.38E+00\""},
      {"RZ,E12.2", "0.375", "\"    0.37E+00\""},
      {"RC,E12.2", "0.125", "\"    0.13E+00\""},
      {"RN,E12.2", "0.125", "\"    0.12E+00\""},
      {"RD,E12.2", "-0.125", "\"   -0.13E+00\""},
      {"RU,E12.2", "-0.125", "\"   -0.12E+00\""},
      {"F10.1", "-inf", "\" -Infinity\""},
      {"F7.1", "inf", "\"    Inf\""},
      {"RU,F40.35", "0.1_16", "\"   0.10000000000000000000000000000000001\""},
      {"D44.33", "#3FFF0000000000000000000000000001_16", "\"     0.100000000000000000000000000000000D+01\""},
  };
  for (const FieldCase& c : cases) {
    // The options are left empty, and the descriptor and value are streamed to name a failing row.
    EXPECT_EQ(AnswerHumanRequest(c.descriptor, c.value, {}), c.answer) << c.descriptor << ' ' << c.value;
  }
}

}  // namespace
}  // namespace qmr::tools
