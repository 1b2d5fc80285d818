#pragma once
// Raising the IEEE exception flags for results computed on the integer
// encoding. Each call performs one auxiliary hardware multiplication whose
// product is thrown away; its operands are normal numbers, so the flags come
// out the same whether or not flush-to-zero or denormals-are-zero is on.
namespace qmr {

void RaiseInexact();
void RaiseUnderflow();  // underflow and inexact
void RaiseOverflow();   // overflow and inexact
void RaiseInvalid();

}  // namespace qmr
