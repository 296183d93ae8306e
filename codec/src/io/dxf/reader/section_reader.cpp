// Section-loop state, read-error recovery and small shared reader helpers.
#include "io/dxf/reader/section_reader.h"

#include <algorithm>

#include "vorn/base/numbers.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {

// Upper bound on the reads spent looking for the next record after one error, so recovery from a
// single error ends even in a long run of bad data.
constexpr std::size_t kRecoveryReadLimit = 4096;

bool same_stream_place(const ReaderPosition& a, const ReaderPosition& b) {
  return a.byte_offset == b.byte_offset && a.line == b.line;
}

}  // namespace

void DxfSectionReader::add_records(std::uint64_t count) { record_count = vorn::saturating_add(record_count, count); }

// Records the error, then drops pairs until the next one with code 0, the end of the stream or the
// read limit. It returns success in each of these cases, so the caller can go on.
CadResult<void> recover_read_error(DxfSectionReader& reader, CadError error) {
  reader.error_count = vorn::saturating_add(reader.error_count, std::uint64_t{1});
  // The position is taken before the skipping starts, so it shows where the record failed.
  reader.recovered_errors.push_back(ReadErrorRecord{reader.stream.position(), error.message()});
  ReaderPosition last = reader.stream.position();
  for (std::size_t reads = 0; reads < kRecoveryReadLimit; ++reads) {
    PairResult result = reader.stream.next_group_pair();
    if (!result.ok()) {
      const ReaderPosition now = reader.stream.position();
      // A failed read that did not move the stream would fail the same way again; one that did
      // move it is worth another try.
      if (same_stream_place(now, last)) break;  // the stream does not advance
      last = now;
      continue;
    }
    if (!result.value()) break;
    if (result.value()->code == 0) {
      // Code 0 opens the next record, so it goes back for the caller to read.
      reader.stream.push_back(std::move(*result.value()));
      break;
    }
    last = reader.stream.position();
  }
  return {};
}

CadResult<std::pair<std::uint64_t, std::uint64_t>> read_handle_and_owner(DxfPairStream& stream) {
  std::uint64_t handle = 0;
  std::uint64_t owner = 0;
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(stream.next_group_pair());
    if (!pair) break;
    if (pair->code == 0) {
      stream.push_back(std::move(*pair));
      break;
    }
    // If the code occurs twice, the last text that parses wins; a text that does not parse leaves
    // the earlier value. "1F" gives 31.
    if (pair->code == 5) {
      if (const auto value = vorn::parse_hex_uint64(pair->text)) handle = *value;
    } else if (pair->code == 330) {
      if (const auto value = vorn::parse_hex_uint64(pair->text)) owner = *value;
    }
  }
  return std::pair<std::uint64_t, std::uint64_t>(handle, owner);
}

std::optional<std::vector<std::uint64_t>> xdata_handles(std::span<const ExtendedDataItem> items) {
  std::vector<std::uint64_t> handles;
  handles.reserve(items.size());
  for (const ExtendedDataItem& item : items) {
    // One item of another kind rejects the whole list, while an empty list gives an empty result
    // and not nullopt.
    if (item.kind != ExtendedDataItem::Kind::Handle) return std::nullopt;
    handles.push_back(item.handle);
  }
  return handles;
}

std::vector<std::string> split_upper_names(std::string_view text, char separator) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= text.size()) {
    // A missing separator gives npos, which min turns into the end of the text. "a, ,b" split at
    // commas gives "A" and "B", as the blank piece is dropped.
    const std::size_t end = std::min(text.find(separator, start), text.size());
    const std::string_view piece = trim_white_space(text.substr(start, end - start));
    if (!piece.empty()) {
      std::string name(piece);
      for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
      names.push_back(std::move(name));
    }
    start = end + 1;
  }
  return names;
}

std::vector<std::pair<std::string, std::int32_t>> texts_with_numbers(const std::vector<std::string>& numbers,
                                                                     const std::vector<std::string>& texts,
                                                                     std::size_t first, std::size_t end) {
  std::vector<std::pair<std::string, std::int32_t>> out;
  // The check keeps the unsigned subtraction from wrapping to a huge reserve when end lies before
  // first.
  if (end > first) out.reserve(end - first);
  for (std::size_t i = first; i < end; ++i) {
    // Either list may be too short: texts {"a", "b"} with numbers {"3"} over 0 to 2 give ("a", 3)
    // and ("b", 0).
    std::string text = i < texts.size() ? texts[i] : std::string();
    const std::int32_t number = i < numbers.size() ? vorn::parse_int32(numbers[i]).value_or(0) : 0;
    out.emplace_back(std::move(text), number);
  }
  return out;
}

std::vector<std::string> take_all_as_list(std::deque<std::string>& queue) {
  std::vector<std::string> out(std::make_move_iterator(queue.begin()), std::make_move_iterator(queue.end()));
  // The strings were moved out above, so the emptied entries are removed.
  queue.clear();
  return out;
}

}  // namespace kestrand
