#include "digits/decimal_digits.h"

#include "digits/decimal_digits_exact.h"
#include "digits/decimal_digits_fast.h"
#include "digits/decimal_digits_integer.h"
#include "digits/decimal_digits_long.h"
#include "digits/decimal_digits_wide.h"

namespace qmr {

// Every return names `result`, so it is built in the caller's place: copying
// it out of a local reloads at once what the paths have just stored field by
// field, and that load waits for the stores.
DigitResult GenerateDigits(const DigitRequest& request, std::span<char> workspace) {
  DigitResult result;
  if (!request.fixed && request.maxSignificant > kMaxFastDigits && request.value.kind != RealKind::Binary128) {
    // Too long for the fast path, and whole numbers are rare among these
    // values: the long path first, so that its answers pay for no decline.
    if (GenerateDigitsLong(request, workspace, result)) return result;
    if (GenerateDigitsInteger(request, workspace, result)) return result;
    result = GenerateDigitsExact(request, workspace);
    return result;
  }
  if (GenerateDigitsFast(request, workspace, result)) return result;
  if (GenerateDigitsInteger(request, workspace, result)) return result;
  if (GenerateDigitsLong(request, workspace, result)) return result;
  if (GenerateDigitsWide(request, workspace, result)) return result;
  result = GenerateDigitsExact(request, workspace);
  return result;
}

}  // namespace qmr
