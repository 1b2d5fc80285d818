#pragma once
// RecordArea: the record in progress and the finished records held behind
// it, with the operations that write a record and hand it on.
//
// A unit has one (output_unit.h); so does a write into memory, which needs
// no unit. The write statements reach the record only through the methods
// below: they put text, place a field, move the position, grow the area,
// and emit; the area alone touches its buffer.
//
// Positions count characters from the record's start. The position may move
// left of `Length()`, the furthest column written; a later field or text
// overwrites what is there, and columns never written stay blank (the area
// is blank up to its limit when a record begins, and blank where it grows).
// A record is emitted through `Length()`: a move alone past it writes
// nothing.
//
// Who may touch what, and when (the lock rule). An area built with a lock
// (every unit's: the unit lock) is written by the thread that runs the
// statements and, when a run ends abnormally, emptied and closed by the
// thread that ends it (the console-control thread, or a signal handler),
// which then keeps the lock until the process is gone. Everything the
// closing reads changes only under the lock: the buffer's address and
// capacity, the held records and where each ends, the record start and
// whether the area is open. The record in progress, behind the held
// records, is filled without the lock: the closing never writes it, frees
// no buffer, and moves the record start back only after the held records
// went out, so a statement that went on filling its record could not spoil
// a byte of them, and its next emission waits on the lock for good. The
// abnormal end parks the statements' thread all the same (run_end.h), not
// for the records but for what that thread does outside them: the message
// of an error that does not end the run is written without claiming the
// end, and must not follow the ending's own.
//
// An area built without a lock belongs to one thread at a time: a write
// into memory builds its own and shares nothing.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "record_area/io_failure.h"

namespace qmr {

// Bytes the buffer keeps free after the record in progress: the terminator
// (two bytes at most) is appended in place, with margin to spare.
inline constexpr std::int32_t kRecordTailRoom = 4;

// The record limits. A record may reach `recordLimit` characters before a
// formatted statement must grow the area; `recordBufferLength` characters
// are blank at each record's start; list-directed records are ended at
// `lineLimit`. With `lengthGiven` (TROV_FMT_RECL) the area never grows: a
// formatted record past the limit is error 66.
struct RecordGeometry {
  std::int32_t recordLength;
  std::int32_t recordLimit;
  std::int32_t recordBufferLength;
  std::uint16_t lineLimit;
  bool lengthGiven = false;
};
// The geometry without a record length given: the nominal record is a line
// printer's 132 columns, a formatted record may hold one character more
// before it grows, and the blank area is one more again (as with a given
// length, where the area is the limit plus one); list-directed records are
// ended at a screen line's 80 columns.
inline constexpr std::int32_t kDefaultRecordLength = 132;
inline constexpr std::int32_t kDefaultRecordLimit = kDefaultRecordLength + 1;
inline constexpr std::uint16_t kDefaultLineLimit = 80;
inline constexpr RecordGeometry kDefaultGeometry{kDefaultRecordLength, kDefaultRecordLimit,
                                                 kDefaultRecordLimit + 1, kDefaultLineLimit};

// The smallest step a buffer grows by. A record that grows a few characters
// at a time (field by field, or by a held record's terminator) then moves
// in memory once every few hundred characters rather than at every field;
// a step this size is still nothing beside the blocks a unit writes.
inline constexpr std::int32_t kRecordGrowthStep = 512;

// The geometry a record length n > 0 gives: limit n, a blank area of n + 1,
// line limit n + 1. Error 41 when the line limit does not fit in 16 bits or
// the area in 32.
IoFailure GeometryForRecordLength(std::int64_t n, RecordGeometry& geometry);

// How finished records end and whether they may wait in the area to be
// handed on several at a time.
struct RecordEnding {
  char terminator[2] = {};
  std::uint8_t terminatorLength = 0;  // 0 to 2
  bool mayHold = false;
};

// Where finished records go: a class derived from RecordSink, with
//   RecordEnding Ending() const;  how each record ends, asked at each emission
//   IoFailure Take(const char* data, std::size_t size,
//                 std::span<const std::int32_t> heldEnds);
// Take receives [data, data + size): whole records, each with its
// terminator, ending at the offsets of `heldEnds` (ascending) and the last at
// `size`. Example: `class FileSink : public RecordSink { FileSink() :
// RecordSink(*this) {} ... };`.
//
// The two are reached through plain function pointers, not virtual calls:
// the sanitizer build checks every virtual call's object by reading its
// table through a pipe, which a process left without a free descriptor
// cannot open (a unit's emission must work under `ulimit -n` at its floor).
class RecordSink {
 public:
  RecordEnding Ending() const { return ending_(target_); }
  IoFailure Take(const char* data, std::size_t size, std::span<const std::int32_t> heldEnds) {
    return take_(target_, data, size, heldEnds);
  }

 protected:
  template <class Target>
  explicit RecordSink(Target& target)
      : target_(&target),
        ending_([](const void* t) { return static_cast<const Target*>(t)->Ending(); }),
        take_([](void* t, const char* data, std::size_t size, std::span<const std::int32_t> heldEnds) {
          return static_cast<Target*>(t)->Take(data, size, heldEnds);
        }) {}
  ~RecordSink() = default;
  RecordSink(const RecordSink&) = delete;
  RecordSink& operator=(const RecordSink&) = delete;

 private:
  void* target_;
  RecordEnding (*ending_)(const void*);
  IoFailure (*take_)(void*, const char*, std::size_t, std::span<const std::int32_t>);
};

// The lock of the rule above, or none. Reached through plain function
// pointers, as the sink is, so that the area's code does not name the unit
// lock: a program that only writes into memory then links neither the unit
// lock nor the signal handling the unit lock holds off while it is held.
class RecordLock {
 public:
  static RecordLock None() { return RecordLock(); }
  template <class Mutex>
  static RecordLock For(Mutex& mutex) {
    RecordLock lock;
    lock.target_ = &mutex;
    lock.lock_ = [](void* m) { static_cast<Mutex*>(m)->lock(); };
    lock.unlock_ = [](void* m) { static_cast<Mutex*>(m)->unlock(); };
    return lock;
  }
  bool Present() const { return target_ != nullptr; }
  void lock() const { lock_(target_); }
  void unlock() const { unlock_(target_); }

 private:
  RecordLock() = default;
  void* target_ = nullptr;
  void (*lock_)(void*) = nullptr;
  void (*unlock_)(void*) = nullptr;
};

class RecordArea {
 public:
  // `lock`: the unit's lock, or RecordLock::None() for an area of one thread.
  explicit RecordArea(RecordLock lock) : lock_(lock) {}
  ~RecordArea();
  RecordArea(const RecordArea&) = delete;
  RecordArea& operator=(const RecordArea&) = delete;

  const RecordGeometry& Geometry() const { return geometry_; }
  void SetGeometry(const RecordGeometry& geometry) { geometry_ = geometry; }

  // Obtains a buffer of `capacity` bytes (at least the record area and its
  // tail room) and opens the area; error 41 when memory runs out. The
  // caller's `initial` bytes serve as that buffer when they are enough (a
  // write into memory passes a few hundred bytes of its stack, so that a
  // short record takes no allocation); they must outlive the area's use of
  // them, which ends when the area grows out of them, is opened again, is
  // released or is destroyed.
  IoFailure Open(std::int32_t capacity, std::span<char> initial = {});
  std::int32_t Capacity() const { return capacity_; }
  // Takes no more records; the buffer stays where it is. The abort path's
  // close: it allocates and frees nothing. The caller holds the lock.
  void Close();
  // Closes the area and frees its buffer.
  void Release();

  // Starts a new record: blank up to the area's length, position 0.
  void Begin();
  std::int32_t Position() const { return position_; }
  // The furthest column written in the record: its length when emitted.
  std::int32_t Length() const { return furthest_; }

  // Moves the position to `position` (0 or more), left or right; the
  // record's length does not change. A formatted statement grows the area
  // first (Grow) when the move passes the limit.
  void MoveTo(std::int32_t position) { position_ = position; }

  // Makes room in the buffer for `characters` characters of the record in
  // progress (and its terminator), blank where it grows; error 41 when
  // memory runs out. The record limits do not change.
  IoFailure Reserve(std::int32_t characters) {
    // Inline for the common case, room already there: a statement reserves
    // at every field.
    if (WithinOutputLimit(characters) &&
        std::int64_t{recordStart_} + characters + kRecordTailRoom <= capacity_) {
      return {};
    }
    return ReserveMore(characters);
  }

  // Grows the area of a formatted record so that `needed` characters fit
  // (by the largest of the shortfall, kRecordGrowthStep and an eighth of the
  // area); error
  // 66 when the record length was given, the cap's error when the record
  // would pass it (LimitOutput), 66 when it would pass 2^31 characters, 41
  // when memory runs out.
  IoFailure Grow(std::int64_t needed) {
    if (needed <= geometry_.recordLimit) {
      return {};
    }
    return GrowPastLimit(needed);
  }

  // Copies `count` characters (none when `count` is 0 or less) to the
  // position, with room made as Reserve does, and moves past them.
  IoFailure Put(const char* text, std::int32_t count);

  // Makes room for `width` characters at the position as Reserve does, lets
  // `fill` write exactly those characters at the pointer it is given, and
  // moves the position past them.
  template <class Fill>
  IoFailure Place(std::int32_t width, Fill fill) {
    if (IoFailure failure = Reserve(position_ + width)) {
      return failure;
    }
    fill(buffer_ + recordStart_ + position_);
    Advance(width);
    return {};
  }

  // Ends the record: appends the sink's terminator and holds the record or
  // hands it, with those held before it, to the sink. A record past a given
  // record length that the buffer cannot take is error 66. Nothing happens
  // once the area is closed.
  IoFailure Emit(RecordSink& sink);

  // Hands the held records to the sink (nothing when none is held).
  IoFailure Flush(RecordSink& sink);

  // Caps what the area may still emit: the records, each counted with
  // `perRecord` bytes more (its terminator, say), may take `bytes` in all.
  // Making room for a character past what is left, or emitting a record that
  // does not fit it, fails with `error` instead, so the buffer never grows
  // much past the cap. A unit's area has no cap.
  void LimitOutput(std::uint64_t bytes, std::uint32_t perRecord, int error) {
    outputLeft_ = bytes;
    perRecord_ = perRecord;
    outputLimitError_ = error;
  }
  // What the cap still allows (the largest uint64 without a cap), and the
  // error that passing it is.
  std::uint64_t OutputLeft() const { return outputLeft_; }
  int OutputLimitError() const { return outputLimitError_; }

 private:
  void Advance(std::int32_t width) {
    position_ += width;
    furthest_ = furthest_ > position_ ? furthest_ : position_;
  }
  IoFailure ReserveMore(std::int32_t characters);
  IoFailure GrowPastLimit(std::int64_t needed);
  // Whether a record of `characters` characters fits what the cap leaves.
  bool WithinOutputLimit(std::int64_t characters) const {
    return static_cast<std::uint64_t>(characters) + perRecord_ <= outputLeft_;
  }
  bool GrowBuffer(std::int64_t by);
  IoFailure HandOn(RecordSink& sink, std::int32_t size);

  RecordLock lock_;
  RecordGeometry geometry_ = kDefaultGeometry;
  bool open_ = false;
  // The buffer (owned) holds the held records, then the record in progress
  // at `recordStart_`.
  char* buffer_ = nullptr;
  bool ownsBuffer_ = false;  // false: the caller's initial bytes, or none
  std::int32_t capacity_ = 0;
  std::int32_t recordStart_ = 0;
  std::int32_t position_ = 0;
  std::int32_t furthest_ = 0;
  // The record start at which the last record was begun, and how far into
  // its area that record (or its terminator) wrote: beyond that the area is
  // still blank. -1 when nothing is known.
  std::int32_t blankStart_ = -1;
  std::int32_t dirtyEnd_ = 0;
  // Where each record held before `recordStart_` ends in the buffer, in
  // order: a sink whose write fails part-way keeps the records before the
  // last of them that went out whole.
  std::vector<std::int32_t> heldEnds_;
  // The cap of LimitOutput: none unless set.
  std::uint64_t outputLeft_ = std::numeric_limits<std::uint64_t>::max();
  std::uint32_t perRecord_ = 0;
  int outputLimitError_ = 0;
};

}  // namespace qmr
