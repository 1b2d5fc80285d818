// The straight read of a plain format against the format walk: over seeded
// random plain and nearly plain formats, records of well-formed and broken
// fields, and items of every kind, a read that goes straight gives exactly
// the walk's values and records, one that declines leaves what the walk
// then reads, and plain reads do go straight.
#include "records/straight_read.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <qmr/detail/plain_format.h>

#include "common/sweep.h"
#include "formats/format_text.h"
#include "records/formatted_reading.h"

namespace qmr::test {
namespace {

enum class Takes { Characters, Integer, Bits, Logical, Real, Any };

struct Descriptor {
  const char* text;
  std::int32_t width;  // 0: the item's length (A)
  Takes takes;
};

constexpr Descriptor kDescriptors[] = {
    {"A", 0, Takes::Characters},  {"A5", 5, Takes::Characters},  {"I1", 1, Takes::Integer},
    {"I6", 6, Takes::Integer},    {"I6.3", 6, Takes::Integer},   {"I25", 25, Takes::Integer},
    {"B9", 9, Takes::Bits},       {"O5", 5, Takes::Bits},        {"Z6", 6, Takes::Bits},
    {"L1", 1, Takes::Logical},    {"L4", 4, Takes::Logical},     {"F8.2", 8, Takes::Real},
    {"F1.0", 1, Takes::Real},     {"F45.30", 45, Takes::Real},   {"E12.4", 12, Takes::Real},
    {"E9.2E1", 9, Takes::Real},   {"D10.2", 10, Takes::Real},    {"EN11.3", 11, Takes::Real},
    {"ES25.17", 25, Takes::Real}, {"ES45.35", 45, Takes::Real},  {"ES8.1", 8, Takes::Real},
    {"G10.3", 10, Takes::Any},    {"G12.4E2", 12, Takes::Any},
};
// What makes a format not plain, or not one a read takes straight.
constexpr const char* kNotPlain[] = {"/", ":", "2X", "T5", "TL2", "1P", "BZ", "RU", "RZ", "DC", "2I4", "(A)"};

const char* Pick(std::mt19937_64& random, const char* const* from, std::size_t count) {
  return from[random() % count];
}

// A number as a real field holds it: sign, digits around a point, leading
// zeros, an exponent in any of its forms; up to 45 digits.
std::string Number(std::mt19937_64& random) {
  std::string text;
  if (random() % 3 == 0) text += random() % 2 ? "-" : "+";
  const auto digits = [&](std::size_t most) {
    std::string d;
    const std::size_t n = random() % (most + 1);
    for (std::size_t i = 0; i < n; ++i) d.push_back(static_cast<char>('0' + random() % 10));
    if (random() % 4 == 0) d.insert(0, random() % 5, '0');
    return d;
  };
  text += digits(random() % 4 == 0 ? 25 : 3);
  if (random() % 4 != 0) text += "." + digits(random() % 4 == 0 ? 25 : 18);
  if (random() % 2 == 0) {
    static const char* const kLetters[] = {"E", "e", "D", "q", ""};
    text += kLetters[random() % 5];
    text += random() % 2 ? "-" : (random() % 2 ? "+" : "");
    text += std::to_string(random() % (random() % 8 == 0 ? 5000 : 40));
  }
  return text;
}

// The characters of a field of `width` columns for what the descriptor takes.
std::string Field(std::mt19937_64& random, Takes takes, std::int32_t width) {
  std::string text;
  switch (random() % 8) {
    case 0: {
      static const char kAny[] = " 0123456789+-.,EeDdTtFfIiNnAa()x";
      for (std::int32_t i = 0; i < width; ++i) text.push_back(kAny[random() % (sizeof kAny - 1)]);
      return text;
    }
    case 1: static const char* const kSpecial[] = {"inf", "-Infinity", "NaN", "nan(x1)", ".T", "F", "", "1 2", "-"};
      text = kSpecial[random() % std::size(kSpecial)];
      break;
    default:
      switch (takes) {
        case Takes::Integer: text = std::to_string(static_cast<std::int64_t>(random()) >> (random() % 64)); break;
        case Takes::Bits: text = std::to_string(random() % 100000); break;
        case Takes::Logical: text = random() % 2 ? " .TRUE." : "F"; break;
        case Takes::Characters: text = "chars"; break;
        case Takes::Real:
        case Takes::Any: text = Number(random); break;
      }
  }
  if (static_cast<std::int32_t>(text.size()) > width) text.resize(static_cast<std::size_t>(width));
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

ItemKind KindFor(std::mt19937_64& random, Takes takes) {
  static const ItemKind kAll[] = {ItemKind::Logical1, ItemKind::Int1,  ItemKind::Int2,  ItemKind::Int4,
                                  ItemKind::Int8,     ItemKind::Real4, ItemKind::Real8, ItemKind::Real16,
                                  ItemKind::Character};
  // Mostly an item its descriptor takes, now and then any.
  if (random() % 10 == 0) return kAll[random() % std::size(kAll)];
  switch (takes) {
    case Takes::Characters: return ItemKind::Character;
    case Takes::Integer: return kAll[1 + random() % 4];
    case Takes::Bits: return kAll[1 + random() % 7];
    case Takes::Logical: return ItemKind::Logical1;
    case Takes::Real: return kAll[5 + random() % 3];
    case Takes::Any: break;
  }
  return kAll[random() % std::size(kAll)];
}

struct Storage {
  std::vector<std::vector<unsigned char>> bytes;
  std::vector<InputItem> items;
};

Storage Items(const std::vector<ItemKind>& kinds, const std::vector<std::int32_t>& lengths, std::uint64_t fill) {
  Storage storage;
  storage.bytes.resize(kinds.size());
  storage.items.resize(kinds.size());
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    storage.bytes[i].assign(kinds[i] == ItemKind::Character ? static_cast<std::size_t>(lengths[i]) + 1 : 16,
                            static_cast<unsigned char>(fill + i));
    storage.items[i] = {kinds[i], lengths[i], storage.bytes[i].data()};
  }
  return storage;
}

TEST(StraightRead, ReadsExactlyWhatTheWalkReads) {
  std::mt19937_64 random(0x5EAD'57A1);
  const std::uint64_t rounds = SweepCount(20'000);
  std::uint64_t straight = 0;
  std::uint64_t plainRounds = 0;
  for (std::uint64_t round = 0; round < rounds; ++round) {
    std::string text = "(";
    std::vector<const Descriptor*> descriptors;
    const int pieces = static_cast<int>(1 + random() % 4);
    const bool nearlyPlain = random() % 4 == 0;
    const bool literal = !nearlyPlain && random() % 12 == 0;
    const int odd = static_cast<int>(random() % static_cast<std::uint64_t>(pieces + 1));
    for (int i = 0; i <= pieces; ++i) {
      std::string piece;
      if (i == odd && (nearlyPlain || literal)) {
        piece = nearlyPlain ? Pick(random, kNotPlain, std::size(kNotPlain)) : "'x'";
      } else if (i == pieces) {
        continue;
      } else {
        descriptors.push_back(&kDescriptors[random() % std::size(kDescriptors)]);
        piece = descriptors.back()->text;
      }
      text += (text.size() > 1 ? ", " : "") + piece;
    }
    text += ")";
    const FormatCompilation program = CompileFormatText(text);
    ASSERT_TRUE(program.ok()) << text << ": " << program.message;
    const detail::Plainness plainness = detail::PlainnessOf(program.program.data());
    ASSERT_EQ(plainness, nearlyPlain ? detail::Plainness::not_plain : detail::Plainness::plain) << text;

    // As many items as descriptors, now and then fewer or one more.
    std::size_t count = descriptors.size();
    if (random() % 8 == 0) count += 1;
    if (count > 0 && random() % 6 == 0) count -= 1 + random() % count;
    std::vector<ItemKind> kinds(count);
    std::vector<std::int32_t> lengths(count, 0);
    std::string record;
    for (std::size_t i = 0; i < count; ++i) {
      const Descriptor* d = i < descriptors.size() ? descriptors[i] : &kDescriptors[0];
      kinds[i] = KindFor(random, d->takes);
      if (kinds[i] == ItemKind::Character) lengths[i] = static_cast<std::int32_t>(random() % 9);
    }
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
      const std::int32_t width = descriptors[i]->width != 0 ? descriptors[i]->width : (i < count ? lengths[i] : 1);
      record += Field(random, descriptors[i]->takes, width);
    }
    // A record cut short, none at all, or more after it.
    if (random() % 6 == 0) record.resize(random() % (record.size() + 1));
    std::string records = record;
    if (random() % 4 == 0) records += (random() % 2 ? "\r\n" : "\n") + Field(random, Takes::Real, 30);
    if (random() % 30 == 0) records.clear();

    Storage walked = Items(kinds, lengths, round);
    InputRecords walkRecords = InputRecords::FromText(records);
    const ReadOutcome walk = ReadFormattedRecords(program.program.data(), walked.items.data(), count, walkRecords);
    if (nearlyPlain) continue;
    ++plainRounds;

    Storage read = Items(kinds, lengths, round);
    InputRecords straightRecords = InputRecords::FromText(records);
    const std::int32_t begun = ReadPlainRecord(program.program.data(), read.items.data(), count, straightRecords);
    if (begun >= 0) {
      ++straight;
      ASSERT_FALSE(literal) << text;
      ASSERT_EQ(walk.number, 0) << text << " over \"" << records << "\"";
      ASSERT_EQ(begun, walk.recordsBegun) << text;
    } else {
      // Declined: the library reads again by the walk over what is stored.
      InputRecords again = InputRecords::FromText(records);
      ReadFormattedRecords(program.program.data(), read.items.data(), count, again);
    }
    ASSERT_EQ(read.bytes, walked.bytes) << text << " over \"" << records << "\", straight " << (begun >= 0);
  }
  // The plain reads of well-formed fields do go straight: a fair share.
  EXPECT_GT(straight, plainRounds / 4);
}

}  // namespace
}  // namespace qmr::test
