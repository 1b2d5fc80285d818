// The open of a named unit: status word, name clean-up, device names, the
// absolute path, the connection with its read-only fall-back, and the steps
// shared with the console.
#include "units/open_unit.h"

#include <array>
#include <cctype>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "record_area/run_time_error_numbers.h"
#include "units/output_unit.h"
#include "units/unit_open_steps.h"
#include "units/unit_table.h"

namespace qmr {

namespace {

enum class OpenStatus { Old = 1, New = 2, Scratch = 3, Unknown = 4, Replace = 5 };

bool ParseStatus(const char* text, std::size_t length, OpenStatus* status) {
  std::string word(text, length);
  for (char& c : word) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  while (word.size() > 1 && word.back() == ' ') {
    word.pop_back();
  }
  static constexpr std::array<std::pair<std::string_view, OpenStatus>, 5> kWords{{
      {"OLD", OpenStatus::Old},
      {"NEW", OpenStatus::New},
      {"SCRATCH", OpenStatus::Scratch},
      {"UNKNOWN", OpenStatus::Unknown},
      {"REPLACE", OpenStatus::Replace},
  }};
  for (const auto& [candidate, value] : kWords) {
    if (word == candidate) {
      *status = value;
      return true;
    }
  }
  return false;
}

std::string CleanName(const char* text, std::size_t length) {
  std::string_view name(text, std::min(length, kMaxFileNameLength));
  while (!name.empty() && name.front() == ' ') {
    name.remove_prefix(1);
  }
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) {
    name.remove_suffix(1);
  }
  return std::string(name);
}

// The part of the name before its last "." names a device when it is one of
// the console's and printer's device words. Such a name never reaches the
// file system.
std::string DeviceBase(std::string_view name) {
  std::string base(name.substr(0, name.rfind('.')));
  for (char& c : base) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return base;
}

bool IsDeviceName(std::string_view name) {
  const std::string base = DeviceBase(name);
  static constexpr std::array<std::string_view, 17> kDevices{
      "CON",  "USER", "PRN", "COM1", "COM2", "COM3", "COM4",    "LPT1",  "LPT2",
      "LPT3", "LPT4", "NUL", "AUX",  "ERR",  "LINE", "CONOUT$", "CONIN$"};
  for (std::string_view device : kDevices) {
    if (base == device) {
      return true;
    }
  }
  return false;
}

int MapOpenError(int code) {
  switch (platform::ClassifyOsError(code)) {
    case platform::OsErrorClass::FileNotFound: return kErrorFileNotFound;
    case platform::OsErrorClass::AccessDenied: return kErrorAccessDenied;
    case platform::OsErrorClass::FileExists: return kErrorFileExists;
    case platform::OsErrorClass::NameError: return kErrorFileName;
    case platform::OsErrorClass::TooManyOpenFiles: return kErrorOpenFailure;
    case platform::OsErrorClass::SharingViolation:
    case platform::OsErrorClass::Other: break;
  }
  return kErrorOpenFailure;
}

// Only "open failure" of an unclassified error carries the system's text.
IoFailure OpenError(int code) {
  const int number = MapOpenError(code);
  const platform::OsErrorClass cls = platform::ClassifyOsError(code);
  const bool carriesText =
      cls == platform::OsErrorClass::Other || cls == platform::OsErrorClass::SharingViolation;
  return {number, carriesText ? code : 0};
}

platform::Disposition DispositionOf(OpenStatus status) {
  switch (status) {
    case OpenStatus::Old: return platform::Disposition::OpenExisting;
    case OpenStatus::New: return platform::Disposition::CreateNew;
    case OpenStatus::Scratch: return platform::Disposition::CreateAlways;
    case OpenStatus::Unknown:
    case OpenStatus::Replace: break;
  }
  return platform::Disposition::OpenAlways;
}

// Connects a device name. The console's names write to the standard output
// like the console unit, ERR to the standard error, and NUL to the null
// device, which discards what it is given as a user of that name expects.
// The printer and serial names have nothing to lead to on this system.
IoFailure ConnectDevice(OutputUnit& unit, std::string_view name) {
  const std::string base = DeviceBase(name);
  if (base == "NUL") {
    const platform::OpenOutcome opened =
        platform::OpenFile("/dev/null", platform::Access::ReadWrite, platform::Disposition::OpenExisting);
    if (opened.fd < 0) {
      return OpenError(opened.error);
    }
    unit.handle = opened.fd;
    return {};
  }
  if (base == "CON" || base == "CONOUT$" || base == "USER" || base == "LINE") {
    unit.handle = 1;
  } else if (base == "ERR") {
    unit.handle = 2;
  } else {
    return {kErrorNoSuchDevice, 0};
  }
  unit.isStandardHandle = true;
  return {};
}

}  // namespace

IoFailure OpenUnit(std::int32_t unitNumber, const char* name, std::size_t nameLength, const char* status,
                   std::size_t statusLength, std::string* failedFileName) {
  auto unit = std::make_unique<OutputUnit>();
  unit->unitNumber = unitNumber;
  std::string cleanName = CleanName(name, nameLength);
  auto fail = [&](IoFailure result) {
    if (failedFileName != nullptr) {
      *failedFileName = unit->fileName.empty() ? cleanName : unit->fileName;
    }
    ReleaseUnit(*unit);
    return result;
  };

  OpenStatus openStatus{};
  if (!ParseStatus(status, statusLength, &openStatus)) {
    return fail({kErrorOpenKeyword, 0});
  }

  const bool device = IsDeviceName(cleanName);
  if (!device) {
    if (cleanName.empty()) {
      return fail({kErrorFileName, 0});
    }
    const std::optional<std::string> full = platform::FullPathName(cleanName);
    if (full && full->size() <= kMaxFileNameLength) {
      cleanName = *full;
    }
    if (cleanName.size() > kMaxFileNameLength) {
      return fail({kErrorFileName, 0});
    }
  }
  unit->fileName = cleanName;

  if (IoFailure geometry = ApplyRecordGeometry(*unit)) {
    return fail(geometry);
  }

  if (device) {
    if (IoFailure connected = ConnectDevice(*unit, cleanName)) {
      return fail(connected);
    }
  } else {
    const platform::Disposition disposition = DispositionOf(openStatus);
    platform::OpenOutcome opened =
        platform::OpenFile(unit->fileName, platform::Access::ReadWrite, disposition);
    if (opened.fd < 0) {
      const platform::OsErrorClass cls = platform::ClassifyOsError(opened.error);
      if (cls == platform::OsErrorClass::SharingViolation || cls == platform::OsErrorClass::AccessDenied) {
        const platform::OpenOutcome retry =
            platform::OpenFile(unit->fileName, platform::Access::ReadOnly, disposition);
        if (retry.fd >= 0) {
          unit->readOnly = true;
        }
        opened = retry;
      }
    }
    if (opened.fd < 0) {
      return fail(OpenError(opened.error));
    }
    unit->handle = opened.fd;
    // `qmr > file` or `2> file` on the file the run writes itself: the
    // console lines or the messages would go over the report's head through
    // the other descriptor. Refused before anything is cut or written.
    if (unitNumber != kConsoleUnit) {
      if (const int conflict = platform::StandardStreamConflict(unit->handle)) {
        return fail({kErrorOpenFailure, conflict});
      }
    }
    unit->deleteOnClose = openStatus == OpenStatus::Scratch;
    if (openStatus == OpenStatus::Replace && !unit->readOnly) {
      if (const int error = platform::SetEndOfFile(unit->handle)) {
        return fail({kErrorWrite, error});
      }
    }
  }

  if (IoFailure finished = FinishConnection(*unit, !device)) {
    return fail(finished);
  }
  AddUnit(std::move(unit));
  return {};
}

}  // namespace qmr
