// Writes the sample drawing the repository ships (samples/vorn-sample.dxf): a
// small floor plan in millimetres with walls, texts, a solid and a pattern
// hatch, linear dimensions, and two paper-space layouts with title blocks.
// Run with the output path; without one the DXF goes to standard output.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class Dxf {
 public:
  void g(int code, const std::string& value) { out_ << code << "\n" << value << "\n"; }
  void g(int code, double value) {
    std::ostringstream s;
    s.precision(12);
    s << value;
    g(code, s.str());
  }
  void gi(int code, int value) { g(code, std::to_string(value)); }
  std::string handle() {
    char b[16];
    std::snprintf(b, sizeof b, "%X", next_++);
    return b;
  }
  void entity(const char* type, const std::string& layer, const std::string& owner, bool paper = false) {
    g(0, type);
    g(5, handle());
    g(330, owner);
    g(100, "AcDbEntity");
    if (paper) gi(67, 1);
    g(8, layer);
  }
  void polyline(const std::string& layer, const std::string& owner, const std::vector<std::pair<double, double>>& pts,
                bool closed, bool paper = false) {
    entity("LWPOLYLINE", layer, owner, paper);
    g(100, "AcDbPolyline");
    gi(90, static_cast<int>(pts.size()));
    gi(70, closed ? 1 : 0);
    for (const auto& [x, y] : pts) {
      g(10, x);
      g(20, y);
    }
  }
  void text(const std::string& layer, const std::string& owner, double x, double y, double h, const std::string& s,
            bool paper = false) {
    entity("TEXT", layer, owner, paper);
    g(100, "AcDbText");
    g(10, x);
    g(20, y);
    g(30, 0.0);
    g(40, h);
    g(1, s);
    g(100, "AcDbText");
  }
  void hatch(const std::string& layer, const std::string& owner, const std::vector<std::pair<double, double>>& pts,
             bool solid) {
    entity("HATCH", layer, owner);
    g(100, "AcDbHatch");
    g(10, 0.0);
    g(20, 0.0);
    g(30, 0.0);
    g(210, 0.0);
    g(220, 0.0);
    g(230, 1.0);
    g(2, solid ? "SOLID" : "ANSI31");
    gi(70, solid ? 1 : 0);
    gi(71, 0);
    gi(91, 1);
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
    if (!solid) {
      g(52, 0.0);
      g(41, 40.0);
      gi(77, 0);
      gi(78, 1);
      g(53, 45.0);
      g(43, 0.0);
      g(44, 0.0);
      g(45, -2.2450640303);
      g(46, 2.2450640303);
      gi(79, 0);
    }
    gi(98, 0);
  }
  void dimension(const std::string& owner, double x1, double y1, double x2, double y2, double line_y, double angle) {
    entity("DIMENSION", "Dimensions", owner);
    g(100, "AcDbDimension");
    g(10, x2);
    g(20, line_y);
    g(30, 0.0);
    g(11, (x1 + x2) / 2);
    g(21, line_y + 60.0);
    g(31, 0.0);
    gi(70, 0);
    g(1, "");
    g(3, "Standard");
    g(100, "AcDbAlignedDimension");
    g(13, x1);
    g(23, y1);
    g(33, 0.0);
    g(14, x2);
    g(24, y2);
    g(34, 0.0);
    g(50, angle);
    g(100, "AcDbRotatedDimension");
  }
  std::string str() const { return out_.str(); }

 private:
  std::ostringstream out_;
  int next_ = 0x100;
};

std::vector<std::pair<double, double>> rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

std::string sample() {
  Dxf d;
  d.g(0, "SECTION");
  d.g(2, "HEADER");
  d.g(9, "$ACADVER");
  d.g(1, "AC1015");
  d.g(9, "$INSUNITS");
  d.gi(70, 4);
  d.g(9, "$MEASUREMENT");
  d.gi(70, 1);
  d.g(9, "$DWGCODEPAGE");
  d.g(3, "ANSI_1252");
  d.g(0, "ENDSEC");

  const std::string model_record = "1F", paper_record = "1E", paper2_record = "1D";
  d.g(0, "SECTION");
  d.g(2, "TABLES");
  d.g(0, "TABLE");
  d.g(2, "LAYER");
  d.g(5, "2");
  d.gi(70, 6);
  struct LayerDef {
    const char* name;
    int color;
  };
  for (const LayerDef& layer : {LayerDef{"0", 7}, {"Walls", 7}, {"Text", 2}, {"Hatching", 8}, {"Dimensions", 1},
                               {"Furniture", 4}}) {
    d.g(0, "LAYER");
    d.g(5, d.handle());
    d.g(100, "AcDbSymbolTableRecord");
    d.g(100, "AcDbLayerTableRecord");
    d.g(2, layer.name);
    d.gi(70, 0);
    d.gi(62, layer.color);
    d.g(6, "Continuous");
  }
  d.g(0, "ENDTAB");
  d.g(0, "TABLE");
  d.g(2, "BLOCK_RECORD");
  d.g(5, "1");
  d.gi(70, 3);
  for (const auto& [name, h] : {std::pair<std::string, std::string>{"*Model_Space", model_record},
                               {"*Paper_Space", paper_record}, {"*Paper_Space0", paper2_record}}) {
    d.g(0, "BLOCK_RECORD");
    d.g(5, h);
    d.g(100, "AcDbSymbolTableRecord");
    d.g(100, "AcDbBlockTableRecord");
    d.g(2, name);
  }
  d.g(0, "ENDTAB");
  d.g(0, "ENDSEC");

  d.g(0, "SECTION");
  d.g(2, "BLOCKS");
  for (const auto& [name, h] : {std::pair<std::string, std::string>{"*Model_Space", model_record},
                               {"*Paper_Space", paper_record}}) {
    d.g(0, "BLOCK");
    d.g(5, d.handle());
    d.g(330, h);
    d.g(100, "AcDbEntity");
    d.g(8, "0");
    d.g(100, "AcDbBlockBegin");
    d.g(2, name);
    d.gi(70, 0);
    d.g(10, 0.0);
    d.g(20, 0.0);
    d.g(30, 0.0);
    d.g(3, name);
    d.g(0, "ENDBLK");
    d.g(5, d.handle());
    d.g(330, h);
    d.g(100, "AcDbEntity");
    d.g(8, "0");
    d.g(100, "AcDbBlockEnd");
  }
  // The second layout's sheet: its frame and title live in its own block.
  d.g(0, "BLOCK");
  d.g(5, d.handle());
  d.g(330, paper2_record);
  d.g(100, "AcDbEntity");
  d.g(8, "0");
  d.g(100, "AcDbBlockBegin");
  d.g(2, "*Paper_Space0");
  d.gi(70, 0);
  d.g(10, 0.0);
  d.g(20, 0.0);
  d.g(30, 0.0);
  d.g(3, "*Paper_Space0");
  d.polyline("0", paper2_record, rect(10, 10, 287, 200), true);
  d.polyline("0", paper2_record, rect(187, 10, 287, 40), true);
  d.text("Text", paper2_record, 192, 28, 5, "DETAILS");
  d.text("Text", paper2_record, 192, 16, 3, "Sheet 2 of 2");
  d.text("Text", paper2_record, 20, 180, 6, "Door and window schedule");
  d.g(0, "ENDBLK");
  d.g(5, d.handle());
  d.g(330, paper2_record);
  d.g(100, "AcDbEntity");
  d.g(8, "0");
  d.g(100, "AcDbBlockEnd");
  d.g(0, "ENDSEC");

  d.g(0, "SECTION");
  d.g(2, "ENTITIES");
  // Outer walls 300 mm thick, an inner wall and a door opening.
  d.polyline("Walls", model_record, rect(0, 0, 8000, 5000), true);
  d.polyline("Walls", model_record, rect(300, 300, 7700, 4700), true);
  d.polyline("Walls", model_record, {{4500, 300}, {4500, 2200}}, false);
  d.polyline("Walls", model_record, {{4500, 3100}, {4500, 4700}}, false);
  d.polyline("Walls", model_record, {{4650, 300}, {4650, 2200}}, false);
  d.polyline("Walls", model_record, {{4650, 3100}, {4650, 4700}}, false);
  d.hatch("Hatching", model_record, {{0, 0}, {8000, 0}, {8000, 300}, {0, 300}}, true);
  d.hatch("Hatching", model_record, {{300, 300}, {4500, 300}, {4500, 4700}, {300, 4700}}, false);
  d.polyline("Furniture", model_record, rect(5200, 3400, 7200, 4400), true);
  d.polyline("Furniture", model_record, rect(5200, 800, 6200, 1800), true);
  d.text("Text", model_record, 1200, 2400, 250, "LIVING ROOM");
  d.text("Text", model_record, 5300, 2500, 250, "KITCHEN");
  d.text("Text", model_record, 5300, 4500, 120, "Table 2000 x 1000");
  d.dimension(model_record, 0, 0, 8000, 0, -800, 0);
  d.dimension(model_record, 0, 0, 4500, 0, -450, 0);
  // The first layout's sheet, drawn in paper space (A4 landscape, millimetres).
  d.polyline("0", paper_record, rect(10, 10, 287, 200), true, true);
  d.polyline("0", paper_record, rect(187, 10, 287, 40), true, true);
  d.text("Text", paper_record, 192, 28, 5, "FLOOR PLAN", true);
  d.text("Text", paper_record, 192, 16, 3, "Sheet 1 of 2", true);
  d.g(0, "ENDSEC");

  d.g(0, "SECTION");
  d.g(2, "OBJECTS");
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
    int tab;
    std::string record;
  };
  for (const LayoutDef& l : {LayoutDef{"22", "Model", 0, model_record}, {"23", "Floor plan", 1, paper_record},
                            {"24", "Details", 2, paper2_record}}) {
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
    d.g(330, l.record);
  }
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
  std::ofstream out(argv[1], std::ios::binary);
  out << text;
  return out ? 0 : 1;
}
