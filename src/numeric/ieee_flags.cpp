#include "numeric/ieee_flags.h"

namespace qmr {

namespace {

// Operands are read from, and products written to, volatile objects so the
// compiler can neither fold the multiplication nor drop its unused result.
void Multiply(double a, double b) {
  volatile double left = a;
  volatile double right = b;
  volatile double product = left * right;
  (void)product;
}

}  // namespace

void RaiseInexact() { Multiply(1.0 + 0x1p-52, 1.0 + 0x1p-52); }
void RaiseUnderflow() { Multiply(0x1p-1022, 0x1p-1022); }
void RaiseOverflow() { Multiply(0x1p1023, 0x1p1023); }
void RaiseInvalid() { Multiply(0.0, __builtin_inf()); }

}  // namespace qmr
