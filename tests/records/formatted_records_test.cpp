// The formatted statement on a record area of its own: what it costs in
// memory when the format moves the position without writing.
#include "records/formatted_records.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "formats/format_text.h"
#include "record_area/record_area.h"
#include "records/statement_options.h"

namespace qmr::test {
namespace {

class Collect final : public RecordSink {
 public:
  Collect() : RecordSink(*this) {}
  RecordEnding Ending() const { return {}; }
  IoFailure Take(const char* data, std::size_t size, std::span<const std::int32_t>) {
    records.emplace_back(data, size);
    return {};
  }
  std::vector<std::string> records;
};

struct MoveCase {
  const char* format;
  std::vector<std::string> records;
};

// A move writes nothing and so grows nothing: a far move alone, or one that
// comes back before the next field, leaves the area at its first size (it
// used to grow to the position, some 2 GB here, filled with blanks).
TEST(FormattedRecords, MovesFarPastTheLimitTakeNoRoom) {
  const MoveCase cases[] = {
      {"(A, TR2000000000)", {"ab", "cd"}},
      {"(A, 2000000000X, T3, A)", {"abcd"}},
      {"(A, T2000000000, T5, A)", {"ab  cd"}},
      {"(A, TR2000000000, TL1999999999, '', A)", {"ab cd"}},
  };
  for (const MoveCase& c : cases) {
    const FormatCompilation program = CompileFormatText(c.format);
    ASSERT_TRUE(program.ok()) << c.format << ": " << program.message;
    RecordArea area(RecordLock::None());
    ASSERT_FALSE(area.Open(kDefaultGeometry.recordBufferLength + kRecordTailRoom));
    const std::int32_t capacity = area.Capacity();
    Collect sink;
    FormattedRecordWriter writer(area, sink, program.program.data(), kStatementOptions);
    const OutputItem items[] = {{ItemKind::Character, 2, "ab"}, {ItemKind::Character, 2, "cd"}};
    IoFailure result = writer.Take(&items[0], false);
    if (!result) result = writer.Take(&items[1], true);
    EXPECT_FALSE(result) << c.format << ": error " << result.number;
    EXPECT_EQ(sink.records, c.records) << c.format;
    EXPECT_EQ(area.Capacity(), capacity) << c.format;
  }
}

}  // namespace
}  // namespace qmr::test
