// Text DXF into tags: the pair estimate, the tokenizer, tag escapes, the tag
// limit, and the entry that picks the text or the binary path.
#include "vorn/dxf/reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_group.h>
#include <oneapi/tbb/task_arena.h>

#include <sys/mman.h>
#include <unistd.h>

#include "reader_p.h"
#include "text_p.h"
#include "vorn/base/arena.h"
#include "vorn/dxf/codepage.h"
#include "vorn/dxf/group_scan.h"

namespace vorn::dxf {

namespace {

// Values are trimmed like code lines.
inline std::string_view trim_fast(std::string_view text) { return trim_code_line(text); }

// A trimmed group code line into `code`; false when it is no group code.
inline bool parse_group_code(std::string_view text, std::int32_t& code) {
  const auto parsed = parse_trimmed_group_code(text);
  if (!parsed) return false;
  code = *parsed;
  return true;
}

// Fast exact integer parse for the common short case; falls back to the full one.
inline bool parse_small_int(std::string_view text, std::int64_t& value) {
  if (text.empty() || text.size() > 18) {
    const auto exact = parse_dxf_exact_int(text);
    if (!exact) return false;
    value = *exact;
    return true;
  }
  std::size_t i = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
    if (text.size() == 1) return false;
  }
  std::int64_t result = 0;
  for (; i < text.size(); ++i) {
    const unsigned digit = static_cast<unsigned>(text[i]) - '0';
    if (digit > 9) return false;
    result = result * 10 + digit;
  }
  value = negative ? -result : result;
  return true;
}

inline double parse_real_value(std::string_view trimmed) {
  const auto value = parse_dxf_decimal(trimmed);
  return (value && std::isfinite(*value)) ? *value : 0.0;
}

std::int64_t clamp_to_width(std::int64_t value, DxfIntWidth width) {
  switch (width) {
    case DxfIntWidth::Bits16:
      return std::clamp<std::int64_t>(value, -32768, 65535);
    case DxfIntWidth::Bits32:
      return std::clamp<std::int64_t>(value, -2147483648LL, 4294967295LL);
    case DxfIntWidth::Bits64:
      return value;
  }
  return value;
}

std::int64_t parse_int_value(std::string_view trimmed, std::int32_t code) {
  std::int64_t exact = 0;
  if (parse_small_int(trimmed, exact)) return exact;
  const auto decimal = parse_dxf_decimal(trimmed);
  if (!decimal || !std::isfinite(*decimal)) return 0;
  return clamp_to_width(truncate_saturate(*decimal), dxf_int_width(code));
}

std::string hex_digits_of(std::string_view text) {
  std::string digits;
  digits.reserve(text.size() + 1);
  for (const char c : text)
    if (hex_digit_value(c) >= 0) digits.push_back(c);
  if (digits.size() % 2 != 0) digits.push_back('0');
  return digits;
}

void assign_text_value(DxfValue& value, std::string_view line) {
  if (has_tag_escapes(line))
    value.assign_text(decode_tag_escapes(line));
  else
    value.assign_text(line);
}

void assign_typed_value(DxfValue& value, std::int32_t code, std::string_view line) {
  switch (dxf_value_kind(code)) {
    case DxfValueKind::Real:
      value.assign_real(parse_real_value(trim_fast(line)));
      return;
    case DxfValueKind::Int:
      value.assign_int(parse_int_value(trim_fast(line), code));
      return;
    case DxfValueKind::Bool: {
      const auto exact = parse_dxf_exact_int(trim_fast(line));
      value.assign_bool(exact && *exact != 0);
      return;
    }
    case DxfValueKind::Hex:
      value.assign_hex(hex_digits_of(trim_fast(line)));
      return;
    case DxfValueKind::Text:
      assign_text_value(value, line);
      return;
  }
}

bool is_eof_value(std::string_view text) { return text.starts_with("EOF") && trim_text_end(text) == "EOF"; }

}  // namespace

// ---------------------------------------------------------------------------

bool has_tag_escapes(std::string_view text) {
  std::size_t pos = text.find('\\');
  while (pos != std::string_view::npos && pos + 2 < text.size()) {
    if ((text[pos + 1] == 'U' || text[pos + 1] == 'M') && text[pos + 2] == '+') return true;
    pos = text.find('\\', pos + 1);
  }
  return false;
}

std::string decode_tag_escapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '\\') {
      out.push_back(c);
      ++i;
      continue;
    }
    // "\M+nXXXX": one double-byte character of code page n.
    if (i + 8 <= text.size() && text[i + 1] == 'M' && text[i + 2] == '+' && text[i + 3] >= '1' &&
        text[i + 3] <= '5') {
      const int value = detail::parse_hex4_at(text, i + 4);
      if (value >= 0) {
        if (const auto decoded = decode_mbcs_pair(text[i + 3], static_cast<std::uint8_t>(value >> 8),
                                                  static_cast<std::uint8_t>(value & 0xFF))) {
          utf8_append(out, *decoded);
          i += 8;
          continue;
        }
      }
    }
    // "\U+XXXX", with surrogate pairs written as two escapes.
    if (i + 7 <= text.size() && text[i + 1] == 'U' && text[i + 2] == '+') {
      const int value = detail::parse_hex4_at(text, i + 3);
      if (value >= 0) {
        if (value < 0xD800 || value > 0xDFFF) {
          utf8_append(out, static_cast<char32_t>(value));
          i += 7;
          continue;
        }
        if (value <= 0xDBFF && i + 14 <= text.size() && text[i + 7] == '\\' && text[i + 8] == 'U' &&
            text[i + 9] == '+') {
          const int low = detail::parse_hex4_at(text, i + 10);
          if (low >= 0xDC00 && low <= 0xDFFF) {
            utf8_append(out, 0x10000 + ((static_cast<char32_t>(value) - 0xD800) << 10) +
                                         (static_cast<char32_t>(low) - 0xDC00));
            i += 14;
            continue;
          }
        }
      }
    }
    out.push_back('\\');
    ++i;
  }
  return out;
}

namespace {

// The pairing state of count_dxf_pairs, fed one line at a time.
class PairCounter {
 public:
  PairCounter() = default;
  // Starts on a value line whose code line was not "0".
  static PairCounter on_value_line() {
    PairCounter counter;
    counter.m_expect_code = false;
    return counter;
  }
  // Returns false once the group 0 "EOF" has been counted.
  bool line(const char* begin, const char* end) {
    if (m_expect_code) {
      const char* p = begin;
      while (p < end && is_blank_byte(*p)) ++p;
      if (p == end) return true;  // blank code lines do not shift the pairing
      m_code_is_zero = false;
      if (*p == '0') {
        const char* rest = p + 1;
        while (rest < end && is_blank_byte(*rest)) ++rest;
        m_code_is_zero = rest == end;
      }
      m_expect_code = false;
      return true;
    }
    ++m_count;
    m_expect_code = true;
    return !(m_code_is_zero &&
             trim_ascii_space(std::string_view(begin, static_cast<std::size_t>(end - begin))) == "EOF");
  }
  std::uint64_t count() const { return m_count; }
  bool expects_code() const { return m_expect_code; }
  bool code_is_zero() const { return m_code_is_zero; }

 private:
  static bool is_blank_byte(char c) { return c == ' ' || c == '\t' || c == '\f'; }

  std::uint64_t m_count = 0;
  bool m_expect_code = true;
  bool m_code_is_zero = false;
};

// Bit i set where block[i] is CR or LF.
inline std::uint64_t line_end_mask(const char* block) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  std::uint64_t mask = 0;
  for (int part = 0; part < 4; ++part) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
    const auto bits = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, cr))));
    mask |= std::uint64_t{bits} << (16 * part);
  }
  return mask;
#else
  std::uint64_t mask = 0;
  for (int i = 0; i < 64; ++i)
    if (block[i] == '\n' || block[i] == '\r') mask |= std::uint64_t{1} << i;
  return mask;
#endif
}

}  // namespace

namespace {

// Feeds the lines of `bytes` to `counter` until it has counted the group 0
// "EOF"; true when it stopped there.
bool feed_pair_counter(std::string_view bytes, PairCounter& counter) {
  // Walks the line ends 64 bytes at a time as bit masks; the LF of a CR LF pair is
  // skipped because the next line already starts after it.
  const char* const data = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t line_start = 0;
  const auto visit_block = [&](std::size_t base, std::uint64_t mask) {
    while (mask != 0) {
      const std::size_t pos = base + static_cast<std::size_t>(__builtin_ctzll(mask));
      mask &= mask - 1;
      if (pos < line_start) continue;
      if (!counter.line(data + line_start, data + pos)) return false;
      line_start = (data[pos] == '\r' && pos + 1 < n && data[pos + 1] == '\n') ? pos + 2 : pos + 1;
    }
    return true;
  };
  std::size_t base = 0;
  for (; base + 64 <= n; base += 64)
    if (!visit_block(base, line_end_mask(data + base))) return true;
  if (base < n) {
    char tail[64] = {};
    std::memcpy(tail, data + base, n - base);
    if (!visit_block(base, line_end_mask(tail) & ((std::uint64_t{1} << (n - base)) - 1))) return true;
  }
  if (line_start < n) return !counter.line(data + line_start, data + n);
  return false;
}

// The pair count of one part of the text, from the two states a part can
// start in: on a code line, and on the value line of a code other than 0. A
// part that starts on the value line of a code 0 counts as the second unless
// that line is "EOF".
struct PartPairCounts {
  PairCounter from_code;
  PairCounter from_value;
  bool stopped_from_code = false;
  bool stopped_from_value = false;
  bool starts_with_eof = false;
};

}  // namespace

std::uint64_t count_dxf_pairs(std::string_view bytes) {
  PairCounter counter;
  feed_pair_counter(bytes, counter);
  return counter.count();
}

std::uint64_t count_dxf_pairs(std::string_view bytes, std::size_t part_bytes) {
  part_bytes = std::max<std::size_t>(part_bytes, 1);
  // Parts end just after an LF, where a line always starts.
  std::vector<std::size_t> cuts{0};
  while (cuts.back() < bytes.size()) {
    const std::size_t from = cuts.back() + std::min(part_bytes, bytes.size() - cuts.back()) - 1;
    const std::size_t lf = bytes.find('\n', from);
    cuts.push_back(lf == std::string_view::npos ? bytes.size() : lf + 1);
  }
  const std::size_t parts = cuts.size() - 1;
  std::vector<PartPairCounts> counts(parts);
  tbb::parallel_for(std::size_t{0}, parts, [&](std::size_t i) {
    const std::string_view part = bytes.substr(cuts[i], cuts[i + 1] - cuts[i]);
    PartPairCounts& c = counts[i];
    c.from_value = PairCounter::on_value_line();
    c.stopped_from_code = feed_pair_counter(part, c.from_code);
    c.stopped_from_value = feed_pair_counter(part, c.from_value);
    const std::size_t stop = part.find_first_of("\r\n");
    c.starts_with_eof = trim_ascii_space(part.substr(0, stop)) == "EOF";
  });
  std::uint64_t total = 0;
  bool expect_code = true;
  bool code_is_zero = false;
  for (const PartPairCounts& c : counts) {
    if (!expect_code && code_is_zero && c.starts_with_eof) return total + 1;
    const PairCounter& run = expect_code ? c.from_code : c.from_value;
    total += run.count();
    if (expect_code ? c.stopped_from_code : c.stopped_from_value) return total;
    expect_code = run.expects_code();
    code_is_zero = run.code_is_zero();
  }
  return total;
}

namespace {

// Groups of a deferred body waiting to be handed to the sink in one batch.
constexpr std::size_t kBodyBatchGroups = 1 << 14;

// True when a group-0 value line is the keyword as a tag's text (escapes
// resolved, trailing white space removed); reads no further than needed.
bool raw_keyword(std::string_view line, std::string_view keyword) {
  if (line.empty() || (line.front() != keyword.front() && line.front() != '\\')) return false;
  if (!has_tag_escapes(line)) return trim_text_end(line) == keyword;
  return trim_text_end(decode_tag_escapes(line)) == keyword;
}

// The section state of a deferring read, following the tags as the section
// index does: SECTION, one name slot, the body up to ENDSEC or EOF.
class Deferral {
 public:
  Deferral(std::string_view name, DxfBodySink& sink, const char* base)
      : m_name(name), m_sink(sink), m_base(base) {
    m_batch.reserve(kBodyBatchGroups + 64);
  }

  bool in_body() const { return m_state == State::Deferred; }

  // A tag that went to the main vector.
  void main_tag(const DxfTag& tag) {
    switch (m_state) {
      case State::Outside:
        if (is_dxf_keyword(tag, "SECTION")) m_state = State::NameSlot;
        return;
      case State::NameSlot: {
        const std::string_view name =
            tag.code == 2 && tag.value.has_stored_text() ? trim_text_end(tag.value.stored_text()) : std::string_view{};
        m_state = name == m_name ? State::Deferred : State::Body;
        return;
      }
      case State::Body:
        if (is_dxf_keyword(tag, "ENDSEC") || is_dxf_keyword(tag, "EOF")) m_state = State::Outside;
        return;
      case State::Deferred:
        return;
    }
  }

  // A group of the open body whose code line starts at `line`. True when it
  // closes the body: its tag has then been added to `tags`.
  bool body_group(std::int32_t code, const char* line, std::string_view value, std::vector<DxfTag>& tags) {
    const auto offset = static_cast<std::uint64_t>(line - m_base);
    if (code == 0) {
      if (raw_keyword(value, "ENDSEC") || raw_keyword(value, "EOF")) {
        tags.push_back(dxf_tag_of_line(code, value));
        flush();
        m_sink.end_body(offset);
        m_state = State::Outside;
        return true;
      }
      if (m_batch.size() >= kBodyBatchGroups) flush();
    }
    m_batch.push_back({value, offset, code});
    return false;
  }

  // The groups summed up in the sink's `slot` are the next piece of the open
  // body: the groups waiting for a batch go first.
  void take_run(std::size_t slot) {
    flush();
    m_sink.take_run(slot);
  }

  std::string_view name() const { return m_name; }
  DxfBodySink& sink() const { return m_sink; }

  // The text ends inside the body.
  void finish(const char* end) {
    if (m_state != State::Deferred) return;
    flush();
    m_sink.end_body(static_cast<std::uint64_t>(end - m_base));
    m_state = State::Outside;
  }

 private:
  enum class State : std::uint8_t { Outside, NameSlot, Body, Deferred };

  void flush() {
    if (!m_batch.empty()) m_sink.batch(m_batch);
    m_batch.clear();
  }

  std::string_view m_name;
  DxfBodySink& m_sink;
  const char* m_base;
  State m_state = State::Outside;
  std::vector<DxfRawGroup> m_batch;
};

// What taking one group gave the tokenizer.
enum class GroupTaken : std::uint8_t { Next, Eof, OverLimit };

// Takes the `count`th group (its code line starts at `line`): a group of an
// open deferred body goes to the deferral, any other becomes a tag. The
// serial and the parted tokenizer both take their groups here.
template <bool kDefer>
inline GroupTaken take_group(std::vector<DxfTag>& tags, Deferral* deferral, std::int32_t code, const char* line,
                             std::string_view value, std::uint64_t count, std::uint64_t limit) {
  if constexpr (kDefer) {
    if (deferral->in_body()) {
      // Only the group structure: values are converted when the body is read.
      if (count > limit) return GroupTaken::OverLimit;
      if (!deferral->body_group(code, line, value, tags)) return GroupTaken::Next;
      return is_eof_value(tags.back().value.stored_text()) ? GroupTaken::Eof : GroupTaken::Next;
    }
  }
  if (tags.size() == tags.capacity()) {
    // Past the first reservation the vector grows as tags are really read.
    tags.reserve(tags.capacity() * 2 + 16);
    vorn::advise_huge_pages(tags.data(), tags.capacity() * sizeof(DxfTag));
  }
  DxfTag& tag = tags.emplace_back();
  tag.code = code;
  assign_typed_value(tag.value, code, value);
  if (count > limit) return GroupTaken::OverLimit;
  if constexpr (kDefer) deferral->main_tag(tag);
  return code == 0 && is_eof_value(tags.back().value.stored_text()) ? GroupTaken::Eof : GroupTaken::Next;
}

// The tokenizer; with a deferral, the tags of its bodies go to the sink.
// `base` is where the sink's offsets count from.
// `tags` is the buffer the tags go into (cleared first; its memory is kept).
template <bool kDefer>
DxfResult<std::vector<DxfTag>> tokenize(std::string_view text, std::uint64_t limit, std::uint64_t estimate,
                                        std::uint64_t reserve, Deferral* deferral, std::vector<DxfTag> tags = {}) {
  tags.clear();
  try {
    tags.reserve(static_cast<std::size_t>(std::min({limit, reserve, detail::kMaxInitialTagReserve})));
    vorn::advise_huge_pages(tags.data(), tags.capacity() * sizeof(DxfTag));
  } catch (const std::bad_alloc&) {
    return DxfError::out_of_memory(estimate);
  } catch (const std::length_error&) {
    return DxfError::out_of_memory(estimate);
  }
  std::uint64_t count = 0;  // every tag read, deferred ones included
  try {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    detail::LineCursor cursor(text);
    std::string_view code_line, value_line;
    while (true) {
      const char* line = cursor.pos;
      if (!cursor.next(code_line)) {
        if constexpr (kDefer) deferral->finish(cursor.end);
        if (tags.empty()) return DxfError::not_dxf();
        return tags;
      }
      code_line = trim_fast(code_line);
      if (code_line.empty()) continue;
      std::int32_t code = 0;
      if (!parse_group_code(code_line, code))
        return DxfError::bad_group_code(std::string(utf8_prefix(code_line, 40)), cursor.line_number);
      if (!cursor.next(value_line)) return DxfError::unexpected_eof();
      ++count;
      const GroupTaken taken = take_group<kDefer>(tags, deferral, code, line, value_line, count, limit);
      if (taken == GroupTaken::OverLimit) return DxfError::too_many_tags(count, limit);
      if (taken == GroupTaken::Eof) return tags;
    }
  } catch (const std::bad_alloc&) {
    return DxfError::out_of_memory(std::max<std::uint64_t>(estimate, count + 1));
  } catch (const std::length_error&) {
    return DxfError::out_of_memory(std::max<std::uint64_t>(estimate, count + 1));
  }
}

// --- Tokenizing a large text in parts ----------------------------------------
// A large text is tokenized window by window: each window is cut into parts at
// line starts that look like a record's code line, worker threads split the
// parts into groups, and the groups are then taken in file order exactly as
// the serial tokenizer takes them. A part whose last code line has no value
// line inside it shows that a cut fell between a code line and its value: the
// next window starts again at that code line. So the tags, the sink's groups
// and every error (line numbers included) are the serial pass's.

// Why a part's scan stopped.
enum class TextPartStop : std::uint8_t { End, BadCode, Dangling };

struct TextPartScan {
  // The groups kept for the in-order step (all but a streamed run's); offsets
  // count from the whole text's start.
  std::vector<DxfRawGroup> groups;
  // The part's run: `run_groups` groups, summed up in the sink's slot for the
  // part, that a deferred body open where they start would hold. They stand
  // before groups[run_at]: kept there when the run is stored, left out when
  // it was streamed to the sink as the part was split.
  std::size_t run_at = 0;
  std::size_t run_groups = 0;
  bool run_stored = false;
  std::uint64_t run_offset = 0;        // the code line of the run's first group
  std::uint64_t run_lines_before = 0;  // lines of the part before that line
  // End: lines of the part; BadCode: lines through the bad code line;
  // Dangling: lines before the code line that has no value line.
  std::uint64_t lines = 0;
  std::uint64_t dangling_offset = 0;  // where that code line starts
  std::string bad_code;               // the bad code line's first characters
  TextPartStop stop = TextPartStop::End;
  std::vector<DxfRawGroup> streamed;  // groups on their way to the sink
};

// True when a group closes a deferred body (as Deferral::body_group decides).
bool closes_body(const DxfRawGroup& group) {
  return group.code == 0 && (raw_keyword(group.value, "ENDSEC") || raw_keyword(group.value, "EOF"));
}

// Where and how the workers sum up the runs of deferred bodies.
struct PartRunSumming {
  DxfBodySink* sink = nullptr;  // none: nothing is summed up
  std::string_view name;        // of the deferred sections
  std::size_t slot = 0;
  bool starts_in_body = false;  // the guess for the part's first group
  bool streams = true;          // false: every group is kept
};

// Groups handed to the sink at a time while a run is streamed: few enough to
// stay in the worker's cache.
constexpr std::size_t kStreamedRunGroups = 4096;

// Splits text[begin, end) into groups as the tokenizer does, without
// converting values, and sums up the part's run. A run starts at the part's
// first group when the part is guessed to start inside a body, else just
// after the first "SECTION" and name groups; it ends before the first group
// that closes a body. Such a run is streamed to the sink and its groups are
// not kept. A part guessed to start outside a body and holding no section
// start keeps every group and has its run summed up from its first group:
// the in-order step uses that run if the guess was wrong.
void scan_text_part(std::string_view text, std::size_t begin, std::size_t end, TextPartScan& scan,
                    std::size_t expected_groups, const PartRunSumming& summing) {
  scan.groups.clear();
  scan.streamed.clear();
  scan.bad_code.clear();
  scan.run_at = scan.run_groups = 0;
  scan.run_stored = false;
  scan.run_offset = scan.run_lines_before = 0;
  scan.stop = TextPartStop::End;
  enum class Mode : std::uint8_t { Keep, Stream, KeepAfterRun };
  Mode mode = summing.sink && summing.streams && summing.starts_in_body ? Mode::Stream : Mode::Keep;
  if (mode == Mode::Keep && scan.groups.capacity() < expected_groups) {
    // Sized once: growing these buffers by copying on every worker at once
    // costs more than the scan.
    scan.groups.reserve(expected_groups);
  }
  const bool looks_for_bodies = summing.sink && summing.streams && !summing.name.empty();
  const auto stream_out = [&] {
    if (scan.streamed.empty()) return;
    summing.sink->sum_up_run(summing.slot, scan.streamed, scan.run_groups > scan.streamed.size());
    scan.streamed.clear();
  };
  detail::LineCursor cursor(text.substr(begin, end - begin));
  std::string_view code_line, value_line;
  while (true) {
    const char* line = cursor.pos;
    if (!cursor.next(code_line)) break;
    code_line = trim_fast(code_line);
    if (code_line.empty()) continue;
    std::int32_t code = 0;
    if (!parse_group_code(code_line, code)) {
      stream_out();
      scan.stop = TextPartStop::BadCode;
      scan.bad_code = std::string(utf8_prefix(code_line, 40));
      scan.lines = cursor.line_number;
      return;
    }
    const std::uint64_t lines_before = cursor.line_number - 1;
    const auto offset = static_cast<std::uint64_t>(line - text.data());
    if (!cursor.next(value_line)) {
      stream_out();
      scan.stop = TextPartStop::Dangling;
      scan.dangling_offset = offset;
      scan.lines = lines_before;
      return;
    }
    const DxfRawGroup group{value_line, offset, code};
    if (mode == Mode::Stream) {
      if (!closes_body(group)) {
        if (scan.run_groups++ == 0) {
          scan.run_at = scan.groups.size();
          scan.run_offset = offset;
          scan.run_lines_before = lines_before;
          if (scan.streamed.capacity() < kStreamedRunGroups) scan.streamed.reserve(kStreamedRunGroups);
        }
        scan.streamed.push_back(group);
        if (scan.streamed.size() == kStreamedRunGroups) stream_out();
        continue;
      }
      stream_out();
      mode = Mode::KeepAfterRun;
    }
    scan.groups.push_back(group);
    // A section start: the body's run begins with the next group.
    if (mode == Mode::Keep && looks_for_bodies && code == 2 && scan.groups.size() >= 2) {
      const DxfRawGroup& before = scan.groups[scan.groups.size() - 2];
      if (before.code == 0 && raw_keyword(value_line, summing.name) && raw_keyword(before.value, "SECTION"))
        mode = Mode::Stream;
    }
  }
  stream_out();
  scan.lines = cursor.line_number;
  if (mode == Mode::Keep && summing.sink) {
    // No section starts here: the run from the part's first group, kept.
    std::size_t run_end = 0;
    while (run_end < scan.groups.size() && !closes_body(scan.groups[run_end])) ++run_end;
    if (run_end > 0) {
      scan.run_groups = run_end;
      scan.run_stored = true;
      summing.sink->sum_up_run(summing.slot, std::span(scan.groups).first(run_end), false);
    }
  }
}

// A line start at or after `from` where a part may begin: preferably a line
// "0" followed by a line that starts with a letter (a record's first group),
// searched for up to `reach` bytes; else the next line start; else the end.
std::size_t next_text_part_cut(std::string_view text, std::size_t from, std::size_t reach) {
  if (from >= text.size()) return text.size();
  const std::size_t give_up = from + std::min(reach, text.size() - from);
  std::size_t first_line_start = text.size();
  std::size_t pos = from;
  while (pos < give_up) {
    const std::size_t lf = text.find('\n', pos);
    if (lf == std::string_view::npos || lf + 1 >= text.size()) break;
    const std::size_t start = lf + 1;
    first_line_start = std::min(first_line_start, start);
    std::size_t stop = start;
    while (stop < text.size() && stop - start < 8 && text[stop] != '\n' && text[stop] != '\r') ++stop;
    if (stop < text.size() && (text[stop] == '\n' || text[stop] == '\r') &&
        trim_ascii_space(text.substr(start, stop - start)) == "0") {
      const std::size_t next = stop + ((text[stop] == '\r' && stop + 1 < text.size() && text[stop + 1] == '\n') ? 2 : 1);
      if (next < text.size()) {
        const char c = text[next];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return start;
      }
    }
    pos = start;
  }
  return first_line_start;
}

// The cut points of a window and its parts' scans.
struct TextWindow {
  std::vector<std::size_t> cuts;
  std::vector<TextPartScan> scans;
  std::size_t first_part_bytes = 0;
  bool starts_in_body = false;  // the guess for its parts' first groups
  bool streams = true;          // false: its parts keep every group
};

// The size of the first part of a text tokenized in parts.
constexpr std::size_t kFirstTextPartBytes = std::size_t{64} << 10;

// Waits for the window scanned ahead when the tokenizer returns early; a
// worker's failure then is moot, as the tokenizer already has its answer.
struct AheadScanJoin {
  tbb::task_group& group;
  ~AheadScanJoin() {
    try {
      group.wait();
    } catch (...) {
    }
  }
};

// The deferring tokenizer over parts of `part_bytes` bytes; the same result
// as tokenize<true>.
DxfResult<std::vector<DxfTag>> tokenize_deferring_in_parts(std::string_view text, std::uint64_t limit,
                                                           std::uint64_t estimate, std::uint64_t reserve,
                                                           Deferral& deferral, std::size_t part_bytes) {
  std::vector<DxfTag> tags;
  try {
    tags.reserve(static_cast<std::size_t>(std::min({limit, reserve, detail::kMaxInitialTagReserve})));
    vorn::advise_huge_pages(tags.data(), tags.capacity() * sizeof(DxfTag));
  } catch (const std::bad_alloc&) {
    return DxfError::out_of_memory(estimate);
  } catch (const std::length_error&) {
    return DxfError::out_of_memory(estimate);
  }
  part_bytes = std::max<std::size_t>(part_bytes, 1);
  std::uint64_t count = 0;  // every tag read, deferred ones included
  try {
    const char* const base = text.data();
    std::size_t pos = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    std::uint64_t line_base = 0;  // lines before `pos`
    const auto workers = static_cast<std::size_t>(std::max(1, tbb::this_task_arena::max_concurrency()));
    // Room for the groups of a part of usual density (eight bytes and more
    // to a group): reserved, so touched only as far as it is filled.
    const auto expected_part_groups =
        static_cast<std::size_t>(std::min<std::uint64_t>(limit, part_bytes / 8 + 64));
    // Two windows: while the groups of one are taken in order on this
    // thread, the workers split the next one.
    TextWindow windows[2];
    for (TextWindow& window : windows) window.scans.resize(workers);
    const auto plan = [&](TextWindow& window, std::size_t from, std::size_t first_part_bytes,
                          std::size_t max_parts, bool starts_in_body, bool streams) {
      window.cuts.assign(1, from);
      window.first_part_bytes = first_part_bytes;
      window.starts_in_body = starts_in_body;
      window.streams = streams;
      while (window.cuts.size() <= max_parts && window.cuts.back() < text.size()) {
        const std::size_t size = window.cuts.size() == 1 ? first_part_bytes : part_bytes;
        const std::size_t next = window.cuts.back() + std::min(size, text.size() - window.cuts.back());
        window.cuts.push_back(next_text_part_cut(text, next, part_bytes));
      }
    };
    // A sink that sums up runs gets each part's run summed up by the worker
    // that splits the part, in slot window * workers + part.
    DxfBodySink* const summing_sink = deferral.sink().sums_up_runs() ? &deferral.sink() : nullptr;
    if (summing_sink) summing_sink->prepare_runs(2 * workers);
    // Declared before the scan ahead is joined, so the slots go after it.
    struct RunSlotsRelease {
      DxfBodySink* sink;
      ~RunSlotsRelease() {
        if (sink) sink->prepare_runs(0);
      }
    } const release_slots{summing_sink};
    const auto slot_of = [&](const TextWindow& window, std::size_t part) {
      return static_cast<std::size_t>(&window - windows) * workers + part;
    };
    const auto scan_window = [&](TextWindow& window) {
      tbb::parallel_for(std::size_t{0}, window.cuts.size() - 1, [&](std::size_t i) {
        PartRunSumming summing;
        if (summing_sink)
          summing = {summing_sink, deferral.name(), slot_of(window, i), window.starts_in_body,
                     window.streams};
        scan_text_part(text, window.cuts[i], window.cuts[i + 1], window.scans[i], expected_part_groups,
                       summing);
      });
    };
    tbb::task_group ahead;
    const AheadScanJoin join{ahead};
    std::size_t current = 0;
    if (pos < text.size()) {
      // The first window is one short part: the body state it leaves tells
      // the workers how to split the next window.
      plan(windows[current], pos, std::min(part_bytes, kFirstTextPartBytes), 1, false, true);
      scan_window(windows[current]);
    }
    while (pos < text.size()) {
      TextWindow& window = windows[current];
      TextWindow& following = windows[current ^ 1];
      bool scanning_ahead = false;
      // The next window is split while this one is taken, from the end of
      // this one's first part on: parts are guessed to start inside a body
      // when one is open there.
      const auto scan_ahead = [&] {
        if (scanning_ahead || window.cuts.back() >= text.size()) return;
        plan(following, window.cuts.back(), part_bytes, workers, deferral.in_body(), true);
        ahead.run([&] { scan_window(following); });
        scanning_ahead = true;
      };
      const std::size_t parts = window.cuts.size() - 1;
      bool restarted = false;
      bool run_missed = false;
      std::size_t first_part_bytes = part_bytes;
      for (std::size_t i = 0; i < parts && !restarted; ++i) {
        const TextPartScan& scan = window.scans[i];
        const std::size_t group_count = scan.groups.size();
        for (std::size_t g = 0; g <= group_count; ++g) {
          if (g == scan.run_at && scan.run_groups > 0) {
            if (deferral.in_body() && count + scan.run_groups <= limit) {
              // The body is open where the run starts: its summary stands
              // for its groups (none of them is over the limit).
              count += scan.run_groups;
              deferral.take_run(slot_of(window, i));
              if (scan.run_stored) g += scan.run_groups;
            } else if (!scan.run_stored) {
              // The streamed run is no body's, or passes the limit: split
              // the text again from its first group, keeping every group.
              line_base += scan.run_lines_before;
              pos = static_cast<std::size_t>(scan.run_offset);
              restarted = run_missed = true;
              break;
            }
          }
          if (g >= group_count) break;
          const DxfRawGroup& group = scan.groups[g];
          ++count;
          const GroupTaken taken =
              take_group<true>(tags, &deferral, group.code, base + group.offset, group.value, count, limit);
          if (taken == GroupTaken::OverLimit) return DxfError::too_many_tags(count, limit);
          if (taken == GroupTaken::Eof) return tags;
        }
        if (restarted) break;
        switch (scan.stop) {
          case TextPartStop::BadCode:
            return DxfError::bad_group_code(scan.bad_code, line_base + scan.lines);
          case TextPartStop::Dangling:
            if (window.cuts[i + 1] == text.size()) return DxfError::unexpected_eof();
            if (scan.dangling_offset != pos && i + 1 < parts) {
              // The cut fell between a code line and its value, so the next
              // part was split from a value line: split it again from that
              // code line, here. The parts after it stand: whether each
              // starts on a code line shows when the part before it ends.
              // (Starting the whole window again would split every later
              // part once more for each such cut: quadratic in the parts of
              // a window when no record starts inside them, as in one huge
              // polyline or hatch.)
              line_base += scan.lines;
              pos = static_cast<std::size_t>(scan.dangling_offset);
              window.cuts[i + 1] = pos;
              PartRunSumming summing;
              if (summing_sink)
                summing = {summing_sink, deferral.name(), slot_of(window, i + 1), deferral.in_body(),
                           window.streams};
              scan_text_part(text, pos, window.cuts[i + 2], window.scans[i + 1], expected_part_groups, summing);
              break;
            }
            // The part held no whole pair, or was the window's last: start
            // again at that code line, with a longer first part while no
            // pair fits in it.
            first_part_bytes = scan.dangling_offset == pos ? window.first_part_bytes * 2 : part_bytes;
            line_base += scan.lines;
            pos = static_cast<std::size_t>(scan.dangling_offset);
            restarted = true;
            break;
          case TextPartStop::End:
            line_base += scan.lines;
            pos = window.cuts[i + 1];
            scan_ahead();
            break;
        }
      }
      if (!restarted) scan_ahead();
      if (scanning_ahead) ahead.wait();
      if (restarted) {
        // The window scanned ahead started at a wrong line: scan again from
        // here; after a run that was no body's, keeping every group.
        plan(window, pos, first_part_bytes, workers, false, !run_missed);
        scan_window(window);
      } else {
        current ^= 1;
      }
    }
    deferral.finish(base + text.size());
    if (tags.empty()) return DxfError::not_dxf();
    return tags;
  } catch (const std::bad_alloc&) {
    return DxfError::out_of_memory(std::max<std::uint64_t>(estimate, count + 1));
  } catch (const std::length_error&) {
    return DxfError::out_of_memory(std::max<std::uint64_t>(estimate, count + 1));
  }
}

// Texts from this size on are tokenized in parts on worker threads.
constexpr std::size_t kPartedTokenizeBytes = std::size_t{8} << 20;
constexpr std::size_t kTokenizePartBytes = std::size_t{1} << 20;

}  // namespace

DxfTag dxf_tag_of_line(std::int32_t code, std::string_view value_line) {
  DxfTag tag;
  tag.code = code;
  assign_typed_value(tag.value, code, value_line);
  return tag;
}

DxfResult<std::vector<DxfTag>> tokenize_text_dxf(std::string_view text, std::uint64_t limit, std::uint64_t estimate) {
  return tokenize<false>(text, limit, estimate, estimate, nullptr);
}

DxfResult<std::vector<DxfTag>> tokenize_text_dxf(std::string_view text, std::uint64_t limit, std::uint64_t estimate,
                                                 std::vector<DxfTag> buffer) {
  return tokenize<false>(text, limit, estimate, estimate, nullptr, std::move(buffer));
}

DxfResult<DxfDeferredRead> read_dxf_tags_deferring(std::string_view data, std::uint64_t limit,
                                                   std::string_view deferred, DxfBodySink& sink) {
  return read_dxf_tags_deferring(data, limit, deferred, sink, kPartedTokenizeBytes, kTokenizePartBytes);
}

DxfResult<DxfDeferredRead> read_dxf_tags_deferring(std::string_view data, std::uint64_t limit,
                                                   std::string_view deferred, DxfBodySink& sink,
                                                   std::size_t parted_from_bytes, std::size_t part_bytes) {
  DxfDeferredRead read;
  if (data.size() >= kBinaryDxfSentinel.size() && data.starts_with(kBinaryDxfSentinel)) {
    auto tags = read_binary_dxf(data.substr(kBinaryDxfSentinel.size()), limit);
    if (!tags.ok()) return tags.error();
    read.tags = std::move(tags).value();
    return read;
  }
  if (data.starts_with("\xEF\xBB\xBF")) data.remove_prefix(3);
  const bool parted = data.size() >= parted_from_bytes && tbb::this_task_arena::max_concurrency() > 1;
  // A pair takes three bytes at least (a code, a line end, a value line), so
  // a text holds at most size / 2 + 1 pairs. While that is within the limit,
  // no file can be refused before it is decoded, and the pair count serves
  // only to name the size in an out-of-memory error: it is counted then
  // (serially, with no allocation).
  const bool counted = data.size() / 2 + 1 > limit;
  const std::uint64_t counted_pairs = !counted ? 0
                                      : parted ? count_dxf_pairs(data, part_bytes * 4)
                                               : count_dxf_pairs(data);
  if (counted_pairs > limit) return DxfError::too_many_tags(counted_pairs, limit);
  const auto estimate = [&] { return counted ? counted_pairs : count_dxf_pairs(data); };
  try {
    read.text = decode_dxf_text(data);
    const std::string_view text = read.text.view();
    Deferral deferral(deferred, sink, text.data());
    // The deferred bodies are usually most of the file: the main vector
    // starts small and grows with what it really holds.
    const std::uint64_t reserve =
        std::min<std::uint64_t>(counted ? counted_pairs : data.size() / 2 + 1, 1 << 16);
    auto tags = parted
                    ? tokenize_deferring_in_parts(text, limit, counted_pairs, reserve, deferral, part_bytes)
                    : tokenize<true>(text, limit, counted_pairs, reserve, &deferral);
    if (!tags.ok()) {
      DxfError error = tags.error();
      // The tokenizers name the larger of the estimate and the tags read.
      if (error.kind == DxfErrorKind::OutOfMemory && !counted)
        error.count = std::max(error.count, estimate());
      return error;
    }
    read.tags = std::move(tags).value();
    return read;
  } catch (const std::bad_alloc&) {
    return DxfError::out_of_memory(estimate());
  } catch (const std::length_error&) {
    return DxfError::out_of_memory(estimate());
  }
}

DxfResult<std::vector<DxfTag>> read_dxf_tags(std::string_view data, std::uint64_t limit) {
  if (data.size() >= kBinaryDxfSentinel.size() && data.starts_with(kBinaryDxfSentinel))
    return read_binary_dxf(data.substr(kBinaryDxfSentinel.size()), limit);
  if (data.starts_with("\xEF\xBB\xBF")) data.remove_prefix(3);
  // As in the deferring read: while size / 2 + 1 pairs are within the limit
  // no file can be refused, and the pair count is taken only to name the
  // size in an out-of-memory error. The tag vector is then sized from the
  // line feeds (a pair is two lines); a text without them grows it as it goes.
  const bool counted = data.size() / 2 + 1 > limit;
  const std::uint64_t counted_pairs = counted ? count_dxf_pairs(data) : 0;
  if (counted_pairs > limit) return DxfError::too_many_tags(counted_pairs, limit);
  const auto estimate = [&] { return counted ? counted_pairs : count_dxf_pairs(data); };
  try {
    const std::uint64_t reserve =
        counted ? counted_pairs : static_cast<std::uint64_t>(std::count(data.begin(), data.end(), '\n')) / 2 + 1;
    const DecodedDxfText text = decode_dxf_text(data);
    auto tags = tokenize<false>(text.view(), limit, counted_pairs, reserve, nullptr);
    if (!tags.ok() && tags.error().kind == DxfErrorKind::OutOfMemory && !counted) {
      DxfError error = tags.error();
      error.count = std::max(error.count, estimate());
      return error;
    }
    return tags;
  } catch (const std::bad_alloc&) {
    return DxfError::out_of_memory(estimate());
  } catch (const std::length_error&) {
    return DxfError::out_of_memory(estimate());
  }
}

std::optional<std::uint64_t> parse_dxf_tag_limit(std::string_view value) {
  if (!utf8_is_valid(value)) return std::nullopt;
  const std::string_view trimmed = trim_text(value);
  std::string digits;
  for (const char c : trimmed)
    if (c != '_') digits.push_back(c);
  std::size_t i = 0;
  if (!digits.empty() && digits[0] == '+') i = 1;
  if (i == digits.size()) return std::nullopt;
  std::uint64_t number = 0;
  for (; i < digits.size(); ++i) {
    const char c = digits[i];
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (number > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    number = number * 10 + digit;
  }
  if (number == 0) return std::nullopt;
  return number;
}

std::uint64_t dxf_tag_limit_from_env() {
  const char* value = std::getenv("TOLVERIN_MAX_DXF_TAGS");
  if (!value) return kDefaultDxfTagLimit;
  return parse_dxf_tag_limit(value).value_or(kDefaultDxfTagLimit);
}

}  // namespace vorn::dxf
