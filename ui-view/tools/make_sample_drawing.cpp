// Writes the sample drawing the repository ships (samples/vorn-sample.dxf): a
// small floor plan in millimetres that shows what the viewer draws. Model
// space holds walls, a solid and a pattern hatch, centre lines in a dashed
// linetype, room names in Latin and Cyrillic letters, room tags (a block with
// attributes), furniture, linear dimensions scaled for the plan (DIMSCALE 50)
// and a paragraph of notes (MTEXT). Two A4 layouts frame the plan: "Floor
// plan" shows it through a viewport at 1:50, "Details" shows the kitchen at
// 1:20 beside a door and window schedule (a table); both carry a title block
// whose texts are attributes. Every text style uses DejaVu Sans, which the
// setup installs. Run with the output path; without one the DXF goes to
// standard output.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Points = std::vector<std::pair<double, double>>;

// Builds a DXF text in memory as pairs of lines, a group code and then its value. Each call
// appends at once and nothing is reordered, so the order of calls is the order in the file. The
// entity methods start with entity(), which leaves the record open for the fields of its own
// subclass; those must follow before the next code 0 begins another record.
class Dxf {
 public:
  void g(int code, const std::string& value) { out_ << code << "\n" << value << "\n"; }
  // Twelve significant digits keep the coordinates exact enough while whole values stay short:
  // 50.0 is written as 50 and 0.625 as 0.625.
  void g(int code, double value) {
    std::ostringstream s;
    s.precision(12);
    s << value;
    g(code, s.str());
  }
  // Flags and counts go through here because an int given to g() would convert to double and be
  // formatted with twelve significant digits.
  void gi(int code, int value) { g(code, std::to_string(value)); }
  // DXF keeps y and z at the x code plus 10 and plus 20, so code 11 yields 11, 21 and 31. Z is
  // fixed at zero, which makes the drawing flat.
  void point(int code, double x, double y) {
    g(code, x);
    g(code + 10, y);
    g(code + 20, 0.0);
  }
  // Each call uses up a number, so a handle must be fetched once and written once. The first is
  // "100", the next "101". Since the calls run in a fixed order, the same handles come out on each
  // run.
  std::string handle() {
    char b[16];
    std::snprintf(b, sizeof b, "%X", next_++);
    return b;
  }
  // Writes the part common to graphical entities. The owner is the handle of the block record that
  // holds the entity. No colour or linetype is written, so both come from the layer, which is how
  // lines on "Axes" get their dashes.
  void entity(const char* type, const std::string& layer, const std::string& owner, bool paper = false) {
    g(0, type);
    g(5, handle());
    g(330, owner);
    g(100, "AcDbEntity");
    // Code 67 marks an entity of the ENTITIES section as paper space. Entities inside a BLOCK
    // leave it out, since the block itself says where they belong.
    if (paper) gi(67, 1);
    g(8, layer);
  }
  void polyline(const std::string& layer, const std::string& owner, const Points& pts, bool closed,
                bool paper = false) {
    entity("LWPOLYLINE", layer, owner, paper);
    g(100, "AcDbPolyline");
    // The vertex count comes before the vertices and must match the pairs written below.
    gi(90, static_cast<int>(pts.size()));
    gi(70, closed ? 1 : 0);
    for (const auto& [x, y] : pts) {
      g(10, x);
      g(20, y);
    }
  }
  void line(const std::string& layer, const std::string& owner, double x1, double y1, double x2, double y2) {
    entity("LINE", layer, owner);
    g(100, "AcDbLine");
    point(10, x1, y1);
    point(11, x2, y2);
  }
  void circle(const std::string& layer, const std::string& owner, double x, double y, double r) {
    entity("CIRCLE", layer, owner);
    g(100, "AcDbCircle");
    point(10, x, y);
    g(40, r);
  }
  // A single-line text; `centred` places it by its middle point.
  void text(const std::string& layer, const std::string& owner, double x, double y, double h,
            const std::string& s, bool paper = false, bool centred = false) {
    entity("TEXT", layer, owner, paper);
    g(100, "AcDbText");
    point(10, x, y);
    g(40, h);
    g(1, s);
    if (centred) {
      // Horizontal centring takes its position from the second point, code 11, so that point is
      // written along with the flag.
      gi(72, 1);
      point(11, x, y);
    }
    // A TEXT record carries the AcDbText marker twice; the vertical alignment, code 73, belongs
    // after the second one, apart from code 72 above.
    g(100, "AcDbText");
    if (centred) gi(73, 2);
  }
  // Attachment 1 is the top left, so y is the upper edge and the paragraph runs downwards, wrapped
  // at `width`.
  void mtext(const std::string& layer, const std::string& owner, double x, double y, double h, double width,
             const std::string& s) {
    entity("MTEXT", layer, owner);
    g(100, "AcDbMText");
    point(10, x, y);
    g(40, h);
    g(41, width);
    gi(71, 1);
    gi(72, 1);
    g(1, s);
    g(7, "Standard");
  }
  // Writes one closed boundary without holes, either filled solid or with ANSI31 lines. The points
  // are the corners in order, with the first not repeated.
  void hatch(const std::string& layer, const std::string& owner, const Points& pts, bool solid) {
    entity("HATCH", layer, owner);
    g(100, "AcDbHatch");
    point(10, 0.0, 0.0);
    g(210, 0.0);
    g(220, 0.0);
    g(230, 1.0);
    g(2, solid ? "SOLID" : "ANSI31");
    gi(70, solid ? 1 : 0);
    gi(71, 0);
    gi(91, 1);
    // Boundary type 3 is external (1) plus polyline (2). The polyline form explains the next
    // fields: no bulges, closed, then the vertex count and bare x, y pairs.
    gi(92, 3);
    gi(72, 0);
    gi(73, 1);
    gi(93, static_cast<int>(pts.size()));
    for (const auto& [x, y] : pts) {
      g(10, x);
      g(20, y);
    }
    gi(97, 0);
    gi(75, 0);
    gi(76, 1);
    // Only a pattern fill has angle, scale and line definitions; a solid one goes straight on to
    // the seed point count.
    if (!solid) {
      g(52, 0.0);
      g(41, 40.0);
      gi(77, 0);
      gi(78, 1);
      g(53, 45.0);
      g(43, 0.0);
      g(44, 0.0);
      // The offset to the next line is stored already scaled: 2.2450640303 x 40 is about 89.8 each
      // way. Across lines at 45 degrees that gives a spacing of 127 mm in the model, or 2.54 mm on
      // paper at 1:50. The factor 40 must stay equal to the scale in code 41.
      g(45, -2.2450640303 * 40.0);
      g(46, 2.2450640303 * 40.0);
      gi(79, 0);
    }
    gi(98, 0);
  }
  // A horizontal linear dimension between two points, its line at `line_y`,
  // drawn with the "Standard" dimension style.
  void dimension(const std::string& owner, double x1, double y1, double x2, double y2, double line_y) {
    entity("DIMENSION", "Dimensions", owner);
    g(100, "AcDbDimension");
    // The definition point sets the height of the dimension line. The text's middle goes halfway
    // along and 100 units above it: for 0 to 8000 at -800 that is (4000, -700).
    point(10, x2, line_y);
    point(11, (x1 + x2) / 2, line_y + 100.0);
    gi(70, 0);
    g(1, "");
    g(3, "Standard");
    g(100, "AcDbAlignedDimension");
    point(13, x1, y1);
    point(14, x2, y2);
    // Angle 0 measures along x only, so a difference between y1 and y2 does not change the
    // measured length.
    g(50, 0.0);
    g(100, "AcDbRotatedDimension");
  }
  // A viewport on paper: its centre and size in millimetres, the model point
  // it centres on and the model height it spans (which sets its scale).
  void viewport(const std::string& owner, int id, double cx, double cy, double w, double h, double view_x,
                double view_y, double view_height, bool in_block) {
    entity("VIEWPORT", "Viewports", owner, !in_block);
    g(100, "AcDbViewport");
    point(10, cx, cy);
    g(40, w);
    g(41, h);
    gi(68, 1);
    gi(69, id);
    g(12, view_x);
    g(22, view_y);
    point(16, 0.0, 0.0);
    g(36, 1.0);
    point(17, 0.0, 0.0);
    g(42, 50.0);
    g(45, view_height);
    g(51, 0.0);
    gi(90, 32864);
  }
  // A block reference whose attributes follow it, each given by tag, value,
  // position and height.
  struct Attribute {
    std::string tag, value;
    double x, y, h;
  };
  void insert(const std::string& layer, const std::string& owner, const std::string& block, double x,
              double y, const std::vector<Attribute>& attributes, bool paper) {
    entity("INSERT", layer, owner, paper);
    g(100, "AcDbBlockReference");
    // Announces that attributes follow, so the reader expects ATTRIB records up to a SEQEND. That
    // is why SEQEND is written even for an empty list.
    gi(66, 1);
    g(2, block);
    point(10, x, y);
    for (const Attribute& a : attributes) {
      entity("ATTRIB", layer, owner, paper);
      g(100, "AcDbText");
      // Attributes are stored at their final place, not in block coordinates. The title text at
      // (4, 28) in a block inserted at (187, 10) is written at (191, 38).
      point(10, x + a.x, y + a.y);
      g(40, a.h);
      g(1, a.value);
      g(7, "Standard");
      g(100, "AcDbAttribute");
      g(2, a.tag);
      gi(70, 0);
    }
    entity("SEQEND", layer, owner, paper);
  }
  // Defines an attribute within a block, between block_begin() and block_end(). The value here is
  // the default; what a reference shows comes from the ATTRIB that insert() writes.
  void attdef(const std::string& owner, const Attribute& a, const std::string& prompt) {
    entity("ATTDEF", "0", owner);
    g(100, "AcDbText");
    point(10, a.x, a.y);
    g(40, a.h);
    g(1, a.value);
    g(7, "Standard");
    g(100, "AcDbAttributeDefinition");
    g(3, prompt);
    g(2, a.tag);
    gi(70, 0);
  }
  // A table of text cells: its top-left corner, column widths, row heights,
  // and the rows' texts; a row of one text spans every column.
  void table(const std::string& layer, const std::string& owner, double x, double y,
             const std::vector<double>& widths, double row_height, double text_height,
             const std::vector<std::vector<std::string>>& rows) {
    entity("ACAD_TABLE", layer, owner);
    g(100, "AcDbBlockReference");
    point(10, x, y);
    g(100, "AcDbTable");
    gi(280, 0);
    point(11, 1.0, 0.0);
    gi(90, 22);
    gi(91, static_cast<int>(rows.size()));
    gi(92, static_cast<int>(widths.size()));
    // One height per row and one width per column come before the cells, and their numbers must
    // agree with the two counts above.
    for (std::size_t r = 0; r < rows.size(); ++r) g(141, row_height);
    for (const double w : widths) g(142, w);
    for (const auto& row : rows)
      for (std::size_t c = 0; c < widths.size(); ++c) {
        gi(171, 1);
        gi(172, 0);
        // In a row of one text the first cell takes the full merge width and the others are
        // flagged as merged into it. With three columns, the heading's cells carry spans of 3, 1
        // and 1 and merged flags of 0, 1 and 1.
        const bool spans = row.size() == 1 && c == 0;
        gi(173, row.size() == 1 && c > 0 ? 1 : 0);
        gi(174, 0);
        gi(175, spans ? static_cast<int>(widths.size()) : 1);
        gi(176, 1);
        gi(91, 0);
        gi(178, 0);
        g(145, 0.0);
        gi(170, 5);
        g(140, text_height);
        g(1, c < row.size() ? row[c] : std::string());
      }
  }
  std::string str() const { return out_.str(); }

 private:
  std::ostringstream out_;
  // Starts above the handles written out by hand, such as "5", "1F" or "24", so generated ones
  // cannot collide with them. A new fixed handle must stay below 100 hex and differ from the
  // others.
  int next_ = 0x100;
};

// Corners run counter-clockwise from (x0, y0) when x0 < x1 and y0 < y1. The first is not repeated,
// so the outline needs `closed` set to get its fourth side.
Points rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

void header(Dxf& d) {
  d.g(0, "SECTION");
  d.g(2, "HEADER");
  d.g(9, "$ACADVER");
  d.g(1, "AC1015");
  d.g(9, "$INSUNITS");
  // Unit 4 is the millimetre; the measurement setting below selects metric.
  d.gi(70, 4);
  d.g(9, "$MEASUREMENT");
  d.gi(70, 1);
  d.g(9, "$DWGCODEPAGE");
  d.g(3, "ANSI_1252");
  d.g(9, "$DIMSCALE");
  d.g(40, 50.0);
  d.g(9, "$LTSCALE");
  // Multiplies the linetype patterns: the 50.8 unit period of CENTER becomes 1016 mm in the model,
  // about 20 mm on paper at 1:50.
  d.g(40, 20.0);
  // Linetype dashes are model lengths in viewports too, so the 1:50 and 1:20
  // views show the centre lines dashed at their scale.
  d.g(9, "$PSLTSCALE");
  d.gi(70, 0);
  d.g(9, "$TEXTSTYLE");
  d.g(7, "Standard");
  d.g(9, "$DIMSTYLE");
  d.g(2, "Standard");
  d.g(0, "ENDSEC");
}

// Opens a symbol table, which the caller fills and closes with ENDTAB. The handle is a fixed one
// and the count should match the records that follow.
void table_start(Dxf& d, const char* name, const char* handle, int count) {
  d.g(0, "TABLE");
  d.g(2, name);
  d.g(5, handle);
  d.g(100, "AcDbSymbolTable");
  d.gi(70, count);
}

// Starts a record with a generated handle. Dimension styles and block records don't use it: the
// former keep their handle in code 105, the latter need handles known in advance.
void record_start(Dxf& d, const char* type, const char* subclass) {
  d.g(0, type);
  d.g(5, d.handle());
  d.g(100, "AcDbSymbolTableRecord");
  d.g(100, subclass);
}

void linetypes(Dxf& d) {
  struct LinetypeDef {
    const char* name;
    const char* description;
    // Positive lengths are dashes and negative ones gaps; an empty pattern is a continuous line.
    std::vector<double> pattern;
  };
  const std::vector<LinetypeDef> defs = {{"ByBlock", "", {}},
                                         {"ByLayer", "", {}},
                                         {"Continuous", "Solid line", {}},
                                         {"CENTER", "Center ____ _ ____ _ ____", {31.75, -6.35, 6.35, -6.35}},
                                         {"DASHED", "Dashed __ __ __ __", {12.7, -6.35}}};
  table_start(d, "LTYPE", "5", static_cast<int>(defs.size()));
  for (const LinetypeDef& l : defs) {
    record_start(d, "LTYPE", "AcDbLinetypeTableRecord");
    d.g(2, l.name);
    d.gi(70, 0);
    d.g(3, l.description);
    d.gi(72, 65);
    d.gi(73, static_cast<int>(l.pattern.size()));
    double length = 0.0;
    // The total counts gaps by their absolute value: CENTER gives 31.75 + 6.35 + 6.35 + 6.35 =
    // 50.8.
    for (const double v : l.pattern) length += v < 0 ? -v : v;
    d.g(40, length);
    for (const double v : l.pattern) {
      d.g(49, v);
      d.gi(74, 0);
    }
  }
  d.g(0, "ENDTAB");
}

void layers(Dxf& d) {
  // Layers carry the colour and linetype for everything drawn on them. The names must match those
  // passed to the entity methods, and each linetype must be one that linetypes() defines.
  struct LayerDef {
    const char* name;
    int color;
    const char* linetype;
  };
  const std::vector<LayerDef> defs = {
      {"0", 7, "Continuous"},        {"Walls", 7, "Continuous"},      {"Text", 7, "Continuous"},
      {"Hatching", 8, "Continuous"}, {"Dimensions", 1, "Continuous"}, {"Furniture", 30, "Continuous"},
      {"Axes", 150, "CENTER"},       {"Tags", 7, "Continuous"},       {"Viewports", 8, "Continuous"}};
  table_start(d, "LAYER", "2", static_cast<int>(defs.size()));
  for (const LayerDef& layer : defs) {
    record_start(d, "LAYER", "AcDbLayerTableRecord");
    d.g(2, layer.name);
    d.gi(70, 0);
    d.gi(62, layer.color);
    d.g(6, layer.linetype);
  }
  d.g(0, "ENDTAB");
}

void text_styles(Dxf& d) {
  table_start(d, "STYLE", "3", 1);
  record_start(d, "STYLE", "AcDbTextStyleTableRecord");
  d.g(2, "Standard");
  d.gi(70, 0);
  // A height of 0 leaves the style without a fixed height, so each text's own code 40 applies.
  d.g(40, 0.0);
  d.g(41, 1.0);
  d.g(50, 0.0);
  d.gi(71, 0);
  d.g(42, 2.5);
  d.g(3, "DejaVuSans.ttf");
  d.g(4, "");
  d.g(0, "ENDTAB");
}

// The plan's dimensions: 2.5 mm texts and arrows on paper at 1:50.
void dim_styles(Dxf& d) {
  table_start(d, "DIMSTYLE", "A", 1);
  d.g(0, "DIMSTYLE");
  // DIMSTYLE is the table whose records hold their handle in code 105, because code 5 had another
  // meaning there.
  d.g(105, d.handle());
  d.g(100, "AcDbSymbolTableRecord");
  d.g(100, "AcDbDimStyleTableRecord");
  d.g(2, "Standard");
  d.gi(70, 0);
  // Scales the sizes below, which are paper millimetres: a 2.5 mm arrow or text becomes 125 mm in
  // the model and 2.5 mm again at 1:50. Keep it in step with $DIMSCALE in the header.
  d.g(40, 50.0);
  d.g(41, 2.5);
  d.g(42, 0.625);
  d.g(44, 1.25);
  d.g(140, 2.5);
  d.g(147, 0.625);
  // Puts the text above the dimension line; the next field drops the decimals, so lengths read as
  // whole millimetres.
  d.gi(77, 1);
  d.gi(271, 0);
  d.g(0, "ENDTAB");
}

// Block record handles, fixed beforehand because they are referred to from several places: the
// record itself, the BLOCK and ENDBLK, the owner field of the entities and the LAYOUT object. They
// must agree everywhere.
struct Records {
  std::string model = "1F", paper = "1E", paper2 = "1D", title = "1C", tag = "1B";
};

void block_records(Dxf& d, const Records& r) {
  table_start(d, "BLOCK_RECORD", "1", 5);
  for (const auto& [name, h] : {std::pair<std::string, std::string>{"*Model_Space", r.model},
                                {"*Paper_Space", r.paper},
                                {"*Paper_Space0", r.paper2},
                                {"TITLE", r.title},
                                {"ROOMTAG", r.tag}}) {
    d.g(0, "BLOCK_RECORD");
    d.g(5, h);
    d.g(100, "AcDbSymbolTableRecord");
    d.g(100, "AcDbBlockTableRecord");
    d.g(2, name);
  }
  d.g(0, "ENDTAB");
}

// Opens a block that must be closed by block_end() with the same record handle. Entities written
// in between belong to the block and should name that record as their owner.
void block_begin(Dxf& d, const std::string& name, const std::string& record) {
  d.g(0, "BLOCK");
  d.g(5, d.handle());
  d.g(330, record);
  d.g(100, "AcDbEntity");
  d.g(8, "0");
  d.g(100, "AcDbBlockBegin");
  d.g(2, name);
  // Flag 2 says the block holds attribute definitions. It is chosen by name, so another block with
  // attributes must be added here.
  d.gi(70, name == "TITLE" || name == "ROOMTAG" ? 2 : 0);
  d.point(10, 0.0, 0.0);
  d.g(3, name);
}

void block_end(Dxf& d, const std::string& record) {
  d.g(0, "ENDBLK");
  d.g(5, d.handle());
  d.g(330, record);
  d.g(100, "AcDbEntity");
  d.g(8, "0");
  d.g(100, "AcDbBlockEnd");
}

// The title block's attributes, relative to its lower-left corner (100 x 40 mm).
std::vector<Dxf::Attribute> title_attributes(const std::string& title, const std::string& scale,
                                             const std::string& sheet) {
  // The block definition and both sheets take their tags and positions from here, so a changed
  // position moves the text in all of them. The cells are those ruled by title_block(): 0 to 12,
  // 12 to 24 split at x = 50, and 24 to 40.
  return {{"TITLE", title, 4, 28, 5},
          {"SCALE", scale, 4, 16, 3},
          {"SHEET", sheet, 52, 16, 3},
          {"PROJECT", "Vorn sample house", 4, 4, 3}};
}

void title_block(Dxf& d, const Records& r) {
  block_begin(d, "TITLE", r.title);
  d.polyline("0", r.title, rect(0, 0, 100, 40), true);
  d.polyline("0", r.title, {{0, 12}, {100, 12}}, false);
  d.polyline("0", r.title, {{0, 24}, {100, 24}}, false);
  d.polyline("0", r.title, {{50, 12}, {50, 24}}, false);
  for (const Dxf::Attribute& a : title_attributes("TITLE", "1:1", "1 of 1")) d.attdef(r.title, a, a.tag);
  block_end(d, r.title);
}

// A room tag: a circle with the room's number in it.
void room_tag_block(Dxf& d, const Records& r) {
  block_begin(d, "ROOMTAG", r.tag);
  d.circle("0", r.tag, 0, 0, 220);
  // At height 150 and y = -75 the digits run from -75 to 75, centred on the circle. The tags
  // placed in model_space() repeat this position and must change with it.
  d.attdef(r.tag, {"NUMBER", "00", -130, -75, 150}, "Room number");
  block_end(d, r.tag);
}

// Draws what the two sheets share: a frame 10 mm inside the A4 edge, the heading and the title
// block. At (187, 10) the 100 mm wide block ends at x = 287, flush with the frame's lower right
// corner.
void paper_sheet(Dxf& d, const std::string& owner, bool in_block, const std::string& heading,
                 const std::vector<Dxf::Attribute>& title) {
  d.polyline("0", owner, rect(10, 10, 287, 200), true, !in_block);
  d.text("Text", owner, 20, 188, 6, heading, !in_block);
  d.insert("0", owner, "TITLE", 187, 10, title, !in_block);
}

// Draws the plan at full size, one unit per millimetre, with the outer corner of the house at the
// origin. The order matters for overlaps only; no entity refers to another.
void model_space(Dxf& d, const std::string& m) {
  // Outer walls 300 mm thick, an inner wall with a door opening.
  d.polyline("Walls", m, rect(0, 0, 8000, 5000), true);
  d.polyline("Walls", m, rect(300, 300, 7700, 4700), true);
  // The partition's two faces lie 150 mm apart, and each is broken from y = 2200 to 3100 for a 900
  // mm door.
  d.polyline("Walls", m, {{4500, 300}, {4500, 2200}}, false);
  d.polyline("Walls", m, {{4500, 3100}, {4500, 4700}}, false);
  d.polyline("Walls", m, {{4650, 300}, {4650, 2200}}, false);
  d.polyline("Walls", m, {{4650, 3100}, {4650, 4700}}, false);
  d.hatch("Hatching", m, {{0, 0}, {8000, 0}, {8000, 300}, {0, 300}}, true);
  d.hatch("Hatching", m, {{300, 300}, {4500, 300}, {4500, 4700}, {300, 4700}}, false);
  // Centre lines of the structural grid.
  d.line("Axes", m, -600, 2500, 8600, 2500);
  // x = 4575 is the middle of the partition, between its faces at 4500 and 4650; the line above
  // runs at half the house's depth of 5000.
  d.line("Axes", m, 4575, -300, 4575, 5600);
  d.polyline("Furniture", m, rect(5200, 3400, 7200, 4400), true);
  d.polyline("Furniture", m, rect(5200, 800, 6200, 1800), true);
  for (const auto& [x, y] : Points{{5500, 3600}, {6900, 3600}, {5500, 4200}, {6900, 4200}})
    d.circle("Furniture", m, x, y, 150);
  d.text("Text", m, 2400, 3300, 250, "LIVING ROOM", false, true);
  d.text("Text", m, 2400, 2950, 200, "\xD0\x93\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8\xD0\xBD\xD0\xB0\xD1\x8F",
         false,
         true);  // "Гостиная"
  d.text("Text", m, 6200, 2700, 250, "KITCHEN", false, true);
  d.text("Text", m, 6200, 2350, 200, "\xD0\x9A\xD1\x83\xD1\x85\xD0\xBD\xD1\x8F", false, true);  // "Кухня"
  d.text("Text", m, 5300, 4500, 120, "Table 2000 x 1000");
  d.insert("Tags", m, "ROOMTAG", 1000, 4000, {{"NUMBER", "01", -130, -75, 150}}, false);
  d.insert("Tags", m, "ROOMTAG", 7200, 1200, {{"NUMBER", "02", -130, -75, 150}}, false);
  // The overall length lies furthest out, at -800, with the two partial ones nearer the wall at
  // -450: 4500 and 3350, leaving out the 150 mm partition.
  d.dimension(m, 0, 0, 8000, 0, -800);
  d.dimension(m, 0, 0, 4500, 0, -450);
  d.dimension(m, 4650, 0, 8000, 0, -450);
  // In MTEXT, \L underlines within its braces and \P starts a new paragraph. The top edge at -1300
  // lies below the Floor plan viewport, which reaches down to -1000.
  d.mtext("Text", m, 0, -1300, 140, 8000,
          "{\\LGENERAL NOTES}\\P"
          "1. Dimensions are in millimetres. The plan is drawn full size and shown at 1:50 on the Floor plan "
          "sheet and in part at 1:20 on the Details sheet.\\P"
          "2. Outer walls are 300 mm thick, the partition 150 mm; the living room floor is hatched.\\P"
          "3. Door and window sizes are listed in the schedule on the Details sheet.");
}

// Links names to sheets in steps: the root dictionary points to the layout dictionary, that one to
// the three LAYOUT objects, and each of these to its block record. The handles given here must
// match those written in the loop below.
void layouts(Dxf& d, const Records& r) {
  d.g(0, "DICTIONARY");
  d.g(5, "C");
  d.g(100, "AcDbDictionary");
  d.g(3, "ACAD_LAYOUT");
  d.g(350, "1A");
  d.g(0, "DICTIONARY");
  d.g(5, "1A");
  d.g(330, "C");
  d.g(100, "AcDbDictionary");
  d.g(3, "Model");
  d.g(350, "22");
  d.g(3, "Floor plan");
  d.g(350, "23");
  d.g(3, "Details");
  d.g(350, "24");
  struct LayoutDef {
    const char* handle;
    const char* name;
    // Position of the tab; 0 is the model.
    int tab;
    std::string record;
  };
  for (const LayoutDef& l : {LayoutDef{"22", "Model", 0, r.model},
                             {"23", "Floor plan", 1, r.paper},
                             {"24", "Details", 2, r.paper2}}) {
    d.g(0, "LAYOUT");
    d.g(5, l.handle);
    d.g(330, "1A");
    d.g(100, "AcDbPlotSettings");
    d.g(1, "");
    d.g(2, "None");
    d.g(4, "ISO_A4_(297.00_x_210.00_MM)");
    d.g(44, 297.0);
    d.g(45, 210.0);
    d.gi(72, 1);
    d.gi(74, 5);
    d.g(100, "AcDbLayout");
    d.g(1, l.name);
    d.gi(70, 1);
    d.gi(71, l.tab);
    d.g(10, 0.0);
    d.g(20, 0.0);
    d.g(11, 297.0);
    d.g(21, 210.0);
    // The second 330, after the AcDbLayout marker, names the block record with the layout's
    // contents, unlike the first, which names the owning dictionary.
    d.g(330, l.record);
  }
}

// Assembles the sections in DXF order: header, tables, blocks, entities, objects. Styles, layers
// and blocks are thus defined before the entities that use them by name.
std::string sample() {
  Dxf d;
  const Records r;
  header(d);

  d.g(0, "SECTION");
  d.g(2, "TABLES");
  linetypes(d);
  layers(d);
  text_styles(d);
  dim_styles(d);
  block_records(d, r);
  d.g(0, "ENDSEC");

  d.g(0, "SECTION");
  d.g(2, "BLOCKS");
  for (const auto& [name, h] :
       {std::pair<std::string, std::string>{"*Model_Space", r.model}, {"*Paper_Space", r.paper}}) {
    // These two blocks stay empty because their contents are written in the ENTITIES section, told
    // apart by the paper flag.
    block_begin(d, name, h);
    block_end(d, h);
  }
  title_block(d, r);
  room_tag_block(d, r);
  // The second layout's sheet lives in its own block: the kitchen at 1:20
  // (a 168 x 98 mm window on 3360 x 1960 mm) and the schedule.
  block_begin(d, "*Paper_Space0", r.paper2);
  // Viewport 1 stands for the sheet itself: it covers the whole A4 page and spans 210 units over
  // 210 mm, a scale of 1:1. Viewports onto the model are numbered from 2.
  d.viewport(r.paper2, 1, 148.5, 105, 297, 210, 148.5, 105, 210, true);
  paper_sheet(d, r.paper2, true, "KITCHEN 1:20", title_attributes("DETAILS", "1:20", "2 of 2"));
  // Shows x from 4495 to 7855 and y from 2895 to 4855 of the model. On paper it ends at x = 185,
  // which leaves room for the table from 195 to 267.
  d.viewport(r.paper2, 2, 101, 120, 168, 98, 6175, 3875, 1960, true);
  d.table("Text", r.paper2, 195, 180, {15, 40, 17}, 8, 3,
          {{"Door and window schedule"},
           {"Mark", "Size (mm)", "Count"},
           {"D1", "900 x 2100", "2"},
           {"W1", "1500 x 1400", "4"},
           {"W2", "900 x 1400", "2"}});
  block_end(d, r.paper2);
  d.g(0, "ENDSEC");

  d.g(0, "SECTION");
  d.g(2, "ENTITIES");
  model_space(d, r.model);
  // The first layout's sheet, drawn in paper space (A4 landscape, millimetres):
  // the whole plan at 1:50 (a 176 x 128 mm window on 8800 x 6400 mm).
  d.viewport(r.paper, 1, 148.5, 105, 297, 210, 148.5, 105, 210, false);
  paper_sheet(d, r.paper, false, "GROUND FLOOR PLAN 1:50", title_attributes("FLOOR PLAN", "1:50", "1 of 2"));
  // Shows x from -400 to 8400 and y from -1000 to 5400, so the dimension lines at -800 fit in. On
  // paper it covers y from 50 to 178, just above the title block and below the heading.
  d.viewport(r.paper, 2, 103, 114, 176, 128, 4000, 2200, 6400, false);
  d.g(0, "ENDSEC");

  d.g(0, "SECTION");
  d.g(2, "OBJECTS");
  layouts(d, r);
  d.g(0, "ENDSEC");
  d.g(0, "EOF");
  return d.str();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string text = sample();
  if (argc < 2) {
    std::cout << text;
    return 0;
  }
  // Binary mode keeps the line ends as plain \n on each platform.
  std::ofstream out(argv[1], std::ios::binary);
  out << text;
  // If the file can't be opened the stream is already in a failed state, the write does nothing,
  // and the exit code is 1.
  return out ? 0 : 1;
}
