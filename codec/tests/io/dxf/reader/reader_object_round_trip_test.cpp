// Objects written by the codec's DXF writer read back to the same records.
#include <gtest/gtest.h>

#include "document/cad_document.h"
#include "io/dxf/reader/dxf_document_reader.h"
#include "io/dxf/writer/document_writer.h"

namespace kestrand {
namespace {

// Returns what the reader makes of the writer's output for the document. The bytes stay in memory:
// they become a pair stream, which is moved into the read request. The checks here are EXPECTs,
// which record a failure without stopping, so a failed read returns a default document and the
// caller's null checks end the test.
CadDocument write_and_read(const CadDocument& document) {
  DxfWriteRequest write;
  write.document = &document;
  CadResult<DxfWriteOutput> written = write_dxf_document(write);
  EXPECT_TRUE(written.ok());
  const std::string text = written.ok() ? written.value().bytes : std::string();
  auto stream = open_dxf_pair_stream(text);
  EXPECT_TRUE(stream.ok());
  DxfReadRequest read;
  read.stream = std::move(stream).value();
  read.recover = true;
  CadResult<CadDocument> back = read_dxf_document(std::move(read));
  EXPECT_TRUE(back.ok()) << (back.ok() ? "" : back.error().message());
  return back.ok() ? std::move(back).value() : CadDocument();
}

TEST(ReaderObjectRoundTrip, WrittenObjectsReadBack) {
  CadDocument document = new_document();
  Group group;
  // The number given here is also the insert key below, and the lookups after reading use it
  // again, so the round trip has to keep handles unchanged.
  group.common = ObjectCommon{0x7001, 0};
  group.description = "doors";
  group.unnamed = true;
  // Set opposite to unnamed, so two flags swapped on the way would show.
  group.selectable = false;
  document.objects.insert(0x7001, group);
  MLineStyle mline;
  mline.common = ObjectCommon{0x7002, 0};
  mline.name = "TWO";
  mline.fill_color = CadColor::index(3);
  // The two elements differ in offset, colour and linetype. The vectors are compared whole further
  // down, so order counts too.
  mline.elements = {MLineStyleElement{0.5, CadColor::index(1), "DASHED"}, MLineStyleElement{-0.5, CadColor::by_layer(), "BYLAYER"}};
  document.objects.insert(0x7002, mline);
  DictionaryVariable variable;
  variable.common = ObjectCommon{0x7003, 0};
  variable.schema = 0;
  variable.value = "2";
  document.objects.insert(0x7003, variable);

  const CadDocument back = write_and_read(document);
  const Group* g = back.objects.find_as<Group>(0x7001);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->description, "doors");
  EXPECT_TRUE(g->unnamed);
  EXPECT_FALSE(g->selectable);
  const MLineStyle* m = back.objects.find_as<MLineStyle>(0x7002);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->name, "TWO");
  EXPECT_EQ(m->fill_color, CadColor::index(3));
  EXPECT_EQ(m->elements, mline.elements);
  // The test sets no start angle, so this compares the default one, with a tolerance of a few
  // units in the last place.
  EXPECT_DOUBLE_EQ(m->start_angle, mline.start_angle);
  const DictionaryVariable* v = back.objects.find_as<DictionaryVariable>(0x7003);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->value, "2");
  // The named object dictionary and the layouts of a new document come back
  // with their entries and names.
  for (const auto& [handle, object] : document.objects) {
    // The cast gives null for an object of another kind, so the loop passes over the group, style
    // and variable added above.
    if (const Dictionary* d = object.as<Dictionary>()) {
      const Dictionary* read = back.objects.find_as<Dictionary>(handle);
      ASSERT_NE(read, nullptr) << handle;
      EXPECT_EQ(read->entries.size(), d->entries.size()) << handle;
    }
    if (const Layout* l = object.as<Layout>()) {
      const Layout* read = back.objects.find_as<Layout>(handle);
      ASSERT_NE(read, nullptr) << handle;
      EXPECT_EQ(read->name, l->name);
      EXPECT_EQ(read->block_record, l->block_record);
      EXPECT_EQ(read->plot.plot_type, l->plot.plot_type);
    }
  }
}

}  // namespace
}  // namespace kestrand
