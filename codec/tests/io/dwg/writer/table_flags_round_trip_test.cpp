// Table-record flags through write_dwg_file and back through the DWG reader,
// for every target release: a layer's on/off state beside its other flags,
// and the referenced, xref-resolved and xref-dependent flags of views, UCSs,
// viewports and dimension styles, and the xref-dependent flag of layers and
// text styles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/cad_document.h"
#include "io/dwg/dwg_reader.h"
#include "io/dwg/dwg_writer.h"
#include "io/dwg/version_class.h"

namespace kestrand {
namespace {

constexpr DwgVersion kTargets[] = {DwgVersion::AC1012, DwgVersion::AC1014, DwgVersion::AC1015,
                                   DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                                   DwgVersion::AC1027, DwgVersion::AC1032};

CadDocument read_written(const CadDocument& document) {
  auto written = write_dwg_file(document);
  EXPECT_TRUE(written.ok()) << written.error().message();
  if (!written.ok()) return {};
  DwgReadOptions options;
  options.input = written.value();
  auto read = read_dwg_file_entry(options);
  EXPECT_TRUE(read.ok()) << read.error().message();
  if (!read.ok()) return {};
  EXPECT_EQ(read.value().report.records_skipped, 0u);
  return std::move(read.value().document);
}

struct LayerCase {
  const char* name;
  bool off;
  bool frozen;
  bool locked;
  bool plot;
};

constexpr LayerCase kLayers[] = {
    {"Hidden", true, false, false, true},
    {"Shown", false, false, false, true},
    {"HiddenFrozen", true, true, true, false},
    {"ShownLocked", false, false, true, false},
};

TEST(DwgTableFlagsRoundTrip, LayersKeepTheirOnOffStateInEveryRelease) {
  for (DwgVersion target : kTargets) {
    SCOPED_TRACE(static_cast<int>(target));
    CadDocument document = new_document();
    document.version = target;
    std::uint64_t handle = 0x900;
    for (const LayerCase& c : kLayers) {
      LayerRecord layer = LayerRecord::named(c.name);
      layer.handle = handle++;
      layer.color = CadColor::index(5);
      layer.off = c.off;
      layer.frozen = c.frozen;
      layer.locked = c.locked;
      layer.plot = c.plot;
      ASSERT_TRUE(document.layers.add(layer).ok());
    }
    const CadDocument back = read_written(document);
    for (const LayerCase& c : kLayers) {
      SCOPED_TRACE(c.name);
      const LayerRecord* layer = back.layers.get(c.name);
      ASSERT_NE(layer, nullptr);
      EXPECT_EQ(layer->off, c.off);
      EXPECT_EQ(layer->frozen, c.frozen);
      EXPECT_EQ(layer->locked, c.locked);
      // R13/R14 layers store no plot flag: they always plot.
      EXPECT_EQ(layer->plot, dwg_version_class(target) == 1 || c.plot);
      EXPECT_EQ(layer->color, CadColor::index(5));
    }
    const LayerRecord* zero = back.layers.get("0");
    ASSERT_NE(zero, nullptr);
    EXPECT_FALSE(zero->off);
  }
}

struct XrefCase {
  const char* name;
  bool referenced;
  bool resolved;
  bool dependent;
};

// A record carries its flags unchanged up to R2004. From R2007 the file holds
// one word for both external-reference flags and none for the 64 flag: a
// record with either flag reads back dependent on a resolved reference, one
// with neither reads back with neither.
constexpr XrefCase kXrefCases[] = {
    {"Plain", false, false, false},       {"Used", true, false, false},
    {"XR|Resolved", false, true, true},   {"XR|Unresolved", true, false, true},
    {"ResolvedOnly", false, true, false},
};

template <typename Record>
void expect_flags(const Record* record, const XrefCase& c, DwgVersion target) {
  ASSERT_NE(record, nullptr);
  if (dwg_version_class(target) >= 4) {
    EXPECT_FALSE(record->referenced);
    EXPECT_EQ(record->xref_resolved, c.resolved || c.dependent);
    EXPECT_EQ(record->xref_dependent, c.resolved || c.dependent);
  } else {
    EXPECT_EQ(record->referenced, c.referenced);
    EXPECT_EQ(record->xref_resolved, c.resolved);
    EXPECT_EQ(record->xref_dependent, c.dependent);
  }
}

template <typename Record>
void set_flags(Record& record, const XrefCase& c, std::uint64_t handle) {
  record.name = c.name;
  record.handle = handle;
  record.referenced = c.referenced;
  record.xref_resolved = c.resolved;
  record.xref_dependent = c.dependent;
}

TEST(DwgTableFlagsRoundTrip, ViewUcsViewportAndDimStyleXrefFlagsInEveryRelease) {
  for (DwgVersion target : kTargets) {
    SCOPED_TRACE(static_cast<int>(target));
    CadDocument document = new_document();
    document.version = target;
    std::uint64_t handle = 0xA00;
    for (const XrefCase& c : kXrefCases) {
      ViewRecord view;
      set_flags(view, c, handle++);
      ASSERT_TRUE(document.views.add(view).ok());
      UcsRecord ucs;
      set_flags(ucs, c, handle++);
      ASSERT_TRUE(document.ucss.add(ucs).ok());
      VPortRecord vport = VPortRecord::named(c.name);
      set_flags(vport, c, handle++);
      ASSERT_TRUE(document.vports.add(vport).ok());
      DimStyleRecord style = DimStyleRecord::named(c.name);
      set_flags(style, c, handle++);
      ASSERT_TRUE(document.dim_styles.add(style).ok());
    }
    const CadDocument back = read_written(document);
    for (const XrefCase& c : kXrefCases) {
      SCOPED_TRACE(c.name);
      {
        SCOPED_TRACE("view");
        expect_flags(back.views.get(c.name), c, target);
      }
      {
        SCOPED_TRACE("ucs");
        expect_flags(back.ucss.get(c.name), c, target);
      }
      {
        SCOPED_TRACE("viewport");
        const VPortRecord* found = nullptr;
        for (const auto& [key, vport] : back.vports) {
          if (vport.name == c.name) found = &vport;
        }
        expect_flags(found, c, target);
      }
      {
        SCOPED_TRACE("dimension style");
        expect_flags(back.dim_styles.get(c.name), c, target);
      }
    }
  }
}

// Layers and text styles keep no 64 flag and no xref index: their head is the
// xref-dependent flag alone, a bit up to R2004 and the word 256 from R2007.
// The dependent records name the block of their external reference.
TEST(DwgTableFlagsRoundTrip, LayerAndTextStyleXrefDependenceInEveryRelease) {
  for (DwgVersion target : kTargets) {
    SCOPED_TRACE(static_cast<int>(target));
    CadDocument document = new_document();
    document.version = target;
    std::uint64_t handle = 0xB00;
    BlockRecord xref;
    xref.name = "XR";
    xref.handle = handle++;
    xref.is_xref = true;
    xref.xref_path = "xr.dwg";
    ASSERT_TRUE(document.block_records.add(xref).ok());
    for (const bool dependent : {true, false}) {
      LayerRecord layer = LayerRecord::named(dependent ? "XR|Walls" : "Walls");
      layer.handle = handle++;
      layer.xref_dependent = dependent;
      if (dependent) layer.xref_block_handle = xref.handle;
      ASSERT_TRUE(document.layers.add(layer).ok());
      TextStyleRecord style;
      style.name = dependent ? "XR|Notes" : "Notes";
      style.font_file = "txt";
      style.handle = handle++;
      style.xref_dependent = dependent;
      if (dependent) style.xref_block_handle = xref.handle;
      ASSERT_TRUE(document.text_styles.add(style).ok());
    }
    const CadDocument back = read_written(document);
    for (const bool dependent : {true, false}) {
      SCOPED_TRACE(dependent);
      const LayerRecord* layer = back.layers.get(dependent ? "XR|Walls" : "Walls");
      ASSERT_NE(layer, nullptr);
      EXPECT_EQ(layer->xref_dependent, dependent);
      const TextStyleRecord* style = back.text_styles.get(dependent ? "XR|Notes" : "Notes");
      ASSERT_NE(style, nullptr);
      EXPECT_EQ(style->xref_dependent, dependent);
    }
  }
}

}  // namespace
}  // namespace kestrand
