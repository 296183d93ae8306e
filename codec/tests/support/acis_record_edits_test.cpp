// The placement-transform record, the records kept for output and the
// completion and order of records before writing.
#include <gtest/gtest.h>

#include "support/acis_model.h"

namespace kestrand {
namespace {

// Builds small ACIS models in memory and checks the edits made to them before they are written.
// Pointer tokens and links hold record indices, so inserting, dropping or moving a record is
// checked together with the renumbering of whatever points at it. The helper here sets only a name
// and tokens; a test sets index, link or source text itself where the edit has to carry or clear
// them. The tests go from adding a placement, through dropping records, to appending missing
// trailing values and putting bodies first.
AcisRecord record(std::string name, std::vector<AcisToken> tokens) {
  AcisRecord r;
  r.type_name = std::move(name);
  r.tokens = std::move(tokens);
  return r;
}

// Reduces a model to its type names in record order, so one comparison shows both which records
// are present and where they stand.
std::vector<std::string> names_of(const AcisModel& model) {
  std::vector<std::string> out;
  for (const AcisRecord& r : model.records) out.push_back(r.type_name);
  return out;
}

TEST(AcisTransformEdit, NewRecordGoesBeforeTheEndMarker) {
  AcisModel model;
  // The fourth token of a body is the slot for its transform pointer, so four tokens are the
  // fewest that let the body take one.
  const std::vector<AcisToken> four(4, AcisToken::pointer(-1));
  model.records = {record("body", four), record("lump", four), record("shell", four),
                   record("End-of-ACIS-data", {})};
  model.records[0].source_text = "body $-1 $-1 $-1 $-1 #";
  add_acis_transform_record(model, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 5}, 1);
  EXPECT_EQ(names_of(model), (std::vector<std::string>{"body", "lump", "shell", "transform", "End-of-ACIS-data"}));
  // The new record takes index 3, where the end marker stood, and the body's last pointer is set
  // to that index.
  EXPECT_EQ(model.records[0].tokens[3], AcisToken::pointer(3));
  EXPECT_EQ(model.header.record_count, 5u);
  const AcisRecord& t = model.records[3];
  EXPECT_EQ(t.index, 3);
  EXPECT_EQ(t.link, -1);
  EXPECT_EQ(t.link_value, -1);
  EXPECT_FALSE(t.name_head);
  EXPECT_FALSE(t.source_text);
  // One leading pointer, nine matrix values, three of translation, the scale and three words make
  // 17. The translation therefore sits at 10 to 12, which puts its z of 5 at index 12, and the
  // scale at 13.
  ASSERT_EQ(t.tokens.size(), 17u);
  EXPECT_EQ(t.tokens[0], AcisToken::pointer(-1));
  EXPECT_EQ(t.tokens[12], AcisToken::real_value(5));
  EXPECT_EQ(t.tokens[13], AcisToken::real_value(1));

  // A second placement only replaces the tokens of that record.
  model.header.record_count = 99;
  // The count of 99 disagrees with the five records on purpose: a second call that inserted or
  // recounted would change it.
  const AcisModel before = model;
  add_acis_transform_record(model, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {7, 0, 0}, 1);
  EXPECT_EQ(model.header.record_count, 99u);
  EXPECT_EQ(model.records.size(), before.records.size());
  EXPECT_EQ(model.records[0], before.records[0]);
  EXPECT_EQ(model.records[3].tokens[10], AcisToken::real_value(7));

  // A body of three tokens keeps them, and a later body is never touched.
  AcisModel short_body;
  // The first body has no fourth token to hold the pointer. The second has one, but must not be
  // used in its place.
  short_body.records = {record("body", std::vector<AcisToken>(3, AcisToken::pointer(-1))), record("body", four)};
  add_acis_transform_record(short_body, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {}, 1);
  EXPECT_EQ(short_body.records[0].tokens, std::vector<AcisToken>(3, AcisToken::pointer(-1)));
  EXPECT_EQ(short_body.records[1].tokens, four);
}

TEST(AcisTransformEdit, RotationReflectionAndShearWords) {
  struct Case {
    std::array<double, 9> a;
    double s;
    const char* rotate;
    const char* reflect;
    const char* shear;
  };
  // An off-diagonal value of 1e-11 still counts as zero, while 2e-10 does not. Shear depends on
  // the rows being perpendicular: the quarter turn rotates without shear, rows 1 1 0 and 0 1 0
  // have a dot product of 1 and shear, and unequal diagonal values 5, 3, 1 do neither. A negative
  // determinant or a negative scale gives a reflection.
  const Case cases[] = {
      {{1, 1e-11, 0, 0, 1, 0, 0, 0, 1}, 1, "no_rotate", "no_reflect", "no_shear"},
      {{1, 2e-10, 0, 0, 1, 0, 0, 0, 1}, 1, "rotate", "no_reflect", "shear"},
      {{1, 0, 0, 0, 1, 0, 0, 0, -1}, 1, "no_rotate", "reflect", "no_shear"},
      {{1, 1, 0, 0, 1, 0, 0, 0, 1}, 1, "rotate", "no_reflect", "shear"},
      {{1, 0, 0, 0, 1, 0, 0, 0, 1}, -1, "no_rotate", "reflect", "no_shear"},
      {{0, -1, 0, 1, 0, 0, 0, 0, 1}, 1, "rotate", "no_reflect", "no_shear"},
      {{5, 0, 0, 0, 3, 0, 0, 0, 1}, 1, "no_rotate", "no_reflect", "no_shear"},
  };
  for (const Case& c : cases) {
    AcisModel model;
    // The model has no body and no end marker, yet the transform is still added, as record 0.
    add_acis_transform_record(model, c.a, {}, c.s);
    const std::vector<AcisToken>& t = model.records.at(0).tokens;
    EXPECT_EQ(t.at(14), AcisToken::word(c.rotate)) << c.a[1] << " " << c.s;
    EXPECT_EQ(t.at(15), AcisToken::word(c.reflect)) << c.a[1] << " " << c.s;
    EXPECT_EQ(t.at(16), AcisToken::word(c.shear)) << c.a[1] << " " << c.s;
  }
}

TEST(AcisRecordsForWrite, KeepFlagsAndRenumbering) {
  struct Case {
    const char* name;
    bool kept;
  };
  // The ending alone does not decide for attributes: both adesk ones stay while the gen one goes.
  // A name that merely contains "surface", such as surfacex, is dropped.
  const Case cases[] = {{"cone-surface", true},          {"straight-curve", true}, {"plane-surface", true},
                        {"color-adesk-attrib", true},    {"truecolor-adesk-attrib", true},
                        {"name_attrib-gen-attrib", false}, {"End-of-ACIS-data", false}, {"asmheader", true},
                        {"surfacex", false},             {"transform", true}};
  for (const Case& c : cases) EXPECT_EQ(keep_acis_record_for_write(record(c.name, {})), c.kept) << c.name;

  AcisModel model;
  model.header.units = 25.4;
  model.records = {record("body", {AcisToken::pointer(-1), AcisToken::pointer(1), AcisToken::pointer(2),
                                   AcisToken::pointer(7)}),
                   record("name_attrib-gen-attrib", {AcisToken::pointer(0)}),
                   record("lump", {AcisToken::pointer(1), AcisToken::pointer(0)})};
  model.records[2].index = 2;
  model.records[2].link = 1;
  // With no record to drop, the model stays as it is: units remain 25.4, and even pointers 2 and
  // 7, beyond its two records, are not cleared.
  AcisModel nothing_dropped;
  nothing_dropped.header.units = 25.4;
  nothing_dropped.records = {model.records[0], model.records[2]};
  const AcisModel untouched = nothing_dropped;
  prepare_acis_model_for_write(nothing_dropped);
  EXPECT_EQ(nothing_dropped.header.units, 25.4);
  EXPECT_EQ(nothing_dropped.records, untouched.records);

  prepare_acis_model_for_write(model);
  EXPECT_EQ(names_of(model), (std::vector<std::string>{"body", "lump"}));
  // Dropping record 1 moves the lump from 2 to 1. Pointer 1 named the dropped record and pointer 7
  // no record at all, so both become -1, while pointer 2 becomes 1.
  EXPECT_EQ(model.records[0].tokens, (std::vector<AcisToken>{AcisToken::pointer(-1), AcisToken::pointer(-1),
                                                             AcisToken::pointer(1), AcisToken::pointer(-1)}));
  EXPECT_EQ(model.records[1].index, 1);
  // The link named the dropped record and is cleared in the same way as a pointer token.
  EXPECT_EQ(model.records[1].link, -1);
  EXPECT_EQ(model.records[1].tokens, (std::vector<AcisToken>{AcisToken::pointer(-1), AcisToken::pointer(0)}));
  EXPECT_EQ(model.header.units, 1.0);
  EXPECT_EQ(model.header.record_count, 2u);
}

TEST(AcisRecordsForWrite, TrailingValuesAndBodiesFirst) {
  const AcisToken p = AcisToken::pointer(-1);
  const AcisToken i = AcisToken::word("I");
  struct Case {
    AcisRecord record;
    std::optional<std::vector<AcisToken>> appended;
  };
  // An empty optional means there is nothing to append. An edge of eight values gains one, and at
  // nine it is left alone, so completing it twice adds nothing more.
  const Case cases[] = {
      {record("edge", std::vector<AcisToken>(8, p)), std::vector<AcisToken>{AcisToken::counted_string("unknown")}},
      {record("edge", std::vector<AcisToken>(9, p)), std::nullopt},
      {record("straight-curve", {p, AcisToken::position(0, 0, 0), AcisToken::position(1, 0, 0)}),
       std::vector<AcisToken>{i, i}},
      {record("straight-curve", {p, AcisToken::position(0, 0, 0), i, i}), std::nullopt},
      {record("cone-surface", {p, AcisToken::word("a"), AcisToken::word("b")}),
       std::vector<AcisToken>{AcisToken::word("forward"), i, i, i, i}},
      {record("cone-surface", {p, AcisToken::word("a"), AcisToken::word("b"), AcisToken::word("c")}), std::nullopt},
      {record("plane-surface", {AcisToken::word("first"), AcisToken::real_value(1)}),
       std::vector<AcisToken>{AcisToken::word("forward_v"), i, i, i, i}},
      {record("lump", {p}), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(acis_trailing_tokens(c.record), c.appended) << c.record.type_name;

  AcisModel model;
  model.records = {record("lump", {AcisToken::pointer(1), AcisToken::pointer(2)}),
                   record("body", {AcisToken::pointer(-1), AcisToken::pointer(0), AcisToken::pointer(9)}),
                   record("shell", {AcisToken::pointer(0)})};
  model.records[1].link = 0;
  model.records[0].source_text = "lump $1 $2 #";
  const std::optional<AcisModel> out = reorder_acis_records(model);
  ASSERT_TRUE(out);
  EXPECT_EQ(names_of(*out), (std::vector<std::string>{"body", "lump", "shell"}));
  // The body moves from 1 to 0 and the lump from 0 to 1, so pointer 0 becomes 1. Pointer 9 names
  // no record and is kept, unlike in the dropping step, which sets such pointers to -1.
  EXPECT_EQ(out->records[0].tokens,
            (std::vector<AcisToken>{AcisToken::pointer(-1), AcisToken::pointer(1), AcisToken::pointer(9)}));
  EXPECT_EQ(out->records[0].link, 1);
  EXPECT_EQ(out->records[1].tokens, (std::vector<AcisToken>{AcisToken::pointer(0), AcisToken::pointer(2)}));
  EXPECT_EQ(out->records[1].index, 1);
  // The stored text still names the old indices 1 and 2, while the tokens now hold 0 and 2, so it
  // has to go.
  EXPECT_FALSE(out->records[1].source_text);
  EXPECT_EQ(out->header.body_count, 1u);
  // With bodies counted and nothing to complete, the model is written unchanged.
  model.header.body_count = 1;
  EXPECT_FALSE(reorder_acis_records(model));
  model.header.body_count = 0;
  model.header.set_version_number(600);
  // At version number 600 a body count of zero does not start the reordering.
  EXPECT_FALSE(reorder_acis_records(model));

  // Completion alone keeps the order and the body count; only the completed
  // record loses its source text.
  AcisModel counted;
  // A nonzero body count turns the reordering off, so the lump may stay ahead of the body.
  counted.header.body_count = 1;
  counted.records = {record("lump", {AcisToken::pointer(1)}),
                     record("body", {AcisToken::pointer(-1), AcisToken::pointer(0)}),
                     record("straight-curve", {p, AcisToken::position(0, 0, 0), AcisToken::position(1, 0, 0)})};
  counted.records[0].source_text = "lump $1 #";
  counted.records[2].source_text = "straight-curve $-1 0 0 0 1 0 0 #";
  const std::optional<AcisModel> completed = reorder_acis_records(counted);
  ASSERT_TRUE(completed);
  EXPECT_EQ(names_of(*completed), (std::vector<std::string>{"lump", "body", "straight-curve"}));
  EXPECT_EQ(completed->records[0], counted.records[0]);
  // Three values plus the two appended "I" words.
  EXPECT_EQ(completed->records[2].tokens.size(), 5u);
  EXPECT_FALSE(completed->records[2].source_text);
  EXPECT_EQ(completed->header.body_count, 1u);
}

}  // namespace
}  // namespace kestrand
