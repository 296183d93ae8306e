// Generated ASCII DXF drawings for the import benchmarks: layers, linetypes,
// a few blocks and many lines, polylines, circles, texts and block
// references; the mixed form adds hatches, dimensions, MTEXT and arcs; the
// full form writes lines, arcs, circles, polylines, texts and block
// references with the groups a CAD program writes on every record (handle,
// owner, subclass markers, right-aligned group codes, CR LF), about 177
// bytes a record.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::bench {

// Builds a complete DXF text in one string, section by section, then copies it out as bytes. The
// form chooses between two generators: plain and mixed share one loop and differ in how many
// entity kinds it cycles through, while full has its own writer that also links records by handle.
// Values come from the entity index alone, so equal arguments give equal drawings. Layers and
// blocks are written before the entities that name them, and their counts of 20 and 10 must stay
// in step with the remainders used later.
enum class DxfDrawingForm { plain, mixed, full };

// Declared ahead because the form overload below calls it before its definition.
inline std::vector<std::uint8_t> make_full_dxf_drawing(int entities);

inline std::vector<std::uint8_t> make_dxf_drawing(int entities, DxfDrawingForm form) {
  if (form == DxfDrawingForm::full) return make_full_dxf_drawing(entities);
  const bool mixed = form == DxfDrawingForm::mixed;
  std::string s;
  // The count is widened before multiplying, since 10 million entities at 260 bytes would overflow
  // an int. The reserve avoids repeated regrowth of a large string.
  s.reserve(static_cast<std::size_t>(entities) * (mixed ? 260 : 160) + 4096);
  auto tag = [&](int code, const std::string& value) {
    s += std::to_string(code);
    s += '\n';
    s += value;
    s += '\n';
  };
  tag(0, "SECTION");
  tag(2, "HEADER");
  tag(9, "$ACADVER");
  tag(1, "AC1015");
  tag(9, "$HANDSEED");
  tag(5, "FFFFFF");
  tag(0, "ENDSEC");
  tag(0, "SECTION");
  tag(2, "TABLES");
  tag(0, "TABLE");
  tag(2, "LAYER");
  for (int i = 0; i < 20; ++i) {
    tag(0, "LAYER");
    tag(2, "Layer" + std::to_string(i));
    tag(70, "0");
    // Colour numbers cycle through 1 to 7: layer 6 gets 7 and layer 7 starts again at 1.
    tag(62, std::to_string(1 + i % 7));
    tag(6, "Continuous");
  }
  tag(0, "ENDTAB");
  tag(0, "ENDSEC");
  tag(0, "SECTION");
  tag(2, "BLOCKS");
  for (int b = 0; b < 10; ++b) {
    tag(0, "BLOCK");
    tag(2, "B" + std::to_string(b));
    tag(70, "0");
    tag(10, "0.0");
    tag(20, "0.0");
    tag(30, "0.0");
    // Four parallel strokes from (k, 0) to (k + 1, 1). They lie on layer 0, whose block content
    // takes the layer of the reference that inserts it.
    for (int k = 0; k < 4; ++k) {
      tag(0, "LINE");
      tag(8, "0");
      tag(10, std::to_string(k));
      tag(20, "0.0");
      tag(11, std::to_string(k + 1));
      tag(21, "1.0");
    }
    tag(0, "ENDBLK");
  }
  tag(0, "ENDSEC");
  tag(0, "SECTION");
  tag(2, "ENTITIES");
  char hex[32];
  // Sets how many cases of the switch are reachable: plain stops at case 4, mixed adds 5 to 7 and
  // the default, which serves remainder 8.
  const int kinds = mixed ? 9 : 5;
  for (int i = 0; i < entities; ++i) {
    // The handle follows the index, so it is unique among the entities: index 10 gives 100A. It
    // stays below the $HANDSEED value for up to about 16.7 million entities.
    std::snprintf(hex, sizeof hex, "%X", 0x1000 + i);
    const std::string layer = "Layer" + std::to_string(i % 20);
    // x grows without end while y restarts every 1000 entities: index 1003 gives x 501.5 and y
    // 0.75.
    const std::string x = std::to_string(i * 0.5), y = std::to_string((i % 1000) * 0.25);
    switch (i % kinds) {
      case 0:
        tag(0, "LINE");
        tag(5, hex);
        tag(8, layer);
        tag(10, x);
        tag(20, y);
        tag(30, "0.0");
        tag(11, x);
        tag(21, "100.0");
        tag(31, "0.0");
        break;
      case 1:
        tag(0, "LWPOLYLINE");
        tag(5, hex);
        tag(8, layer);
        // Group 90 announces the vertex count, so it must match the four passes of the loop below.
        // Flag 1 in group 70 closes the outline.
        tag(90, "4");
        tag(70, "1");
        for (int k = 0; k < 4; ++k) {
          tag(10, std::to_string(i + k));
          tag(20, std::to_string(k * 2));
        }
        break;
      case 2:
        tag(0, "CIRCLE");
        tag(5, hex);
        tag(8, layer);
        tag(10, x);
        tag(20, y);
        tag(40, "2.5");
        break;
      case 3:
        tag(0, "TEXT");
        tag(5, hex);
        tag(8, layer);
        tag(10, x);
        tag(20, y);
        tag(40, "2.5");
        tag(1, "Room " + std::to_string(i));
        break;
      case 4:
        tag(0, "INSERT");
        tag(5, hex);
        tag(8, layer);
        // The remainder keeps the name within B0 to B9, the blocks defined above.
        tag(2, "B" + std::to_string(i % 10));
        tag(10, x);
        tag(20, y);
        break;
      case 5:
        tag(0, "ARC");
        tag(5, hex);
        tag(8, layer);
        tag(10, x);
        tag(20, y);
        tag(40, "3.0");
        tag(50, "15.0");
        tag(51, "200.0");
        break;
      case 6:
        tag(0, "MTEXT");
        tag(5, hex);
        tag(8, layer);
        tag(10, x);
        tag(20, y);
        tag(40, "2.0");
        tag(41, "40.0");
        tag(71, "1");
        tag(1, "\\fArial|b1;Note " + std::to_string(i) + "\\Psecond line");
        break;
      case 7:
        tag(0, "HATCH");
        tag(5, hex);
        tag(8, layer);
        tag(100, "AcDbHatch");
        // This first point is the hatch's elevation. Group 10 is used again for the boundary
        // vertices, so only the order of the groups tells them apart.
        tag(10, "0.0");
        tag(20, "0.0");
        tag(30, "0.0");
        tag(2, "SOLID");
        tag(70, "1");
        tag(71, "0");
        tag(91, "1");
        tag(92, "2");
        tag(72, "0");
        tag(73, "1");
        // Four vertices follow, the corners of a 4 by 3 rectangle. Index 7 spans (3.5, 1.75) to
        // (7.5, 4.75).
        tag(93, "4");
        tag(10, x);
        tag(20, y);
        tag(10, std::to_string(i * 0.5 + 4));
        tag(20, y);
        tag(10, std::to_string(i * 0.5 + 4));
        tag(20, std::to_string((i % 1000) * 0.25 + 3));
        tag(10, x);
        tag(20, std::to_string((i % 1000) * 0.25 + 3));
        tag(97, "0");
        tag(75, "0");
        tag(76, "1");
        tag(98, "0");
        break;
      default:
        tag(0, "DIMENSION");
        tag(5, hex);
        tag(8, layer);
        tag(100, "AcDbDimension");
        tag(10, x);
        tag(20, "10.0");
        tag(11, x);
        tag(21, "12.0");
        tag(70, "32");
        tag(1, "");
        tag(3, "Standard");
        tag(100, "AcDbAlignedDimension");
        tag(13, x);
        tag(23, "0.0");
        // The second measured point lies 10 units right of the first, so index 8 measures from x 4
        // to x 14.
        tag(14, std::to_string(i * 0.5 + 10));
        tag(24, "0.0");
        tag(100, "AcDbRotatedDimension");
        break;
    }
  }
  tag(0, "ENDSEC");
  tag(0, "EOF");
  // Copies the text into the vector, so both buffers exist for a moment and peak memory is about
  // twice the drawing.
  return {s.begin(), s.end()};
}

// The scoped enum does not convert to bool, so the two overloads can't be confused. A call with
// just a count lands here and gives the plain form.
inline std::vector<std::uint8_t> make_dxf_drawing(int entities, bool mixed = false) {
  return make_dxf_drawing(entities, mixed ? DxfDrawingForm::mixed : DxfDrawingForm::plain);
}

inline std::vector<std::uint8_t> make_full_dxf_drawing(int entities) {
  std::string s;
  s.reserve(static_cast<std::size_t>(entities) * 185 + 8192);
  // Group codes right-aligned in three columns and CR LF line ends, as CAD
  // programs write them.
  auto tag = [&](int code, std::string_view value) {
    // Sixteen characters hold any int with CR LF and the terminator, so n is the true length. Code
    // 0 becomes two spaces and a 0.
    char head[16];
    const int n = std::snprintf(head, sizeof head, "%3d\r\n", code);
    s.append(head, static_cast<std::size_t>(n));
    s += value;
    s += "\r\n";
  };
  char hex[32];
  // The view points into the one shared buffer and the next call overwrites it. Use it at once, as
  // the tag calls do, or copy it.
  auto handle = [&](unsigned value) -> std::string_view {
    const int n = std::snprintf(hex, sizeof hex, "%X", value);
    return {hex, static_cast<std::size_t>(n)};
  };
  // Table and block handles run from 20 to 79 in hex, above the fixed 1, 2, 1E and 1F.
  unsigned next_handle = 0x20;
  const std::string model_record = "1F";
  tag(0, "SECTION");
  tag(2, "HEADER");
  tag(9, "$ACADVER");
  tag(1, "AC1015");
  tag(9, "$HANDSEED");
  tag(5, "FFFFFF");
  tag(0, "ENDSEC");
  tag(0, "SECTION");
  tag(2, "TABLES");
  tag(0, "TABLE");
  tag(2, "LAYER");
  tag(5, "2");
  tag(330, "0");
  tag(100, "AcDbSymbolTable");
  // The declared record count, which equals the number of layers the loop writes.
  tag(70, "20");
  for (int i = 0; i < 20; ++i) {
    tag(0, "LAYER");
    tag(5, handle(next_handle++));
    tag(330, "2");
    tag(100, "AcDbSymbolTableRecord");
    tag(100, "AcDbLayerTableRecord");
    tag(2, "Layer" + std::to_string(i));
    tag(70, "0");
    tag(62, std::to_string(1 + i % 7));
    tag(6, "Continuous");
  }
  tag(0, "ENDTAB");
  tag(0, "TABLE");
  tag(2, "BLOCK_RECORD");
  tag(5, "1");
  tag(330, "0");
  tag(100, "AcDbSymbolTable");
  // Twelve records: model space, paper space and the ten named blocks.
  tag(70, "12");
  const auto block_record = [&](std::string_view own, const std::string& name) {
    tag(0, "BLOCK_RECORD");
    tag(5, own);
    tag(330, "1");
    tag(100, "AcDbSymbolTableRecord");
    tag(100, "AcDbBlockTableRecord");
    tag(2, name);
  };
  block_record(model_record, "*Model_Space");
  block_record("1E", "*Paper_Space");
  std::vector<std::string> block_records;
  for (int b = 0; b < 10; ++b) {
    // Stores a copy of the handle as a string, because the blocks written later need it as their
    // owner after the shared buffer has changed.
    block_records.emplace_back(handle(next_handle++));
    block_record(block_records.back(), "B" + std::to_string(b));
  }
  tag(0, "ENDTAB");
  tag(0, "ENDSEC");
  tag(0, "SECTION");
  tag(2, "BLOCKS");
  for (int b = 0; b < 10; ++b) {
    tag(0, "BLOCK");
    tag(5, handle(next_handle++));
    tag(330, block_records[static_cast<std::size_t>(b)]);
    tag(100, "AcDbEntity");
    tag(8, "0");
    tag(100, "AcDbBlockBegin");
    tag(2, "B" + std::to_string(b));
    tag(70, "0");
    tag(10, "0.0");
    tag(20, "0.0");
    tag(30, "0.0");
    for (int k = 0; k < 4; ++k) {
      tag(0, "LINE");
      tag(5, handle(next_handle++));
      tag(330, block_records[static_cast<std::size_t>(b)]);
      tag(100, "AcDbEntity");
      tag(8, "0");
      tag(100, "AcDbLine");
      tag(10, std::to_string(k));
      tag(20, "0.0");
      tag(30, "0.0");
      tag(11, std::to_string(k + 1));
      tag(21, "1.0");
      tag(31, "0.0");
    }
    tag(0, "ENDBLK");
    tag(5, handle(next_handle++));
    tag(330, block_records[static_cast<std::size_t>(b)]);
    tag(100, "AcDbEntity");
    tag(8, "0");
    tag(100, "AcDbBlockEnd");
  }
  tag(0, "ENDSEC");
  tag(0, "SECTION");
  tag(2, "ENTITIES");
  // Jumps clear of the table and block handles. Each entity takes one handle, so entity i gets
  // 1000 hex plus i.
  next_handle = 0x1000;
  for (int i = 0; i < entities; ++i) {
    const std::string layer = "Layer" + std::to_string(i % 20);
    const std::string x = std::to_string(1000.0 + i * 0.5), y = std::to_string(500.0 + (i % 1000) * 0.25);
    // Must come first in each case, since group 0 opens a new record and the groups after it
    // belong to that record. The owner is the model space block record.
    const auto common = [&](std::string_view type, std::string_view subclass) {
      tag(0, type);
      tag(5, handle(next_handle++));
      tag(330, model_record);
      tag(100, "AcDbEntity");
      tag(8, layer);
      tag(100, subclass);
    };
    switch (i % 6) {
      case 0:
        common("LINE", "AcDbLine");
        tag(10, x);
        tag(20, y);
        tag(30, "0.0");
        tag(11, std::to_string(1100.0 + i * 0.5));
        tag(21, "600.0");
        tag(31, "0.0");
        break;
      case 1:
        common("ARC", "AcDbCircle");
        tag(10, x);
        tag(20, y);
        tag(30, "0.0");
        tag(40, "3.0");
        // An arc is written as circle data, centre and radius, followed by its own marker and the
        // two angles.
        tag(100, "AcDbArc");
        tag(50, "15.0");
        tag(51, "200.0");
        break;
      case 2:
        common("CIRCLE", "AcDbCircle");
        tag(10, x);
        tag(20, y);
        tag(30, "0.0");
        tag(40, "2.5");
        break;
      case 3:
        common("LWPOLYLINE", "AcDbPolyline");
        tag(90, "4");
        tag(70, "1");
        tag(43, "0.0");
        for (int k = 0; k < 4; ++k) {
          tag(10, std::to_string(1000.0 + i + k));
          tag(20, std::to_string(500.0 + k * 2));
        }
        break;
      case 4:
        common("TEXT", "AcDbText");
        tag(10, x);
        tag(20, y);
        tag(30, "0.0");
        tag(40, "2.5");
        tag(1, "Room " + std::to_string(i));
        tag(100, "AcDbText");
        break;
      default:
        common("INSERT", "AcDbBlockReference");
        // This case sees only odd indexes (5, 11, 17, ...), so the references use the odd-numbered
        // blocks.
        tag(2, "B" + std::to_string(i % 10));
        tag(10, x);
        tag(20, y);
        tag(30, "0.0");
        break;
    }
  }
  tag(0, "ENDSEC");
  tag(0, "EOF");
  return {s.begin(), s.end()};
}

}  // namespace vorn::bench
