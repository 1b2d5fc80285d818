// A user's program: records written through the installed library, compared
// byte for byte with the records of qmr's own report, and read back through
// it. Exit status 0 when every check holds; each failed check is named on
// standard error.
#include <qmr/records.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <string>
#include <vector>

namespace {

int failures = 0;

void Expect(const char* what, const std::vector<std::string>& records,
            const std::vector<std::string>& expected) {
  if (records == expected) return;
  ++failures;
  std::fprintf(stderr, "%s:\n", what);
  for (const std::string& record : records) std::fprintf(stderr, "  got      \"%s\"\n", record.c_str());
  for (const std::string& record : expected) std::fprintf(stderr, "  expected \"%s\"\n", record.c_str());
}

int Checks() {
  // Formatted binary32 and binary128, as the report's nearest rows.
  const qmr::Format e15("(A, 1P, E15.6)");
  Expect("formatted binary32", qmr::Write(e15, " nearest(1., +)=", std::nextafter(1.0f, 2.0f)),
         {" nearest(1., +)=   1.000000E+00"});
  const __float128 belowOne = 1 - __float128{1} / 2 / (__float128{1} * (1ULL << 56) * (1ULL << 56));
  Expect("formatted binary128", qmr::Write("(A, 1P, D44.33)", " nearest(1.Q0, -)=", belowOne),
         {" nearest(1.Q0, -)=     9.999999999999999999999999999999999D-01"});
  // List-directed integer*8 and binary64, as the report's huge rows.
  Expect("list-directed integer*8",
         qmr::WriteList("huge(integer*8)=", std::numeric_limits<std::int64_t>::max()),
         {" huge(integer*8)=   9223372036854775807"});
  Expect("list-directed binary64", qmr::WriteList("huge(r*8)=", std::numeric_limits<double>::max()),
         {" huge(r*8)=  1.797693134862316E+308"});
  // A rounding mode, and a repeated group with integers.
  Expect("rounding up", qmr::Write("(RU, F6.2, RD, F6.2)", 1.001, 1.009), {"  1.01  1.00"});
  Expect("repeated group", qmr::Write("(2(I4, 1X), A)", 12, -3, "end"), {"  12   -3 end"});
  // A table: an array of values, five to a record by reversion, written with
  // a literal format (compiled while this program compiled) into a buffer.
  const std::vector<double> values = {1.5, 2.25, -3.0, 4.0, 0.125, 1e3, -0.5};
  char buffer[128];
  char* end = qmr::WriteTo(buffer, "(5F8.3)", values);
  Expect("array into a buffer", {std::string(buffer, end)},
         {"   1.500   2.250  -3.000   4.000   0.125\r\n1000.000  -0.500\r\n"});
  Expect("array with scalars", qmr::Write("(A, 3I4)", "row", std::array{1, 2, 3}), {"row   1   2   3"});
  // A format made at run time that cannot be read throws, naming the column.
  try {
    (void)qmr::Write(qmr::Runtime("(I4"), 1);
    ++failures;
    std::fprintf(stderr, "a bad format text did not throw\n");
  } catch (const qmr::Error& error) {
    if (error.number() != 62 || error.column() != 4) {
      ++failures;
      std::fprintf(stderr, "bad format text: number %d, column %d: %s\n", error.number(), error.column(),
                   error.what());
    }
  }
  // What was written reads back: the binary128 to its bits, the table by
  // reversion over its records, list-directed values into their items.
  __float128 read128 = 0;
  const std::size_t begun128 =
      qmr::Read(qmr::Write("(ES46.35)", belowOne).front(), "(ES46.35)", read128);
  if (begun128 != 1 || std::memcmp(&read128, &belowOne, sizeof read128) != 0) {
    ++failures;
    std::fprintf(stderr, "binary128 read back to other bits\n");
  }
  std::vector<double> table(values.size());
  if (qmr::Read(std::string_view(buffer, static_cast<std::size_t>(end - buffer)), "(5F8.3)", table) != 2 ||
      table != values) {
    ++failures;
    std::fprintf(stderr, "the table read back otherwise\n");
  }
  std::string caption(16, ' ');
  std::int64_t huge = 0;
  qmr::ReadList(qmr::WriteList("'huge(integer*8)='", std::numeric_limits<std::int64_t>::max()), caption, huge);
  if (caption != "huge(integer*8)=" || huge != std::numeric_limits<std::int64_t>::max()) {
    ++failures;
    std::fprintf(stderr, "list-directed values read back as \"%s\" and %lld\n", caption.c_str(),
                 static_cast<long long>(huge));
  }
  if (failures == 0) std::printf("all records as the report writes them, and read back\n");
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main() {
  try {
    return Checks();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "unexpected exception: %s\n", error.what());
    return 1;
  }
}
