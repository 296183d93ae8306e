// The ACIS document's version numbers, the pre-7 normalisation that gives
// records of older data the value layout of version 7, and pre-7 models
// written as SAB: without those placeholders, as their version holds them.
#include <gtest/gtest.h>

#include <bit>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/dwg/sample_dwg.h"
#include "io/dwg/sample_dxf.h"
#include "io/dxf/pair_stream.h"
#include "io/dxf/reader/dxf_document_reader.h"
#include "support/acis_model.h"
#include "support/acis_sab.h"
#include "support/acis_sat.h"
#include "vorn/base/file.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

using Tokens = std::vector<AcisToken>;

AcisToken ptr(std::int32_t index) { return AcisToken::pointer(index); }
AcisToken zero() { return AcisToken::real_value(0.0); }

TEST(AcisPre7, VersionNumbersSplitIntoMajorMinorAndPatch) {
  struct Case {
    std::uint32_t number;
    std::uint32_t major, minor, patch;
  };
  for (const Case& c : {Case{700, 7, 0, 0}, Case{21800, 218, 0, 0}, Case{456, 4, 5, 6}, Case{21, 0, 2, 1}}) {
    AcisHeader header;
    header.set_version_number(c.number);
    EXPECT_EQ(header.version_major, c.major) << c.number;
    EXPECT_EQ(header.version_minor, c.minor) << c.number;
    EXPECT_EQ(header.version_point, c.patch) << c.number;
    EXPECT_EQ(header.version_number(), c.number);
  }
}

TEST(AcisPre7, PlaceholdersByBaseName) {
  const AcisToken word = AcisToken::word("forward");
  struct Case {
    const char* type_name;
    Tokens before;
    Tokens after;
  };
  const Case cases[] = {
      {"lump", {}, {ptr(-1)}},
      {"lump", {ptr(3), ptr(4)}, {ptr(3), ptr(-1), ptr(4)}},
      {"shell", {ptr(5)}, {ptr(5), ptr(-1)}},
      {"shell", {ptr(5), ptr(6), ptr(7)}, {ptr(5), ptr(6), ptr(-1), ptr(7)}},
      {"intcurve-curve", {word}, {ptr(-1), word}},
      {"spline-surface", {word}, {ptr(-1), word}},
      {"body", {ptr(1)}, {ptr(-1), ptr(1)}},
      {"transform", {}, {ptr(-1)}},
      // An edge whose first two values are not both pointers gets no parameters.
      {"edge", {ptr(1), word, ptr(2)}, {ptr(-1), ptr(1), word, ptr(2)}},
      // Two pointers alone: only the first parameter (the second needs 5 values).
      {"edge", {ptr(1), ptr(2)}, {ptr(-1), ptr(1), zero(), ptr(2)}},
      {"edge", {ptr(1), ptr(2), ptr(3), ptr(4), word},
       {ptr(-1), ptr(1), zero(), ptr(2), zero(), ptr(3), ptr(4), word}},
      // Three pointers: the first parameter makes five values, enough for the second.
      {"edge", {ptr(1), ptr(2), ptr(3)}, {ptr(-1), ptr(1), zero(), ptr(2), zero(), ptr(3)}},
      // A single value is not enough for the parameters.
      {"edge", {ptr(1)}, {ptr(-1), ptr(1)}},
      {"name_attrib-gen-attrib", {ptr(1), word}, {ptr(1), word}},
  };
  for (const Case& c : cases) {
    Tokens values = c.before;
    normalize_pre7_values(c.type_name, values);
    EXPECT_EQ(values, c.after) << c.type_name << " with " << c.before.size() << " values";
  }
}

// The stored version decides, as the reader decides: below 700 (also a stored
// number that reads as negative) the placeholders are left out, so the record
// reads back with the values it was written with; from 700 on all are written.
TEST(AcisPre7, SabVersionBoundaryMatchesTheReader) {
  const struct {
    std::uint32_t number;
    std::size_t body_values_written;
  } cases[] = {{699, 3}, {700, 4}, {0xFFFFFFFFu, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    AcisModel model;
    model.header.set_version_number(c.number);
    AcisRecord body;
    body.type_name = "body";
    body.tokens = {AcisToken::pointer(-1), AcisToken::pointer(1), AcisToken::pointer(-1), AcisToken::pointer(-1)};
    model.records.push_back(body);
    const std::vector<std::uint8_t> sab = write_sab(model);
    // Header, product texts and units take a fixed number of bytes here; the
    // body record's pointer tokens (type 12) are counted after its name.
    const std::string_view name = "\x0d\x04" "body";
    const auto at = std::search(sab.begin(), sab.end(), name.begin(), name.end());
    ASSERT_NE(at, sab.end());
    std::size_t pointers = 0;
    for (auto it = at + static_cast<std::ptrdiff_t>(name.size()) + 10; it < sab.end() && *it == 12; it += 5) ++pointers;
    EXPECT_EQ(pointers, c.body_values_written);
    const auto back = parse_sab(sab);
    ASSERT_TRUE(back.ok());
    ASSERT_EQ(back->model.records.size(), 1u);
    EXPECT_EQ(back->model.records[0].tokens.size(), 4u);
    EXPECT_EQ(write_sab(back->model), sab);
  }
}

// -- Pre-7 models written as SAB ----------------------------------------------------

// SAB bytes built token by token, independently of the writer.
struct Pre7SabBuilder {
  std::vector<std::uint8_t> bytes;
  Pre7SabBuilder& raw(std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  Pre7SabBuilder& u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  Pre7SabBuilder& type(std::uint8_t t) {
    bytes.push_back(t);
    return *this;
  }
  Pre7SabBuilder& text(std::uint8_t t, std::string_view s) {
    bytes.push_back(t);
    bytes.push_back(static_cast<std::uint8_t>(s.size()));
    return raw(s);
  }
  Pre7SabBuilder& real(double v) {
    type(6);
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    return u32(static_cast<std::uint32_t>(bits)).u32(static_cast<std::uint32_t>(bits >> 32));
  }
  Pre7SabBuilder& triple(std::uint8_t t, double x, double y, double z) {
    type(t);
    for (double v : {x, y, z}) {
      const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
      u32(static_cast<std::uint32_t>(bits)).u32(static_cast<std::uint32_t>(bits >> 32));
    }
    return *this;
  }
  Pre7SabBuilder& ptr(std::int32_t index) { return type(12).u32(static_cast<std::uint32_t>(index)); }
  // The name parts, the attribute pointer -1 and the history number -1.
  Pre7SabBuilder& record(std::string_view name) {
    for (std::size_t hyphen = name.find('-'); hyphen != std::string_view::npos; hyphen = name.find('-')) {
      text(14, name.substr(0, hyphen));
      name.remove_prefix(hyphen + 1);
    }
    return text(13, name).ptr(-1).type(4).u32(0xFFFFFFFFu);
  }
  Pre7SabBuilder& end() { return type(17); }
};

// A version-400 model as SAT text and its SAB twin, value for value; the
// pre-7 records carry none of the placeholders of version 7.
constexpr const char* kPre7Sat =
    "400 11 1 0\n"
    "8 kestrand 8 ACIS 4.0 24 Thu Jan 01 00:00:00 2023\n"
    "1 9.9999999999999995e-007 1e-010\n"
    "body $-1 $1 $-1 $5 #\n"
    "lump $-1 $-1 $2 $0 #\n"
    "shell $-1 $-1 $3 $1 #\n"
    "face $-1 $-1 $4 $2 $-1 $6 forward single #\n"
    "edge $-1 $8 $8 $-1 $7 forward #\n"
    "transform $-1 1 0 0 0 1 0 0 0 1 5 6 7 2 no_rotate no_reflect no_shear #\n"
    "plane-surface $-1 0 0 0 0 0 1 1 0 0 forward_v I I I I #\n"
    "straight-curve $-1 0 0 0 1 0 0 #\n"
    "vertex $-1 $4 $9 #\n"
    "point $-1 1 2 3 #\n"
    "eye_attrib $-1 $-1 $-1 $0 #\n"
    "End-of-ACIS-data\n";

std::vector<std::uint8_t> pre7_sab_twin() {
  Pre7SabBuilder b;
  b.raw("ACIS BinaryFile").u32(400).u32(11).u32(1).u32(0);
  b.text(7, "kestrand").text(7, "ACIS 4.0").text(7, "Thu Jan 01 00:00:00 2023").real(1).real(1e-6).real(1e-10);
  b.record("body").ptr(1).ptr(-1).ptr(5).end();
  b.record("lump").ptr(-1).ptr(2).ptr(0).end();
  b.record("shell").ptr(-1).ptr(3).ptr(1).end();
  b.record("face").ptr(-1).ptr(4).ptr(2).ptr(-1).ptr(6).type(11).type(11).end();
  b.record("edge").ptr(8).ptr(8).ptr(-1).ptr(7).type(11).end();
  b.record("transform").triple(20, 1, 0, 0).triple(20, 0, 1, 0).triple(20, 0, 0, 1).triple(20, 5, 6, 7).real(2);
  b.type(11).type(11).type(11).end();
  b.record("plane-surface").triple(19, 0, 0, 0).triple(20, 0, 0, 1).triple(20, 1, 0, 0);
  b.type(11).type(11).type(11).type(11).type(11).end();
  b.record("straight-curve").triple(19, 0, 0, 0).triple(20, 1, 0, 0).end();
  b.record("vertex").ptr(4).ptr(9).end();
  b.record("point").triple(19, 1, 2, 3).end();
  b.record("eye_attrib").ptr(-1).ptr(-1).ptr(0).end();
  b.text(14, "End").text(14, "of").text(14, "ACIS").text(13, "data");
  return b.bytes;
}

// One value as SAT and SAB readers both see it: a pointer, a number or a
// word; SAB positions and vectors give their three numbers. A surface's
// flags are compared as the logicals SAB stores: pre-7 text writes the first
// as "I" where the SAB reader names it "forward_v".
struct Pre7Atom {
  char kind;  // 'p' pointer, 'n' number, 'w' word
  double number = 0;
  std::string word;
  friend bool operator==(const Pre7Atom&, const Pre7Atom&) = default;
};

std::vector<Pre7Atom> pre7_atoms(const std::vector<AcisToken>& values) {
  std::vector<Pre7Atom> atoms;
  for (const AcisToken& t : values) {
    if (t.kind == AcisToken::Kind::Pointer) {
      atoms.push_back({'p', static_cast<double>(t.integer), {}});
    } else if (t.kind == AcisToken::Kind::True || t.kind == AcisToken::Kind::False) {
      atoms.push_back({'w', 0, t.kind == AcisToken::Kind::True ? "T" : "F"});
    } else if (t.kind == AcisToken::Kind::Position) {
      for (double v : t.xyz) atoms.push_back({'n', v, {}});
    } else if (t.kind == AcisToken::Kind::Sab && (t.sab.type == 19 || t.sab.type == 20 || t.sab.type == 22)) {
      for (std::size_t at = 0; at + 8 <= t.sab.data.size(); at += 8) {
        double v = 0;
        std::memcpy(&v, t.sab.data.data() + at, 8);
        atoms.push_back({'n', v, {}});
      }
    } else if (const std::optional<double> number = sab_value_is_numeric(t)) {
      atoms.push_back({'n', *number, {}});
    } else if (t.kind == AcisToken::Kind::CountedString) {
      atoms.push_back({'w', 0, t.text});
    } else if (const std::optional<std::string_view> text = sab_value_as_str(t)) {
      const bool is_true = *text == "I" || *text == "forward_v";
      const bool is_false = *text == "F" || *text == "reverse_v" || *text == "reversed_v";
      atoms.push_back({'w', 0, is_true ? "T" : is_false ? "F" : std::string(*text)});
    } else {
      atoms.push_back({'w', 0, sab_value_text(t)});
    }
  }
  return atoms;
}

// Empty when the bytes agree, else where they part and both sizes.
std::string pre7_byte_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a == b) return {};
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  return "differ from byte " + std::to_string(at) + " (sizes " + std::to_string(a.size()) + " and " +
         std::to_string(b.size()) + ")";
}

// The SAB model read back holds the same records as the model written; the
// first record that differs is reported.
void expect_sab_records_as_written(const AcisModel& written, const AcisModel& back) {
  EXPECT_EQ(back.header.version_number(), written.header.version_number());
  EXPECT_EQ(back.header.record_count, written.header.record_count);
  EXPECT_EQ(back.header.body_count, written.header.body_count);
  ASSERT_EQ(back.records.size(), written.records.size());
  for (std::size_t i = 0; i < written.records.size(); ++i) {
    const AcisRecord& w = written.records[i];
    const AcisRecord& b = back.records[i];
    if (b.type_name != w.type_name || b.link != w.link || b.link_value != w.link_value ||
        pre7_atoms(b.tokens) != pre7_atoms(w.tokens)) {
      ADD_FAILURE() << "record " << i << " " << w.type_name << ": " << w.tokens.size() << " values written, "
                    << b.type_name << " with " << b.tokens.size() << " values read back";
      return;
    }
  }
}

// The SAT text and its SAB twin write the same version-400 SAB, the twin's
// bytes exactly; the SAB reads back to the records of the text.
TEST(AcisPre7, ModelsWrittenAsSabHoldTheRecordsOfTheirVersion) {
  const std::vector<std::uint8_t> twin = pre7_sab_twin();
  const auto from_text = parse_sat(kPre7Sat);
  ASSERT_TRUE(from_text.ok());
  const auto from_sab = parse_sab(twin);
  ASSERT_TRUE(from_sab.ok());
  ASSERT_EQ(from_text->records.size(), 11u);
  struct Case {
    const char* source;
    const AcisModel& model;
  };
  for (const Case& c : {Case{"SAT", *from_text}, Case{"SAB", from_sab->model}}) {
    SCOPED_TRACE(c.source);
    const std::vector<std::uint8_t> written = write_sab(c.model);
    EXPECT_EQ(pre7_byte_difference(written, twin), "");
    const auto back = parse_sab(written);
    ASSERT_TRUE(back.ok());
    expect_sab_records_as_written(c.model, back->model);
    EXPECT_EQ(pre7_byte_difference(write_sab(back->model), written), "");
    // Written as SAT the SAB-read model gives the pre-7 text's records again.
    EXPECT_EQ(write_sat(back->model), write_sat(*from_text));
  }
}

std::optional<CadDocument> read_pre7_sample(const std::filesystem::path& path) {
  if (path.extension() == ".dwg") return read_sample_document(path);
  return read_sample_dxf_document(path);
}

const AcisData* pre7_acis_of(const CadEntity& entity) {
  if (const Solid3D* solid = entity.get_if<Solid3D>()) return &solid->acis;
  if (const Region* region = entity.get_if<Region>()) return &region->acis;
  if (const kestrand::Body* body = entity.get_if<kestrand::Body>()) return &body->acis;
  if (const Surface* surface = entity.get_if<Surface>()) return &surface->acis;
  return nullptr;
}

// Every pre-7 body of these drawings (R13, R14 and 2000 SAT data) written as
// SAB reads back to its records, and SAB written again is byte for byte the same.
TEST(AcisPre7, SampleBodiesWrittenAsSabComeBack) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  for (const char* name : {"ezdxf/exploration/acis/torus_r2000.dxf", "libredwg/test/test-data/2000/Cone.dwg",
                           "libredwg/test/test-data/2000/TS1.dwg", "libredwg/test/test-data/example_2000.dwg",
                           "libredwg/test/test-data/example_r13.dwg", "libredwg/test/test-data/example_r14.dwg"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path path = root / name;
    ASSERT_TRUE(std::filesystem::exists(path));
    const std::optional<CadDocument> document = read_pre7_sample(path);
    ASSERT_TRUE(document);
    std::size_t pre7_bodies = 0;
    for (const SharedEntity& entity : document->entities) {
      const AcisData* acis = pre7_acis_of(*entity);
      if (!acis || acis->is_binary || acis->is_empty()) continue;
      const auto model = parse_sat(acis->sat_text);
      if (!model.ok() || model->header.version_major >= 7) continue;
      ++pre7_bodies;
      SCOPED_TRACE(entity->common().handle);
      const std::vector<std::uint8_t> sab = write_sab(*model);
      const auto back = parse_sab(sab);
      ASSERT_TRUE(back.ok());
      expect_sab_records_as_written(*model, back->model);
      EXPECT_EQ(pre7_byte_difference(write_sab(back->model), sab), "");
    }
    EXPECT_GT(pre7_bodies, 0u);
  }
}

}  // namespace
}  // namespace kestrand
