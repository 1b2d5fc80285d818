#pragma once
// The version of the qmr records library these headers belong to. The
// library's names live in an inline namespace named after the major version,
// so a program built against one major version cannot link another by
// mistake.
#define QMR_VERSION_MAJOR 1
#define QMR_VERSION_MINOR 0
#define QMR_VERSION_PATCH 0
#define QMR_ABI_NAMESPACE v1

#if !defined(__cplusplus) || __cplusplus < 202002L
#error "qmr/records.h needs C++20: compile with -std=c++20 (pkg-config --cflags qmr gives it)"
#endif
