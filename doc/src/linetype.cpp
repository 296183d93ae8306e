// The built-in linetype library: 19 linetypes in inches, scaled to
// millimetres for metric drawings.
#include "vorn/doc/linetype.h"

namespace vorn::doc {

// Makes one element per length, in order, and leaves every other element field at its default. In
// the table below a positive length is a dash, a negative one a gap and zero a dot: {0.5, -0.25}
// is a dash of 0.5 followed by a gap of 0.25.
Linetype Linetype::simple(std::string name, std::string description, const std::vector<double>& lengths) {
  Linetype linetype{std::move(name), std::move(description), {}};
  linetype.pattern.reserve(lengths.size());
  for (double length : lengths) {
    LinetypeElement element;
    element.length = length;
    linetype.pattern.push_back(std::move(element));
  }
  return linetype;
}

namespace {

struct LinetypeRow {
  const char* name;
  const char* description;
  std::vector<double> lengths;
};

// Starts from four plain elements and turns the second, a gap of 0.1, into one that carries the
// letter "o". The index 1 below depends on the order of these lengths.
Linetype fenceline(const char* name, const char* description) {
  Linetype linetype = Linetype::simple(name, description, {0.25, -0.1, -0.1, 0.5});
  LinetypeElement& circle = linetype.pattern[1];
  circle.text.emplace("o");
  circle.style.emplace("Standard");
  circle.scale = 0.1;
  circle.rotation = 0.0;
  circle.offset_x = -0.035;
  circle.offset_y = -0.035;
  circle.rotation_absolute = false;
  return linetype;
}

}  // namespace

// Builds a new vector on every call, in table order, so a caller may alter the result freely, as
// linetype_library_for_header does.
std::vector<Linetype> linetype_library() {
  // clang-format off
  const LinetypeRow rows[] = {
      {"BORDER", "Border __ __ . __ __ . __ __ .", {0.5, -0.25, 0.5, -0.25, 0, -0.25}},
      {"CENTER", "Center ____ _ ____ _ ____", {1.25, -0.25, 0.25, -0.25}},
      {"CENTER2", "Center (.5x) ___ _ ___ _", {0.75, -0.125, 0.125, -0.125}},
      {"CENTERX2", "Center (2x) ________  __  ________", {2.5, -0.5, 0.5, -0.5}},
      {"DASHDOT", "Dash dot __ . __ . __ .", {0.5, -0.25, 0, -0.25}},
      {"DASHDOT2", "Dash dot (.5x) _._._._.", {0.25, -0.125, 0, -0.125}},
      {"DASHED", "Dashed __ __ __ __", {0.5, -0.25}},
      {"DASHED2", "Dashed (.5x) _ _ _ _ _", {0.25, -0.125}},
      {"DASHEDX2", "Dashed (2x) ____  ____  ____", {1, -0.5}},
      {"DIVIDE", "Divide ____ . . ____ . .", {0.5, -0.25, 0, -0.25, 0, -0.25}},
      {"DOT", "Dot . . . . . . . .", {0, -0.25}},
      {"DOT2", "Dot (.5x) ........", {0, -0.125}},
      {"HIDDEN", "Hidden __ __ __ __", {0.25, -0.125}},
      {"HIDDEN2", "Hidden (.5x) _ _ _ _ _", {0.125, -0.0625}},
      {"HIDDENX2", "Hidden (2x) ____ ____ ____", {0.5, -0.25}},
      {"PHANTOM", "Phantom ______  __  __  ______", {1.25, -0.25, 0.25, -0.25, 0.25, -0.25}},
      {"PHANTOM2", "Phantom (.5x) ___ _ _ ___", {0.625, -0.125, 0.125, -0.125, 0.125, -0.125}},
      {"FENCELINE1", "Fenceline circle ----0-----0----", {}},
      {"ZIGZAG", "Zig zag /\\/\\/\\/\\/", {0.0001, -0.2, 0.0001, -0.2}},
  };
  // clang-format on
  std::vector<Linetype> library;
  library.reserve(std::size(rows));
  for (const LinetypeRow& row : rows) {
    // The string_view compares characters, where two const char pointers would compare addresses.
    // This row has no lengths in the table, so simple() would give it an empty pattern.
    if (std::string_view(row.name) == "FENCELINE1") {
      library.push_back(fenceline(row.name, row.description));
    } else {
      library.push_back(Linetype::simple(row.name, row.description, row.lengths));
    }
  }
  return library;
}

std::vector<Linetype> linetype_library_for_header(const HeaderVars& header) {
  std::vector<Linetype> library = linetype_library();
  const HeaderValue* measurement = header.get("MEASUREMENT");
  // Inches are kept when the variable is absent, has no integer reading or is anything but 1;
  // comparing an empty optional with 1 counts as unequal.
  if (!measurement || measurement->as_int() != 1) return library;
  for (Linetype& linetype : library) {
    for (LinetypeElement& element : linetype.pattern) {
      // The sign survives, so a dash of 0.5 becomes 12.7, a gap of -0.25 becomes -6.35, and a dot
      // stays 0.
      element.length *= 25.4;
      element.offset_x *= 25.4;
      element.offset_y *= 25.4;
      // The scale is converted only where there is text or a shape to size: the fence circle goes
      // from 0.1 to 2.54, while plain elements keep theirs.
      if (element.text || element.shape) element.scale *= 25.4;
    }
  }
  return library;
}

}  // namespace vorn::doc
