// Shared pieces of the file-structure readers and the layout before AC1018:
// a file header with up to six locator records, sections stored contiguously.
#include "io/dwg/dwg_file_structure.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/code_page.h"

namespace kestrand {

namespace {

using file_bytes::le_i32;

// The returned texts are the keys of the locator map, so they must stay equal to the literals that
// the header reader and callers of read_section look up. Numbers above 5 all share the key
// "Unknown".
std::string_view locator_name(std::uint8_t number) {
  switch (number) {
    case 0: return "AcDb:Header";
    case 1: return "AcDb:Classes";
    case 2: return "AcDb:Handles";
    case 3: return "AcDb:ObjFreeSpace";
    case 4: return "AcDb:Template";
    case 5: return "AcDb:AuxHeader";
    default: return "Unknown";
  }
}

}  // namespace

std::string_view version_family_name(DwgVersionFamily family) {
  switch (family) {
    case DwgVersionFamily::AC9: return "AC9";
    case DwgVersionFamily::AC12: return "AC12";
    case DwgVersionFamily::AC15: return "AC15";
    case DwgVersionFamily::AC18: return "AC18";
    case DwgVersionFamily::AC21: return "AC21";
    case DwgVersionFamily::AC24: return "AC24";
  }
  // Reached only when the argument holds a value outside the enumerators.
  return "AC15";
}

std::optional<DwgVersionFamily> version_family_from_name(std::string_view name) {
  // The exact length of six leaves four characters after the prefix, so "AD1015" gives AC15 while
  // "AC10150" gives no family.
  if (name.size() != 6 || !(name.starts_with("AC") || name.starts_with("AD"))) return std::nullopt;
  const std::string_view number = name.substr(2);
  if (number == "1009") return DwgVersionFamily::AC9;
  if (number == "1012" || number == "1014") return DwgVersionFamily::AC12;
  if (number == "1015") return DwgVersionFamily::AC15;
  if (number == "1018") return DwgVersionFamily::AC18;
  if (number == "1021") return DwgVersionFamily::AC21;
  if (number == "1024" || number == "1027" || number == "1032") return DwgVersionFamily::AC24;
  return std::nullopt;
}

std::string code_page_name(std::uint16_t number) {
  // Only 1 to 44 go to the lookup; 0 and 45, for example, both give "ANSI_1252".
  if (number >= 1 && number <= 44) return std::string(code_page_name_from_number(number));
  return "ANSI_1252";
}

CadError size_out_of_range(std::string_view label, std::string_view value, SizeRange range) {
  return CadError::invalid_format(
      fmt::format("{} {} is outside the accepted range {}..={} bytes", label, value, range.min, range.max));
}

CadResult<std::uint64_t> check_size_in_range_i32(std::string_view label, std::int32_t value, SizeRange range) {
  // The sign is tested before the cast, because -1 as an unsigned 64-bit number would be huge and
  // could pass the lower bound.
  if (value >= 0 && static_cast<std::uint64_t>(value) >= range.min && static_cast<std::uint64_t>(value) <= range.max) {
    return static_cast<std::uint64_t>(value);
  }
  return size_out_of_range(label, fmt::format("{}", value), range);
}

SectionBuffer::SectionBuffer(std::uint64_t declared_size, std::uint64_t reserve, std::uint64_t allowance)
    : declared_(declared_size), allowance_(allowance) {
  // The declared size is only a claim of the file, so the first allocation is held to the smaller
  // of it and the reserve; later growth follows the pages that arrive.
  bytes_.reserve(static_cast<std::size_t>(std::min(declared_size, reserve)));
}

void SectionBuffer::grow_to(std::uint64_t size) {
  // Doubling keeps the copies linear; the declared size caps the capacity.
  if (size > bytes_.capacity()) {
    const std::uint64_t doubled = 2 * static_cast<std::uint64_t>(bytes_.capacity());
    // With 600 bytes of capacity, a size of 700 and a declared size of 1000, doubling gives 1200
    // and the cap makes it 1000. Callers never pass a size above the declared one, so the cap
    // cannot fall below what is needed.
    bytes_.reserve(static_cast<std::size_t>(std::min(declared_, std::max(size, doubled))));
  }
  bytes_.resize(static_cast<std::size_t>(size), 0);
}

// Pages may arrive in any order and may overlap. One that ends within the bytes already held
// overwrites them and leaves both counters as they are, even where it replaces fill zeros.
void SectionBuffer::place(std::uint64_t offset, std::span<const std::uint8_t> page) {
  if (offset >= declared_ || page.empty()) return;
  // The early return guarantees that offset is below the declared size, so the subtraction cannot
  // wrap and the end cannot pass that size.
  const std::uint64_t end = offset + std::min<std::uint64_t>(page.size(), declared_ - offset);
  const std::uint64_t old_size = bytes_.size();
  if (end > old_size) {
    const std::uint64_t gap = offset > old_size ? offset - old_size : 0;
    // With 10 bytes held, a 20-byte page at offset 30 has a gap of 20 and adds 20. With 40 bytes
    // held, the same page has no gap and adds only the 10 bytes past the old end.
    const std::uint64_t added = end - std::max(offset, old_size);
    // Zeros are bounded by the data read, not by where a page says it lies.
    // The file's size is allowed on top, so that the pages skipped at the
    // start of a damaged section do not make all the later ones fall out.
    if (zeros_ + gap > data_ + added + allowance_) return;
    grow_to(end);
    zeros_ += gap;
    data_ += added;
  }
  // The count is taken from the capped end, so the part of a page beyond the declared size is
  // dropped.
  std::copy_n(page.begin(), static_cast<std::size_t>(end - offset),
              bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Never shortens: bytes already placed beyond `length` stay. When the fill would break the zero
// bound, the section comes back at its current size. The buffer is moved out, hence the call on an
// rvalue.
std::vector<std::uint8_t> SectionBuffer::finish(std::uint64_t length) && {
  const std::uint64_t target = std::min(length, declared_);
  if (target > bytes_.size() && zeros_ + (target - bytes_.size()) <= data_ + allowance_) {
    bytes_.reserve(static_cast<std::size_t>(target));
    bytes_.resize(static_cast<std::size_t>(target), 0);
  }
  return std::move(bytes_);
}

CadError short_file_error() { return CadError::io("failed to fill whole buffer"); }

void seek_cursor(DwgReadOptions& options, std::uint64_t position) {
  options.cursor = std::min<std::uint64_t>(position, options.input.size());
}

CadResult<std::span<const std::uint8_t>> take_bytes(DwgReadOptions& options, std::uint64_t count) {
  const std::uint64_t size = options.input.size();
  const std::uint64_t at = std::min(options.cursor, size);
  // Comparing the remainder with the count avoids the sum of cursor and count, which could
  // overflow for a huge count.
  if (size - at < count) {
    options.cursor = size;
    return short_file_error();
  }
  options.cursor = at + count;
  // The result is a view into the input, not a copy, so it is valid only as long as the input
  // bytes are.
  return options.input.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(count));
}

bool perf_enabled() { return std::getenv("PERF") != nullptr; }

std::uint64_t monotonic_ns() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

double elapsed_ms(std::uint64_t start_ns) {
  const std::uint64_t now = monotonic_ns();
  // The comparison keeps the unsigned difference from wrapping; 2,500,000 ns gives 2.5.
  return now > start_ns ? static_cast<double>(now - start_ns) / 1e6 : 0.0;
}

void record_section_issue(DwgReadOptions& options, std::string code, std::string_view section,
                          std::optional<std::uint64_t> position, std::string message) {
  ReaderDiagnostic issue = make_diagnostic(std::move(code), 6, std::move(message));
  issue.section = std::string(section);
  issue.offset = position;
  issue.location_kind = "file-byte";
  options.section_issues.push_with_limit_notice(std::move(issue));
}

CadResult<void> read_ac15_file_header(DwgReadOptions& options, DwgFileStructure& structure) {
  seek_cursor(options, 6);
  // Reads file bytes 6 to 0x18 in one piece. The indexes below are file offsets less 6, and the
  // cursor is left at 0x19, where the locator records begin.
  const auto fixed = KESTRAND_TRY(take_bytes(options, 0x19 - 6));
  structure.maintenance_version = fixed[0x0B - 6];
  structure.preview_address = le_i32(fixed, 0x0D - 6);
  structure.code_page = static_cast<std::uint16_t>(fixed[0x13 - 6] | (fixed[0x14 - 6] << 8));
  const std::int32_t declared = le_i32(fixed, 0x15 - 6);
  // A negative count reads no records and a count of 9 reads six.
  const int records = declared <= 0 ? 0 : std::min(declared, 6);
  std::int64_t classes_end = 0;
  std::int64_t handles_start = 0;
  std::int64_t aux_end = 0;
  for (int i = 0; i < records; ++i) {
    const auto record = KESTRAND_TRY(take_bytes(options, 9));
    // Each record is one number byte, then a 32-bit offset and a 32-bit size. Widening to 64 bits
    // keeps their sum from overflowing.
    const std::int64_t offset = le_i32(record, 1);
    const std::int64_t size = le_i32(record, 5);
    // A repeated number replaces the earlier entry, so the last record wins.
    structure.locators[std::string(locator_name(record[0]))] = {offset, size};
    if (record[0] == 1) classes_end = offset + size;
    if (record[0] == 2) handles_start = offset;
    if (record[0] == 5) aux_end = offset + size;
  }
  std::int64_t objects_start = 0;
  // No locator record gives the object section, so its start is inferred, first from the end of
  // the classes. Classes at 0x200 with size 0x100 and handles at 0x5000 give a start of 0x300 and
  // a size of 0x4D00.
  if (classes_end > 0 && classes_end < handles_start) {
    objects_start = classes_end;
  } else if (aux_end != 0) {
    objects_start = aux_end;
  } else {
    objects_start = 0x61;
    // The handles are left out of the sum because their offset serves as the end of the objects.
    // Sizes of 100 and 50 alone give 97 + 150 = 247.
    for (const char* name : {"AcDb:Header", "AcDb:Classes", "AcDb:ObjFreeSpace", "AcDb:Template", "AcDb:AuxHeader"}) {
      const auto it = structure.locators.find(name);
      if (it != structure.locators.end()) objects_start += it->second.second;
    }
  }
  const std::int64_t objects_size = handles_start - objects_start;
  // Without a positive size no entry is added, and a later read of this section fails as not
  // found.
  if (objects_size > 0) {
    structure.locators["AcDb:AcDbObjects"] = {objects_start, objects_size};
    structure.objects_base = objects_start;
  }
  push_notification(options.diagnostics, 2,
                    fmt::format("AC15 file header: {} locator records, objects at offset {}, size {}", declared,
                                objects_start, objects_size));
  return {};
}

CadResult<std::vector<std::uint8_t>> read_ac15_section(DwgReadOptions& options, std::string_view name,
                                                       const DwgFileStructure& structure) {
  const std::uint64_t start = monotonic_ns();
  const bool perf = perf_enabled();
  const auto it = structure.locators.find(std::string(name));
  if (it == structure.locators.end()) {
    return CadError::parse(fmt::format("Section '{}' not found in AC15 locator records", name));
  }
  const auto [offset, size] = it->second;
  // Rejected in failsafe mode too; the casts to unsigned below rely on this check.
  if (size < 1 || offset < 0) {
    return CadError::parse(fmt::format("Section '{}' has invalid locator offset/size ({}, {})", name, offset, size));
  }
  const std::uint64_t length = options.input.size();
  // An offset past the end counts as zero bytes available, which keeps the subtraction from
  // wrapping and the subspan below from being taken out of range.
  const std::uint64_t available = static_cast<std::uint64_t>(offset) < length ? length - offset : 0;
  const auto wanted = static_cast<std::uint64_t>(size);
  if (available < wanted && !options.failsafe) {
    return CadError::parse(fmt::format("Section '{}' size {} runs past the end of the file", name, size));
  }
  // For a 1000-byte file, offset 900 and size 200, failsafe mode returns 100 bytes and reports the
  // truncation at position 1000.
  const std::uint64_t copied = std::min(wanted, available);
  std::vector<std::uint8_t> buffer;
  if (copied > 0) {
    const auto from = options.input.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(copied));
    buffer.assign(from.begin(), from.end());
  }
  seek_cursor(options, static_cast<std::uint64_t>(offset) + copied);
  if (copied < wanted) {
    const std::string cause = fmt::format("unexpected end of file after {} of {} bytes", copied, wanted);
    const std::uint64_t position = static_cast<std::uint64_t>(offset) + copied;
    push_notification(options.diagnostics, 2,
                      fmt::format("Failsafe: truncated AC15 section '{}' at byte {}: {}", name, position, cause));
    record_section_issue(options, "section-read-truncated", name, position,
                         fmt::format("AC15 section read stopped after {} of {} bytes: {}", copied, wanted, cause));
  }
  if (perf) {
    // The name is a string_view without a guaranteed terminator, so its length is passed as the
    // precision.
    std::fprintf(stderr, "[perf] dwg-section name=%.*s format=ac15 time=%.1fms bytes=%zu\n",
                 static_cast<int>(name.size()), name.data(), elapsed_ms(start), buffer.size());
  }
  return buffer;
}

CadResult<std::vector<std::uint8_t>> read_section(DwgReadOptions& options, std::string_view name,
                                                  const DwgFileStructure& structure) {
  // The layout is told from what the header reader filled in, not from the version family: locator
  // entries come first, then the paged flag separates the two page layouts.
  if (!structure.locators.empty()) return read_ac15_section(options, name, structure);
  if (!structure.paged) return read_ac21_section(options, name, structure);
  return read_ac18_section(options, name, structure);
}

}  // namespace kestrand
