// What the release 12 writer tests share: one entity written through a fresh
// writer context over a document, as readable "code|value" groups.
#pragma once

#include <string>
#include <vector>

#include "io/dxf/writer/r12/r12_writer_p.h"
#include "io/dxf/writer/writer_test_support.h"

namespace kestrand::r12_test {

struct R12Fixture {
  CadDocument document;
  TextWriter writer;
  std::optional<R12WriterContext> context;

  R12WriterContext& ready() {
    if (!context) {
      context.emplace(writer, document);
      register_r12_names(*context);
      context->unbounded_length = 1000.0;
    }
    return *context;
  }
  std::vector<std::string> entity(const CadEntity& entity, bool paper = false) {
    writer.output().clear();
    EXPECT_TRUE(write_r12_entity(ready(), entity, paper, 0).ok());
    return writer_test::groups_of(writer.output());
  }
};

using writer_test::has_group;

inline bool has_code(const std::vector<std::string>& groups, const std::string& code) {
  for (const std::string& g : groups) {
    if (g.starts_with(code + "|")) return true;
  }
  return false;
}

}  // namespace kestrand::r12_test
