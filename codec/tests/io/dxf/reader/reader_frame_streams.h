// Small DXF fixtures for the reader tests: a text made of (code, value) lines
// and a pair stream that owns its text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "io/dxf/pair_stream.h"
#include "io/dxf/reader/dxf_document_reader.h"

namespace kestrand::reader_testing {

struct GroupLine {
  std::int32_t code;
  std::string_view value;
};

inline std::string dxf_text(std::initializer_list<GroupLine> groups) {
  std::string out;
  for (const GroupLine& g : groups) {
    out += std::to_string(g.code);
    out += '\n';
    out += g.value;
    out += '\n';
  }
  return out;
}

// A PushBackPairReader over a DxfTextReader, holding the text it reads.
class TextStream {
 public:
  explicit TextStream(std::string text)
      : text_(std::make_unique<std::string>(std::move(text))),
        stream_(std::make_unique<DxfTextReader>(*text_)) {}
  explicit TextStream(std::initializer_list<GroupLine> groups) : TextStream(dxf_text(groups)) {}

  DxfPairStream& operator*() { return stream_; }
  DxfPairStream* operator->() { return &stream_; }

  // The next pair's code and text; code -1 at the end, -2 on an error.
  std::pair<std::int32_t, std::string> next() {
    PairResult r = stream_.next_group_pair();
    if (!r.ok()) return {-2, r.error().message()};
    if (!r.value()) return {-1, ""};
    return {r.value()->code, r.value()->text};
  }

 private:
  std::unique_ptr<std::string> text_;
  PushBackPairReader stream_;
};

// A pair typed by its code, as the streams make it.
inline DxfPair pair_of(std::int32_t code, std::string_view text) { return parse_group_value(code, std::string(text)); }

// A read request over `text`, which must outlive the read.
inline DxfReadRequest request_for(const std::string& text, bool recover) {
  DxfReadRequest request;
  request.recover = recover;
  auto stream = open_dxf_pair_stream(text);
  if (stream.ok()) request.stream = std::move(stream).value();
  return request;
}

}  // namespace kestrand::reader_testing
