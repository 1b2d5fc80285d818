/*
 * Generates decimal digits by handing the request and its workspace to the exact generator.
 */
#include "render/decimal_digits.h"

#include "render/decimal_digits_exact.h"

namespace qmr {

DigitResult GenerateDigits(const DigitRequest& request, std::span<char> workspace) {
  return GenerateDigitsExact(request, workspace);
}

}  // namespace qmr
