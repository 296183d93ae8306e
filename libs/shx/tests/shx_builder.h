// Small SHX files built in memory for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vorn::shx::testing {

using Bytes = std::vector<unsigned char>;

// Assembles SHX files in memory from a list of shapes, one builder for each of the three layouts
// that load_shx_font reads. Each builder writes the header, counts and index through put16 and
// put32 and takes the shape bytes from record. Sizes and offsets are written as they come, without
// range checks, so a test can patch or cut the result to make damaged files.
struct Shape {
  std::uint16_t number;
  std::string name;
  Bytes program;
};

// Low byte first; bits above the sixteenth are dropped.
inline void put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<unsigned char>(v & 0xFF));
  b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
inline void put32(Bytes& b, unsigned v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// Lays out name, NUL, program. The loader splits at the first NUL, so a name containing one would
// push its rest into the program.
inline Bytes record(const Shape& s) {
  Bytes r(s.name.begin(), s.name.end());
  r.push_back(0);
  r.insert(r.end(), s.program.begin(), s.program.end());
  return r;
}

// An ordinary shape font; a shape numbered 0 is the font information.
inline Bytes shapes_font(const std::vector<Shape>& shapes) {
  const std::string header = std::string("AutoCAD-86 shapes 1.0\r\n\x1A", 24);
  Bytes b(header.begin(), header.end());
  // These two fields fill bytes 24 to 27, which the loader does not read, and put the count at
  // byte 28.
  put16(b, 0);
  put16(b, 0);
  put16(b, static_cast<unsigned>(shapes.size()));
  for (const auto& s : shapes) {
    put16(b, s.number);
    put16(b, static_cast<unsigned>(record(s).size()));
  }
  // A second pass is needed because the whole index of lengths comes before the first record.
  for (const auto& s : shapes) {
    const Bytes r = record(s);
    b.insert(b.end(), r.begin(), r.end());
  }
  return b;
}

// Both counts are written as given, not taken from shapes, so a test can make them disagree with
// the index.
inline Bytes big_font(const std::vector<std::pair<unsigned, unsigned>>& ranges, const std::vector<Shape>& shapes,
                      unsigned count_a, unsigned count_b) {
  const std::string header = std::string("AutoCAD-86 bigfont 1.0\r\n\x1A", 25);
  Bytes b(header.begin(), header.end());
  put16(b, count_a);
  put16(b, count_b);
  put16(b, static_cast<unsigned>(ranges.size()));
  for (const auto& [x, y] : ranges) {
    put16(b, x);
    put16(b, y);
  }
  // Records start after the 8-byte index entries: with no ranges and two shapes, 31 + 16 = 47.
  std::size_t offset = b.size() + 8 * shapes.size();
  std::vector<Bytes> records;
  for (const auto& s : shapes) {
    records.push_back(record(s));
    put16(b, s.number);
    put16(b, static_cast<unsigned>(records.back().size()));
    put32(b, static_cast<unsigned>(offset));
    offset += records.back().size();
  }
  for (const auto& r : records) b.insert(b.end(), r.begin(), r.end());
  return b;
}

inline Bytes uni_font(const std::string& name, const Bytes& info, const std::vector<Shape>& shapes) {
  const std::string header = std::string("AutoCAD-86 unifont 1.0\r\n\x1A", 25);
  Bytes b(header.begin(), header.end());
  // The count includes the information block, hence one more than the shapes.
  put32(b, static_cast<unsigned>(shapes.size() + 1));
  Bytes block(name.begin(), name.end());
  block.push_back(0);
  block.insert(block.end(), info.begin(), info.end());
  put16(b, static_cast<unsigned>(block.size()));
  b.insert(b.end(), block.begin(), block.end());
  for (const auto& s : shapes) {
    const Bytes r = record(s);
    put16(b, s.number);
    put16(b, static_cast<unsigned>(r.size()));
    b.insert(b.end(), r.begin(), r.end());
  }
  return b;
}

}  // namespace vorn::shx::testing
