#include "record_area/record_area.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "record_area/run_time_error_numbers.h"

namespace qmr {

namespace {

// The lock of the rule in record_area.h, when the area has one.
class AreaGuard {
 public:
  explicit AreaGuard(const RecordLock& lock) : lock_(lock) {
    if (lock_.Present()) lock_.lock();
  }
  ~AreaGuard() {
    if (lock_.Present()) lock_.unlock();
  }
  AreaGuard(const AreaGuard&) = delete;
  AreaGuard& operator=(const AreaGuard&) = delete;

 private:
  const RecordLock& lock_;
};

}  // namespace

IoFailure GeometryForRecordLength(std::int64_t n, RecordGeometry& geometry) {
  // The line limit is n + 1 and must fit in 16 bits; the area of n + 1
  // characters plus the tail room must fit in 32 bits.
  if (n >= std::numeric_limits<std::uint16_t>::max() ||
      n > std::int64_t{std::numeric_limits<std::int32_t>::max()} - 1 - kRecordTailRoom) {
    return {kErrorInsufficientMemory, 0};
  }
  const auto length = static_cast<std::int32_t>(n);
  geometry = RecordGeometry{length, length, length + 1, static_cast<std::uint16_t>(length + 1), true};
  return {};
}

RecordArea::~RecordArea() {
  if (ownsBuffer_) std::free(buffer_);
}

IoFailure RecordArea::Open(std::int32_t capacity, std::span<char> initial) {
  AreaGuard guard(lock_);
  capacity = std::max(capacity, geometry_.recordBufferLength + kRecordTailRoom);
  char* buffer = initial.data();
  const bool owned = initial.size() < static_cast<std::size_t>(capacity);
  if (owned) {
    buffer = static_cast<char*>(std::malloc(static_cast<std::size_t>(capacity)));
    if (buffer == nullptr) {
      return {kErrorInsufficientMemory, 0};
    }
  } else {
    capacity = static_cast<std::int32_t>(
        std::min<std::size_t>(initial.size(), std::numeric_limits<std::int32_t>::max()));
  }
  if (ownsBuffer_) std::free(buffer_);
  buffer_ = buffer;
  ownsBuffer_ = owned;
  capacity_ = capacity;
  recordStart_ = 0;
  blankStart_ = -1;
  position_ = 0;
  furthest_ = 0;
  heldEnds_.clear();
  open_ = true;
  return {};
}

void RecordArea::Close() {
  AreaGuard guard(lock_);
  open_ = false;
}

void RecordArea::Release() {
  AreaGuard guard(lock_);
  open_ = false;
  if (ownsBuffer_) std::free(buffer_);
  buffer_ = nullptr;
  ownsBuffer_ = false;
  capacity_ = 0;
}

void RecordArea::Begin() {
  const std::int32_t room = capacity_ - recordStart_;
  // Where the last record began here, only what it wrote (its terminator
  // included) needs blanking again: a short record, or an empty one, costs
  // no more than its own length.
  // (A record that was never emitted, its statement failed, wrote up to
  // its furthest column.)
  const std::int32_t used =
      recordStart_ == blankStart_ ? std::max(dirtyEnd_, furthest_) : geometry_.recordBufferLength;
  std::memset(buffer_ + recordStart_, ' ',
              static_cast<std::size_t>(std::min(std::min(used, geometry_.recordBufferLength), room)));
  blankStart_ = recordStart_;
  dirtyEnd_ = 0;
  position_ = 0;
  furthest_ = 0;
}

// Grows the buffer by `by` bytes; the new bytes are blank. Under the lock:
// the closing writes held records out of this buffer, which must not happen
// in the middle of moving it.
bool RecordArea::GrowBuffer(std::int64_t by) {
  const std::int64_t capacity = std::int64_t{capacity_} + by;
  if (capacity > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  AreaGuard guard(lock_);
  char* grown;
  if (ownsBuffer_) {
    grown = static_cast<char*>(std::realloc(buffer_, static_cast<std::size_t>(capacity)));
  } else {
    // The caller's initial bytes cannot be resized: the area moves out of them.
    grown = static_cast<char*>(std::malloc(static_cast<std::size_t>(capacity)));
    if (grown != nullptr && capacity_ > 0) std::memcpy(grown, buffer_, static_cast<std::size_t>(capacity_));
  }
  if (grown == nullptr) {
    return false;
  }
  ownsBuffer_ = true;
  std::memset(grown + capacity_, ' ', static_cast<std::size_t>(by));
  buffer_ = grown;
  capacity_ = static_cast<std::int32_t>(capacity);
  return true;
}

IoFailure RecordArea::ReserveMore(std::int32_t characters) {
  if (!WithinOutputLimit(characters)) {
    return {outputLimitError_, 0};
  }
  const std::int64_t end = std::int64_t{recordStart_} + characters + kRecordTailRoom;
  if (end > capacity_ && !GrowBuffer(std::max<std::int64_t>(kRecordGrowthStep, end - capacity_))) {
    return {kErrorInsufficientMemory, 0};
  }
  return {};
}

IoFailure RecordArea::GrowPastLimit(std::int64_t needed) {
  if (geometry_.lengthGiven) {
    return {kErrorRecordOverflow, 0};
  }
  if (!WithinOutputLimit(needed)) {
    return {outputLimitError_, 0};
  }
  if (needed > std::numeric_limits<std::int32_t>::max() - 8) {
    return {kErrorRecordOverflow, 0};
  }
  // Growth in steps keeps a record that grows field by field from being
  // copied at every field; a step never takes the area further past the cap
  // than the record itself must go.
  const std::int64_t shortfall = std::int64_t{needed} - geometry_.recordLimit;
  const std::uint64_t capRoom = outputLeft_ - perRecord_ - static_cast<std::uint64_t>(geometry_.recordLimit);
  const std::int64_t growth = std::min<std::int64_t>(
      std::max<std::int64_t>({shortfall, kRecordGrowthStep, geometry_.recordBufferLength / 8}),
      std::max<std::int64_t>(shortfall, static_cast<std::int64_t>(std::min<std::uint64_t>(
                                            capRoom, std::numeric_limits<std::int32_t>::max()))));
  if (std::int64_t{geometry_.recordBufferLength} + growth > std::numeric_limits<std::int32_t>::max() - 8) {
    return {kErrorInsufficientMemory, 0};
  }
  const std::int64_t end =
      std::int64_t{recordStart_} + geometry_.recordBufferLength + growth + kRecordTailRoom;
  if (end > capacity_ && !GrowBuffer(end - capacity_)) {
    return {kErrorInsufficientMemory, 0};
  }
  std::memset(buffer_ + recordStart_ + geometry_.recordBufferLength, ' ', static_cast<std::size_t>(growth));
  geometry_.recordLimit += static_cast<std::int32_t>(growth);
  geometry_.recordBufferLength += static_cast<std::int32_t>(growth);
  geometry_.recordLength += static_cast<std::int32_t>(growth);
  return {};
}

IoFailure RecordArea::Put(const char* text, std::int32_t count) {
  if (count <= 0) {
    return {};
  }
  return Place(count, [&](char* at) { std::memcpy(at, text, static_cast<std::size_t>(count)); });
}

// Hands the first `size` bytes of the buffer to the sink; nothing is held
// afterwards, whatever the sink made of them.
IoFailure RecordArea::HandOn(RecordSink& sink, std::int32_t size) {
  const IoFailure result = sink.Take(buffer_, static_cast<std::size_t>(size), heldEnds_);
  heldEnds_.clear();
  recordStart_ = 0;
  return result;
}

IoFailure RecordArea::Flush(RecordSink& sink) {
  AreaGuard guard(lock_);
  if (!open_ || recordStart_ == 0) {
    return {};
  }
  return HandOn(sink, recordStart_);
}

IoFailure RecordArea::Emit(RecordSink& sink) {
  AreaGuard guard(lock_);
  if (!open_) {
    return {};
  }
  const RecordEnding ending = sink.Ending();
  const std::int32_t length = furthest_;
  if (!WithinOutputLimit(length)) {
    return {outputLimitError_, 0};
  }
  outputLeft_ -= static_cast<std::uint64_t>(length) + perRecord_;
  const std::int64_t needed = std::int64_t{recordStart_} + length + kRecordTailRoom;
  if (needed > capacity_) {
    if (geometry_.lengthGiven) {
      return {kErrorRecordOverflow, 0};
    }
    const std::int64_t shortfall = needed - capacity_;
    if (!GrowBuffer(std::max<std::int64_t>(kRecordGrowthStep, shortfall)) && !GrowBuffer(shortfall)) {
      return {kErrorRecordOverflow, 0};
    }
  }
  // Two bytes at most: no call of memcpy for them.
  for (std::uint8_t i = 0; i < ending.terminatorLength; ++i) buffer_[recordStart_ + length + i] = ending.terminator[i];
  dirtyEnd_ = std::max(dirtyEnd_, length + ending.terminatorLength);
  const std::int32_t end = recordStart_ + length + ending.terminatorLength;

  IoFailure result;
  bool held = false;
  if (ending.mayHold &&
      std::int64_t{recordStart_} + length + 2 * std::int64_t{geometry_.recordBufferLength} < capacity_) {
    // A record whose end cannot be noted is not held: it goes out at once
    // with those before it.
    try {
      heldEnds_.push_back(end);
      held = true;
    } catch (const std::bad_alloc&) {
    }
  }
  if (held) {
    recordStart_ = end;
  } else {
    result = HandOn(sink, end);
  }
  position_ = 0;
  furthest_ = 0;
  return result;
}

}  // namespace qmr
