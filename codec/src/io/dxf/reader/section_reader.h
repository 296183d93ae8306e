// The state the DXF section loops share while one document is read, the
// recovery that moves past a record whose reading failed, and small readers
// and list helpers that several record readers use.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/cad_error.h"
#include "io/dxf/pair_stream.h"
#include "entities/extended_data.h"

namespace kestrand {

// One error a section loop got past: where the stream stood and the error's
// display text.
struct ReadErrorRecord {
  ReaderPosition position;
  std::string message;
};
using RecoveredReadError = ReadErrorRecord;

// A fresh one is made for every section. `recover` is the caller's recovery
// mode for TABLES, BLOCKS, ENTITIES and OBJECTS and always off for HEADER and
// CLASSES. The counters saturate.
struct DxfSectionReader {
  std::vector<ReadErrorRecord> recovered_errors;
  DxfPairStream& stream;
  std::uint64_t record_count = 0;
  std::uint64_t error_count = 0;
  bool recover = false;

  explicit DxfSectionReader(DxfPairStream& source, bool recovery = false) : stream(source), recover(recovery) {}

  void count_record() { add_records(1); }
  void add_records(std::uint64_t count);
};

// Counts and records the error at the stream's position, then reads forward
// to the next 0 pair (pushed back for the loop), giving up after 4096 reads or
// when the stream stops advancing. Never fails.
CadResult<void> recover_read_error(DxfSectionReader& reader, CadError error);

// The 5 handle and 330 owner of a record (hexadecimal texts as read, without
// trimming; invalid texts are passed over), up to the next 0 pair.
CadResult<std::pair<std::uint64_t, std::uint64_t>> read_handle_and_owner(DxfPairStream& stream);

// The handles of a run made only of handle items; none at the first item of
// another kind.
std::optional<std::vector<std::uint64_t>> xdata_handles(std::span<const ExtendedDataItem> items);

// The segments of `text` between separators, trimmed, empty ones dropped, ASCII
// letters upper-cased.
std::vector<std::string> split_upper_names(std::string_view text, char separator);

// For each index in [first, end): the text at that index (empty past the end
// of `texts`) with the number at that index read as a signed 32-bit decimal
// without trimming (0 past the end of `numbers` or when it is no number).
std::vector<std::pair<std::string, std::int32_t>> texts_with_numbers(const std::vector<std::string>& numbers,
                                                                     const std::vector<std::string>& texts,
                                                                     std::size_t first, std::size_t end);

// The first `n` entries (at most the array size), the rest empty with 0.
template <std::size_t N>
std::array<std::pair<std::string, std::int32_t>, N> entries_into_array(
    const std::vector<std::pair<std::string, std::int32_t>>& entries, std::size_t n) {
  std::array<std::pair<std::string, std::int32_t>, N> out{};
  const std::size_t count = std::min({n, N, entries.size()});
  for (std::size_t i = 0; i < count; ++i) out[i] = entries[i];
  return out;
}

// The queue's texts as a list in the same order; the queue is left empty.
std::vector<std::string> take_all_as_list(std::deque<std::string>& queue);

}  // namespace kestrand
