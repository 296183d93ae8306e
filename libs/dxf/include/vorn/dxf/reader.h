// Reading a whole DXF file, text or binary, into one vector of typed tags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "vorn/dxf/codepage.h"
#include "vorn/dxf/error.h"
#include "vorn/dxf/tag.h"

namespace vorn::dxf {

// The 22 bytes that open a binary DXF file: "AutoCAD Binary DXF" CR LF SUB NUL.
inline constexpr std::string_view kBinaryDxfSentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

// Default number of groups read from one file.
inline constexpr std::uint64_t kDefaultDxfTagLimit = 100'000'000;

// Reads the whole file (text DXF in UTF-8 or its declared code page, or binary
// DXF) into tags, stopping after the group 0 "EOF". A file with more groups than
// `limit` is refused with TooManyTags before its text is decoded. Bad input
// never crashes: it gives a DxfError.
DxfResult<std::vector<DxfTag>> read_dxf_tags(std::string_view data, std::uint64_t limit);
inline DxfResult<std::vector<DxfTag>> read_dxf_tags(std::span<const std::uint8_t> data, std::uint64_t limit) {
  return read_dxf_tags(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), limit);
}
inline DxfResult<std::vector<DxfTag>> read_dxf_tags(std::span<const std::byte> data, std::uint64_t limit) {
  return read_dxf_tags(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), limit);
}

// --- Reading with section bodies left as text --------------------------------

// One group of a deferred body as it stands in the decoded text: its code,
// its value line untouched (not trimmed, escapes not resolved; the tag reader
// makes the tag of it with dxf_tag_of_line) and the offset of its code line.
struct DxfRawGroup {
  std::string_view value;
  std::uint64_t offset = 0;
  std::int32_t code = 0;
};

// Receives the groups of the section bodies a deferring read leaves out of
// its tag vector, in batches of whole records. The reader only splits a body
// into groups and checks their codes: values are not converted, so a large
// body costs a line scan here and is tokenized once, later, in pieces.
class DxfBodySink {
 public:
  virtual ~DxfBodySink() = default;
  // Groups of whole records of the open body; the first batch of a body may
  // start with groups that come before its first record. The value views
  // point into the decoded text and are valid during the call only.
  virtual void batch(std::span<const DxfRawGroup> groups) = 0;
  // The open body ends at `end_offset`: the code line of the tag that closes
  // it, or the end of the text.
  virtual void end_body(std::uint64_t end_offset) = 0;

  // Summing up on worker threads. A sink that answers true gets the groups of
  // a large text's bodies as runs: each run is summed up on a worker thread
  // (sum_up_run) and taken later, in file order, on the reading thread
  // (take_run), so the reading thread never walks those groups one by one.
  // Batches and runs then follow each other in file order but need not hold
  // whole records.
  virtual bool sums_up_runs() const { return false; }
  // Before the first run: runs go into slots 0 to `slots` - 1. After the
  // last run of a text, 0: the sink may let go of what its slots hold.
  virtual void prepare_runs(std::size_t slots) { (void)slots; }
  // On a worker thread, possibly at the same time as other slots' runs and
  // as batch or take_run calls: sums up `groups` into `slot` as a new run,
  // or with `continued` as the next groups of the run the slot holds. No
  // group of a run closes a body. A run summed up may never be taken (the
  // reader guesses where bodies lie and checks the guess later).
  virtual void sum_up_run(std::size_t slot, std::span<const DxfRawGroup> groups, bool continued) {
    (void)slot;
    (void)groups;
    (void)continued;
  }
  // The run last summed up in `slot` is the next piece of the open body.
  virtual void take_run(std::size_t slot) { (void)slot; }
};

// The tag the text reader makes of a group code and its value line.
DxfTag dxf_tag_of_line(std::int32_t code, std::string_view value_line);

// A file read with some section bodies left as text.
struct DxfDeferredRead {
  // The decoded text the sink's offsets point into; empty for binary DXF.
  DecodedDxfText text;
  // Every tag of the file except those of the deferred bodies; each deferred
  // section keeps its SECTION tag, its name tag and its closing tag here.
  std::vector<DxfTag> tags;
};

// Reads as read_dxf_tags does (same tags, same errors, the limit counting
// every group), except that the body of each text DXF section whose name (the
// group-2 tag after SECTION, trailing white space removed) equals `deferred`
// goes to `sink` as raw groups instead of the tag vector. Binary DXF is read
// whole. A piece of a body from a record's code line to a later record's code
// line (or the body's end) tokenizes with tokenize_text_dxf to exactly the
// tags of the groups the sink saw.
DxfResult<DxfDeferredRead> read_dxf_tags_deferring(std::string_view data, std::uint64_t limit,
                                                   std::string_view deferred, DxfBodySink& sink);

// The tag limit from TOLVERIN_MAX_DXF_TAGS (read on every call), else 100,000,000.
std::uint64_t dxf_tag_limit_from_env();

// The parse shared by the tag-limit variables: trimmed, '_' removed anywhere, then
// an optional '+' and ASCII digits within 64 bits. Nothing for an invalid value or 0.
std::optional<std::uint64_t> parse_dxf_tag_limit(std::string_view value);

// Inner steps, exposed for tests and benchmarks.

// Number of code/value line pairs up to and including the group 0 "EOF" (blank
// code lines skipped); decides the early refusal and the reserved capacity.
std::uint64_t count_dxf_pairs(std::string_view bytes);
// The same count, the text cut into parts of about `part_bytes` bytes that
// are counted on worker threads.
std::uint64_t count_dxf_pairs(std::string_view bytes, std::size_t part_bytes);
// Tokenizes decoded UTF-8 text DXF; `estimate` sizes the tag vector.
DxfResult<std::vector<DxfTag>> tokenize_text_dxf(std::string_view text, std::uint64_t limit,
                                                 std::uint64_t estimate);
// The same, with the tags in `buffer` (cleared first): a caller that
// tokenizes many pieces hands back the vector of the last one and so keeps
// its memory instead of allocating (and faulting in) a fresh one each time.
DxfResult<std::vector<DxfTag>> tokenize_text_dxf(std::string_view text, std::uint64_t limit,
                                                 std::uint64_t estimate, std::vector<DxfTag> buffer);
// The deferring read with its text tokenized in parts of about `part_bytes`
// bytes on worker threads when the decoded text has at least
// `parted_from_bytes` bytes (the entry above uses 8 MiB and 1 MiB). The result
// is the same either way.
DxfResult<DxfDeferredRead> read_dxf_tags_deferring(std::string_view data, std::uint64_t limit,
                                                   std::string_view deferred, DxfBodySink& sink,
                                                   std::size_t parted_from_bytes, std::size_t part_bytes);
// Reads binary DXF; `bytes` is the file without its 22-byte sentinel.
DxfResult<std::vector<DxfTag>> read_binary_dxf(std::string_view bytes, std::uint64_t limit);
// Resolves the "\U+XXXX" and "\M+nXXXX" escapes of a tag's text.
std::string decode_tag_escapes(std::string_view text);
// True when the text holds "\U+" or "\M+".
bool has_tag_escapes(std::string_view text);

}  // namespace vorn::dxf
