// Differential fuzzing of digit generation: GenerateDigits (fast paths first)
// against GenerateDigitsExact for any bit pattern and request, then the same
// bytes as a qmr-edit D request line, which must answer and never crash.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "digits/decimal_digits.h"
#include "digits/decimal_digits_exact.h"
#include "tools/digit_request.h"
#include "tools/request_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Only inputs of at least 22 bytes are compared: 8 low bits, 8 high bits, a kind byte, a flag
  // byte, then two 16-bit counts.
  if (size >= 22) {
    qmr::DigitRequest request;
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
    std::memcpy(&lo, data, 8);
    std::memcpy(&hi, data + 8, 8);
    const int kind = data[16] % 3;
    request.value.kind = static_cast<qmr::RealKind>(kind);
    // Kind 0 keeps the low 32 bits of lo, kind 1 all of lo, kind 2 both words.
    request.value.bits = kind == 0   ? qmr::Binary128{lo & 0xFFFFFFFFu, 0}
                         : kind == 1 ? qmr::Binary128{lo, 0}
                                     : qmr::Binary128{lo, hi};
    // Bit 0 of data[17] picks fixed, and data[17] % 5 picks the rounding, so the two choices are
    // not independent.
    request.fixed = (data[17] & 1) != 0;
    std::int16_t significant = 0;
    std::int16_t fraction = 0;
    std::memcpy(&significant, data + 18, 2);
    std::memcpy(&fraction, data + 20, 2);
    // When fixed, the count may be zero or negative (-450 gives -50); otherwise it is 1..200 (-450
    // gives 51).
    request.maxSignificant = request.fixed ? significant % 200 : 1 + std::abs(significant % 200);
    request.fractionDigits = fraction;
    request.rounding = static_cast<qmr::RoundingMode>(data[17] % 5);
    // Room for at least max(maxSignificant, 1) + 2 characters; -50 gives 3.
    std::vector<char> a(static_cast<std::size_t>(std::max(request.maxSignificant, 1)) + 2);
    std::vector<char> b(a.size());
    const qmr::DigitResult x = qmr::GenerateDigits(request, a);
    const qmr::DigitResult y = qmr::GenerateDigitsExact(request, b);
    // Digits are compared only when the result is not ZeroResult.
    if (x.status != y.status || x.negative != y.negative || x.exponent != y.exponent || x.count != y.count ||
        (x.status != qmr::DigitStatus::ZeroResult &&
         std::string_view(x.digits, static_cast<std::size_t>(x.count)) !=
             std::string_view(y.digits, static_cast<std::size_t>(y.count)))) {
      std::abort();
    }
  }
  // The same bytes, the 22 included, are also read as one request line.
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> fields = qmr::tools::SplitFields(line);
  const std::string answer = qmr::tools::AnswerDigitRequest(fields);
  if (answer.empty()) std::abort();
  return 0;
}
