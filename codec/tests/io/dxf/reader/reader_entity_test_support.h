// What the entity and block reader tests share: a pair stream over a short DXF
// text written as (code, value) pairs, and checks on reader results.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/cad_error.h"
#include "io/dxf/pair_stream.h"

namespace kestrand::reader_test {

struct GroupPair {
  int code;
  std::string value;
};

// ASCII DXF text of the pairs, one code line and one value line each.
inline std::string dxf_text(const std::vector<GroupPair>& pairs) {
  std::string text;
  for (const GroupPair& pair : pairs) text += std::to_string(pair.code) + "\n" + pair.value + "\n";
  return text;
}

// A pair stream over its own copy of a DXF text.
class PairSource {
 public:
  explicit PairSource(const std::vector<GroupPair>& pairs) : PairSource(dxf_text(pairs)) {}
  explicit PairSource(std::string text) : m_text(std::make_unique<std::string>(std::move(text))) {
    auto stream = open_dxf_pair_stream(*m_text);
    EXPECT_TRUE(stream.ok());
    m_stream = std::move(stream).value();
  }

  DxfPairStream& stream() { return *m_stream; }

  // The next pair, or none at the end (or on an error, which fails the test).
  std::optional<DxfPair> next() {
    PairResult result = m_stream->next_group_pair();
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message());
    if (!result.ok()) return std::nullopt;
    return std::move(result).value();
  }

 private:
  std::unique_ptr<std::string> m_text;
  std::unique_ptr<DxfPairStream> m_stream;
};

// The record of a successful read (a default one after a failed check).
template <class T>
T read_ok(CadResult<T> result) {
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message());
  if (!result.ok()) return T{};
  return std::move(result).value();
}

// A code line that is no number: the text stream reports a parse error there.
inline const std::string kBrokenPair = "x\nbroken\n";

}  // namespace kestrand::reader_test
