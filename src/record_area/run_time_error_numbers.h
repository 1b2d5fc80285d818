#pragma once
// The run-time error numbers, as the message catalog knows them. The channels
// raise the unit, record and setting errors; the write statements raise the
// format errors (61, 62, 105), the conversion error 63 and, like the
// channels, 47 and 66.

namespace qmr {

inline constexpr int kErrorAccessDenied = 9;
inline constexpr int kErrorFileExists = 10;
inline constexpr int kErrorClose = 28;
inline constexpr int kErrorFileNotFound = 29;
inline constexpr int kErrorOpenFailure = 30;
inline constexpr int kErrorWrite = 38;
inline constexpr int kErrorInsufficientMemory = 41;
inline constexpr int kErrorNoSuchDevice = 42;
inline constexpr int kErrorFileName = 43;
inline constexpr int kErrorOpenKeyword = 45;
inline constexpr int kErrorReadOnly = 47;
inline constexpr int kErrorFormatKind = 61;
inline constexpr int kErrorFormatSyntax = 62;
inline constexpr int kErrorOutputConversion = 63;
inline constexpr int kErrorRecordOverflow = 66;
inline constexpr int kErrorRecordLengthSyntax = 99;
inline constexpr int kErrorFormatNoDataDescriptor = 105;
inline constexpr int kErrorBlockSizeSyntax = 106;
inline constexpr int kErrorBufferCountSyntax = 107;
// Processor exceptions. Numbers below 128, so that no status reads as a
// shell's "terminated by signal N" (128 + N).
inline constexpr int kExceptionAccessViolation = 110;
inline constexpr int kExceptionStackOverflow = 111;
inline constexpr int kExceptionBusError = 112;
inline constexpr int kExceptionIllegalInstruction = 113;
inline constexpr int kExceptionIntegerDivideByZero = 114;
inline constexpr int kExceptionArithmeticTrap = 115;
inline constexpr int kWarningTerminatorSyntax = 180;
inline constexpr int kErrorControlEvent = 200;
inline constexpr int kErrorUnformattedUnit = 257;
inline constexpr int kErrorDirectAccessUnit = 259;

}  // namespace qmr
