/*
 * Reads list-directed values from InputRecords into items. ListReader walks the records with a
 * cursor and finds each value or null value, with its repeat count, through NextValue. Assign then
 * converts and stores that value by item kind using the read_fields helpers. A failure fills the
 * shared ReadOutcome with the item index, record, column and text, and Run returns it. On success
 * the outcome reports how many records were begun.
 */
#include "records/list_reading.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "records/read_fields.h"

namespace qmr {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '/'; }

// Storage size of the integer kinds; any other kind reaching here, Int8 among them, is taken as 8
// bytes.
std::int32_t IntegerBytes(ItemKind kind) {
  switch (kind) {
    case ItemKind::Int1: return 1;
    case ItemKind::Int2: return 2;
    case ItemKind::Int4: return 4;
    default: break;
  }
  return 8;
}

// Kinds other than Real4 and Real8 map to Binary128; Assign calls this only for the real kinds.
RealKind RealKindOf(ItemKind kind) {
  if (kind == ItemKind::Real4) return RealKind::Binary32;
  if (kind == ItemKind::Real8) return RealKind::Binary64;
  return RealKind::Binary128;
}

class ListReader {
 public:
  explicit ListReader(InputRecords& records) : records_(records) {}

  // With no record at all the read fails at once: with items the error names item 0, with none
  // item -1.
  ReadOutcome Run(const InputItem* items, std::size_t count) {
    if (!Begin()) return EndOfRecords(count > 0 ? 0 : -1);
    for (std::size_t i = 0; i < count; ++i) {
      const auto index = static_cast<std::int32_t>(i);
      // A new value is parsed only once the last repeat count is used up, so "3*7" feeds three
      // items from one parse.
      if (repeatLeft_ == 0) {
        if (!NextValue(index)) return std::move(outcome_);
        if (ended_) break;
        // A repeat count larger than the items left is a field error reported at the value's
        // position.
        if (repeatLeft_ > count - i) {
          Failure(kErrorBadField, index);
          outcome_.value = ValueProblem::RepeatPastItems;
          outcome_.column = valueColumn_;
          outcome_.record = valueRecord_;
          return std::move(outcome_);
        }
      }
      --repeatLeft_;
      // A null value leaves its item unchanged but still uses up one repeat.
      if (!null_ && !Assign(items[i], index)) return std::move(outcome_);
    }
    outcome_.recordsBegun = begun_;
    return std::move(outcome_);
  }

 private:
  bool Begin() {
    if (!records_.Next(&record_)) return false;
    ++begun_;
    at_ = 0;
    return true;
  }

  // Record numbers in the outcome count from 0, so begun_ - 1 is the record in hand.
  ReadOutcome Failure(int number, std::int32_t item) {
    outcome_.number = number;
    outcome_.item = item;
    outcome_.record = begun_ - 1;
    outcome_.recordsBegun = begun_;
    return std::move(outcome_);
  }

  // Running out of records names the record after the last one begun.
  ReadOutcome EndOfRecords(std::int32_t item) {
    Failure(kErrorEndOfRecords, item);
    outcome_.record = begun_;
    return std::move(outcome_);
  }

  // Skips blanks, the ends of records among them; false when the records
  // run out first.
  bool SkipBlanks() {
    for (;;) {
      while (at_ < record_.size() && record_[at_] == ' ') ++at_;
      if (at_ < record_.size()) return true;
      // A record's end counts as a blank, so the search moves on into the next record.
      if (!Begin()) return false;
    }
  }

  // The next value or null value, with its repeat count, for item `index`.
  bool NextValue(std::int32_t index) {
    if (!SkipBlanks()) {
      EndOfRecords(index);
      return false;
    }
    // Takes at most one comma after the previous value, so in "1,,2" the second comma is left to
    // mark a null value.
    if (afterValue_) {
      // The separator after the last value: blanks, or blanks around one comma.
      afterValue_ = false;
      if (record_[at_] == ',') {
        ++at_;
        if (!SkipBlanks()) {
          EndOfRecords(index);
          return false;
        }
      }
    }
    valueRecord_ = begun_ - 1;
    // The column counts from 1 and is capped so a very long record cannot overflow int32.
    valueColumn_ = static_cast<std::int32_t>(std::min<std::size_t>(at_ + 1, std::numeric_limits<std::int32_t>::max()));
    const char first = record_[at_];
    // A slash ends the read: Run stops and leaves the remaining items unchanged.
    if (first == '/') {
      ended_ = true;
      return true;
    }
    repeatLeft_ = 1;
    null_ = false;
    if (first == ',') {
      // An empty place: a null value, this comma its separator.
      ++at_;
      null_ = true;
      return true;
    }
    // r*: digits and a star.
    std::size_t digitsEnd = at_;
    while (digitsEnd < record_.size() && record_[digitsEnd] >= '0' && record_[digitsEnd] <= '9') ++digitsEnd;
    // Only digits directly followed by a star form a repeat count; "12" alone is an ordinary
    // value.
    if (digitsEnd > at_ && digitsEnd < record_.size() && record_[digitsEnd] == '*') {
      std::size_t repeat = 0;
      for (std::size_t i = at_; i < digitsEnd; ++i) {
        // Capping at 2^40 keeps the accumulation from overflowing however many digits there are.
        repeat = std::min<std::size_t>(repeat * 10 + static_cast<std::size_t>(record_[i] - '0'),
                                       std::size_t{1} << 40);
      }
      // A zero count such as "0*" is an error, and its digits and star are reported as the text.
      if (repeat == 0) {
        Failure(kErrorBadField, index);
        outcome_.value = ValueProblem::ZeroRepeat;
        outcome_.column = valueColumn_;
        outcome_.text.assign(record_.substr(at_, digitsEnd + 1 - at_));
        return false;
      }
      repeatLeft_ = repeat;
      at_ = digitsEnd + 1;
      // A count followed by a separator or the record's end, as in "2* ", stands for that many
      // null values.
      if (at_ == record_.size() || IsSeparator(record_[at_])) {
        null_ = true;
        afterValue_ = true;
        return true;
      }
    }
    afterValue_ = true;
    // A quote opens a character value; the flag later makes a quoted value for a numeric item an
    // error.
    quoted_ = record_[at_] == '\'' || record_[at_] == '"';
    if (quoted_) return ReadQuoted(index);
    const std::size_t start = at_;
    while (at_ < record_.size() && !IsSeparator(record_[at_])) ++at_;
    value_ = record_.substr(start, at_ - start);
    return true;
  }

  // A quoted value, which may go on into the next records.
  bool ReadQuoted(std::int32_t index) {
    const char quote = record_[at_++];
    text_.clear();
    for (;;) {
      // The record's end does not close a quoted value: reading goes on in the next record, and
      // nothing is added for the line break.
      if (at_ == record_.size()) {
        if (!Begin()) {
          EndOfRecords(index);
          return false;
        }
        continue;
      }
      const char c = record_[at_++];
      if (c == quote) {
        // A doubled quote adds one quote character, and a single one closes the value, so 'it''s'
        // gives it's.
        if (at_ < record_.size() && record_[at_] == quote) {
          ++at_;
        } else {
          break;
        }
      }
      text_.push_back(c);
    }
    // value_ views text_, so it stays valid after record_ moves on to later records.
    value_ = text_;
    return true;
  }

  // Reports at the value's own record and column, which can precede the item's record when the
  // value spans records.
  bool Bad(std::int32_t index, FieldProblem field, ValueProblem value) {
    Failure(kErrorBadField, index);
    outcome_.record = valueRecord_;
    outcome_.column = valueColumn_;
    outcome_.field = field;
    outcome_.value = value;
    outcome_.text.assign(value_);
    return false;
  }

  bool Assign(const InputItem& item, std::int32_t index) {
    // A character item takes the value cut to its length or padded with blanks, so "abc" into
    // length 5 gives "abc  ".
    if (item.kind == ItemKind::Character) {
      const std::size_t length = static_cast<std::size_t>(item.length);
      const std::size_t taken = std::min(length, value_.size());
      auto* out = static_cast<char*>(item.address);
      std::memcpy(out, value_.data(), taken);
      std::memset(out + taken, ' ', length - taken);
      return true;
    }
    if (quoted_) return Bad(index, FieldProblem::None, ValueProblem::QuotedNumber);
    FieldProblem problem = FieldProblem::None;
    switch (item.kind) {
      case ItemKind::Logical1: {
        bool value = false;
        problem = ReadLogicalField(value_, &value);
        if (problem == FieldProblem::None) std::memcpy(item.address, &value, 1);
        break;
      }
      case ItemKind::Real4:
      case ItemKind::Real8:
      case ItemKind::Real16: {
        RealValue value;
        problem = ReadRealField(value_, 0, NumericInputModes{}, RealKindOf(item.kind), &value);
        if (problem == FieldProblem::None) StoreReal(item.address, value);
        break;
      }
      default: {
        const std::int32_t bytes = IntegerBytes(item.kind);
        std::int64_t value = 0;
        problem = ReadIntegerField(value_, BlankMode::Null, bytes, &value);
        if (problem == FieldProblem::None) StoreInteger(item.address, bytes, value);
        break;
      }
    }
    // The store happens only on success, so a failed conversion leaves the item as it was and
    // stops the read.
    if (problem != FieldProblem::None) return Bad(index, problem, ValueProblem::None);
    return true;
  }

  InputRecords& records_;
  std::string_view record_;
  std::size_t at_ = 0;
  std::int32_t begun_ = 0;
  // The value in hand and how many more items take it.
  std::size_t repeatLeft_ = 0;
  // Whether the value in hand is a null value.
  bool null_ = false;
  bool quoted_ = false;
  std::string_view value_;
  std::string text_;  // a quoted value's characters
  std::int32_t valueRecord_ = 0;
  std::int32_t valueColumn_ = 0;
  // Set after a value so the next NextValue first takes the separator that follows it.
  bool afterValue_ = false;
  // Set by a slash; Run then stops assigning.
  bool ended_ = false;
  ReadOutcome outcome_;
};

}  // namespace

ReadOutcome ReadListRecords(const InputItem* items, std::size_t count, InputRecords& records) {
  ListReader reader(records);
  return reader.Run(items, count);
}

}  // namespace qmr
