// ACIS SAB reader and writer.
#include "support/acis_sab.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>

#include "support/acis_model.h"
#include "support/acis_sat.h"
#include "vorn/base/utf8.h"

namespace kestrand {

namespace {

// The magics are 15 and 14 bytes long, but parse_sab starts its numbers at byte 15 for both, so
// the shorter one is followed by a byte that is not looked at. write_sab puts out the ACIS magic,
// whichever one was read.
constexpr std::string_view kAcisMagic = "ACIS BinaryFile";
constexpr std::string_view kAsmMagic = "ASM BinaryFile";

SabReadError sab_truncated() { return SabReadError{SabReadError::Truncated, 0, 0}; }
SabReadError sab_invalid_text() { return SabReadError{SabReadError::InvalidText, 0, 0}; }
// The byte at the reader's position is not allowed there.
SabReadError sab_unexpected_type(std::uint8_t type, std::size_t position) {
  return SabReadError{SabReadError::UnexpectedType, type, position};
}

// A cursor over bytes it does not own, so the vector must outlive the reader. read_uint checks the
// remaining length and leaves the position alone on failure. take does not check, so has must be
// asked first. peek returns 0 at the end; since 0 is no accepted type byte, a comparison with a
// wanted type fails there too.
class SabReader {
 public:
  explicit SabReader(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}

  std::size_t position() const { return m_pos; }
  void seek(std::size_t p) { m_pos = p; }
  bool at_end() const { return m_pos >= m_bytes.size(); }
  std::uint8_t peek() const { return at_end() ? 0 : m_bytes[m_pos]; }
  // Subtracting instead of adding keeps a huge n from wrapping the sum. The first test guards the
  // subtraction, since seek can leave the position past the end: a 14-byte ASM input is read from
  // position 15.
  bool has(std::size_t n) const { return m_pos <= m_bytes.size() && m_bytes.size() - m_pos >= n; }

  std::optional<std::uint64_t> read_uint(std::size_t n) {
    if (!has(n)) return std::nullopt;
    std::uint64_t v = 0;
    // Lowest byte first, the order put_uint writes. The shift limits n to 8.
    for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{m_bytes[m_pos + i]} << (8 * i);
    m_pos += n;
    return v;
  }
  std::vector<std::uint8_t> take(std::size_t n) {
    std::vector<std::uint8_t> out(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_pos),
                                  m_bytes.begin() + static_cast<std::ptrdiff_t>(m_pos + n));
    m_pos += n;
    return out;
  }

 private:
  const std::vector<std::uint8_t>& m_bytes;
  std::size_t m_pos = 0;
};

// Width of the length field after a type byte, 0 for types without counted text. string_prefix in
// acis_model.cpp strips the same widths from the stored data, so a type added here has to be added
// there.
std::size_t prefix_size(std::uint8_t type) {
  switch (type) {
    case 7:
    case 13:
    case 14:
      return 1;
    case 8:
      return 2;
    case 9:
    case 18:
      return 4;
    default:
      return 0;
  }
}

// Reads a string token's text (after its type byte) into `out`.
vorn::Result<std::string, SabReadError> read_string_payload(SabReader& reader, std::uint8_t type) {
  const auto length = reader.read_uint(prefix_size(type));
  // The length is compared with the remaining bytes before anything is copied, so an overlong one
  // is an error and not a read past the end.
  if (!length || !reader.has(*length)) return sab_truncated();
  const std::vector<std::uint8_t> bytes = reader.take(static_cast<std::size_t>(*length));
  return std::string(bytes.begin(), bytes.end());
}

// Payload size of the types whose length is fixed. The 0 for other types is no error:
// read_sab_record handles 10, 11, 12, 15, 16 and 17 in branches of their own and sizes the text
// types by their length field. Together these cover the whole accepted range of 2 to 23.
std::size_t fixed_payload(std::uint8_t type) {
  switch (type) {
    case 2: return 1;
    case 3: return 2;
    case 4: case 5: case 12: case 21: return 4;
    case 6: case 23: return 8;
    case 19: case 20: return 24;
    case 22: return 16;
    default: return 0;
  }
}

// Names the logicals of a record with the words SAT text uses.
void name_sab_logicals(const std::string& type_name, std::vector<AcisToken>& values) {
  // Meaning depends on the place of a logical among the record's logicals, not on its token index,
  // so the indices are gathered first and counted afterwards.
  std::vector<std::size_t> logicals;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i].kind == AcisToken::Kind::True || values[i].kind == AcisToken::Kind::False) logicals.push_back(i);
  }
  if (logicals.empty()) return;
  // The word for false comes first in each pair, for true second.
  const auto name = [&values](std::size_t i, const char* if_false, const char* if_true) {
    values[i] = AcisToken::keyword(values[i].kind == AcisToken::Kind::True ? if_true : if_false);
  };
  const std::string_view head = std::string_view(type_name).substr(0, type_name.find('-'));
  // Names at most the last three logicals and leaves earlier ones as true or false. With five
  // logicals, numbers 2, 3 and 4 (from 0) take pairs 0, 1 and 2. With just two, they take pairs 0
  // and 1.
  const auto last_three = [&](const char* const (*pairs)[2]) {
    const std::size_t n = logicals.size();
    const std::size_t first = n > 3 ? n - 3 : 0;
    for (std::size_t k = first; k < n; ++k) name(logicals[k], pairs[k - first][0], pairs[k - first][1]);
  };
  if (head == "transform") {
    static const char* const kPairs[3][2] = {{"rotate", "no_rotate"}, {"reflect", "no_reflect"}, {"shear", "no_shear"}};
    last_three(kPairs);
  } else if (head == "coedge" || head == "edge") {
    // Just the first logical is the sense here; later ones stay unnamed.
    name(logicals.front(), "reversed", "forward");
  } else if (head == "face") {
    static const char* const kPairs[3][2] = {{"reversed", "forward"}, {"double", "single"}, {"in", "out"}};
    last_three(kPairs);
  } else if (head == "wire") {
    name(logicals.back(), "in", "out");
  } else if (type_name == "cone-surface") {
    // A cone keeps its sense in the third logical, while the other surfaces keep it in the first.
    // This branch has to stand before the "-surface" test, which would match a cone as well.
    for (std::size_t k = 0; k < logicals.size(); ++k) {
      if (k == 2) {
        name(logicals[k], "reversed", "forward");
      } else {
        name(logicals[k], "F", "I");
      }
    }
  } else if (type_name.size() >= 8 && type_name.ends_with("-surface")) {
    for (std::size_t k = 0; k < logicals.size(); ++k) {
      if (k == 0) {
        name(logicals[k], "reverse_v", "forward_v");
      } else {
        name(logicals[k], "F", "I");
      }
    }
  } else if (type_name == "ellipse-curve" || type_name == "straight-curve") {
    // These two curve types have no sense word, so they are handled ahead of the general "-curve"
    // branch, which would name their first logical "forward" or "reversed".
    for (const std::size_t i : logicals) name(i, "F", "I");
  } else if (type_name.ends_with("-curve")) {
    for (std::size_t k = 0; k < logicals.size(); ++k) {
      if (k == 0) {
        name(logicals[k], "reversed", "forward");
      } else {
        name(logicals[k], "F", "I");
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Enumeration words. SAB stores enumerations as numbers where SAT text writes
// words; these two passes give them back their words so that a model read
// from SAB writes as readable SAT.

std::optional<std::string_view> value_text(const AcisToken& t) {
  // A counted string is data, so one that happens to read "{" or "nubs" must not be taken for
  // structure.
  if (t.kind == AcisToken::Kind::CountedString) return std::nullopt;
  return sab_value_as_str(t);
}

bool is_enumeration(const AcisToken& t) { return t.kind == AcisToken::Kind::Sab && t.sab.type == 21; }

std::optional<std::uint32_t> enumeration_number(const AcisToken& t) {
  if (!is_enumeration(t) || t.sab.data.size() < 4) return std::nullopt;
  // The top byte is widened to unsigned before the shift; as a plain int, a byte of 0x80 or more
  // would be shifted into the sign bit.
  return static_cast<std::uint32_t>(t.sab.data[0] | (t.sab.data[1] << 8) | (t.sab.data[2] << 16) |
                                    (std::uint32_t{t.sab.data[3]} << 24));
}

// Each number from 2 up gives "periodic", so callers check that the value is below 3 first.
const char* closure_word(std::uint32_t e) { return e == 0 ? "open" : e == 1 ? "closed" : "periodic"; }

// Walks a record once and names type 21 values inside an outermost block whose name ends in "cur".
// `counter` says which enumeration comes next, and `run` says that one was just met. For {
// exactcur 0 nubs 3 0 2: the first 0 is met at counter 0 and becomes "full", "nubs" sets the
// counter to 2, the next 0 becomes "open", and the 2 after it ends the run and moves the counter
// to 3. Zeros after that become "UNEXTENDED".
void name_curve_block_enums(std::vector<AcisToken>& values) {
  std::uint32_t depth = 0;
  bool in_curve = false;
  std::int32_t counter = 0;
  bool parcur_block = false;
  bool run = false;
  const auto name_enum = [&](AcisToken& t) {
    const auto e = enumeration_number(t);
    if (!e) return;
    if (counter == 0 && *e == 0) {
      t = AcisToken::keyword("full");
    } else if (counter == 2 && *e < 3) {
      t = AcisToken::keyword(closure_word(*e));
    } else if (counter > 2 && *e == 0) {
      t = AcisToken::keyword("UNEXTENDED");
    }
  };
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::optional<std::string_view> text = value_text(values[i]);
    const std::optional<std::string_view> next = i + 1 < values.size() ? value_text(values[i + 1]) : std::nullopt;
    if (text && *text == "{") {
      bool fresh = false;
      if (depth == 0) {
        depth = 1;
        parcur_block = next && *next == "parcur";
        fresh = true;
      } else {
        ++depth;
        if (run) {
          ++counter;
          run = false;
        }
      }
      // Just an outermost block can start a curve; nested blocks change the depth and perhaps the
      // counter.
      if (fresh && next && next->size() >= 3 && next->ends_with("cur")) {
        in_curve = true;
        counter = 0;
      }
      continue;
    }
    if (text && *text == "}") {
      // A closing brace without an opening one ends the curve and leaves the depth at 0, which is
      // unsigned and must not go below.
      if (depth == 0) {
        in_curve = false;
        continue;
      }
      depth = run ? 0 : depth - 1;
      if (depth == 0 && in_curve && i > 0) {
        AcisToken& before = values[i - 1];
        // The last flag of a "parcur" block tells which surface it belongs to. It arrives as the
        // keyword "F" or "I" from name_sab_logicals, so that pass has to run first.
        // sab_logical_for_word maps "surf1" and "surf2" back to the same logicals.
        if (before.kind == AcisToken::Kind::Keyword && before.text.size() == 1 &&
            (before.text == "F" || before.text == "I")) {
          if (parcur_block) {
            before = AcisToken::word(before.text == "F" ? "surf1" : "surf2");
          } else {
            parcur_block = false;
          }
        }
      }
      if (depth == 0) in_curve = false;
      run = false;
      continue;
    }
    if (text && (*text == "nubs" || *text == "nurbs")) {
      if (run) {
        if (counter <= 2147483646) counter = 2;
        run = false;
        continue;
      }
      // Without an enumeration right before it, a spline word still restarts the numbering once
      // the first enumeration has been passed, so that the next one is read as a closure.
      if (in_curve && counter >= 1) {
        counter = 2;
        continue;
      }
    }
    if (depth == 1 && in_curve) {
      if (run) {
        ++counter;
        if (is_enumeration(values[i])) {
          name_enum(values[i]);
        } else {
          run = false;
        }
      } else if (is_enumeration(values[i])) {
        name_enum(values[i]);
        run = true;
      }
    }
  }
}

// Gives the sense flags and the remaining enumerations of three spline record types their words.
// The stack holds one frame per open brace, named by the text after it. `pending` is the word pair
// (true, false) for the next flag to be named, and `skip` is the number of flags to pass over
// before it.
void name_spline_record_words(const std::string& type_name, std::vector<AcisToken>& values) {
  if (type_name != "pcurve" && type_name != "intcurve-curve" && type_name != "spline-surface") return;
  struct Frame {
    std::string name;
    std::int32_t counter = 0;
  };
  std::vector<Frame> stack;
  std::optional<std::pair<const char*, const char*>> pending;
  // The first flag of a pcurve or spline-surface is its sense. An intcurve-curve is left out
  // because name_sab_logicals has already named its first flag.
  if (type_name != "intcurve-curve") pending = std::make_pair("forward", "reversed");
  int skip = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    AcisToken& v = values[i];
    const std::optional<std::string_view> text = value_text(v);
    if (text && *text == "{") {
      const std::optional<std::string_view> next = i + 1 < values.size() ? value_text(values[i + 1]) : std::nullopt;
      // A block that opens with no text after the brace gets an empty name, which matches none of
      // the tests below.
      stack.push_back({next ? std::string(*next) : std::string(), 0});
      continue;
    }
    if (text && *text == "}") {
      if (!stack.empty()) stack.pop_back();
      continue;
    }
    if (!stack.empty() && text) {
      if (*text == "nubs" || *text == "nurbs") {
        stack.back().counter = 1;
        continue;
      }
      // Inside a cone the third flag is the sense, as for a cone-surface record: the first two
      // lower `skip` from 2 to 0 and the third takes the word.
      if (*text == "cone") {
        pending = std::make_pair("forward", "reversed");
        skip = 2;
        continue;
      }
      if (*text == "plane" || *text == "torus" || *text == "sphere") {
        pending = std::make_pair("forward_v", "reverse_v");
        skip = 0;
        continue;
      }
      if (*text == "spline") {
        pending = std::make_pair("forward", "reversed");
        skip = 0;
        continue;
      }
    }
    std::optional<bool> truth;
    if (v.kind == AcisToken::Kind::True) truth = true;
    if (v.kind == AcisToken::Kind::False) truth = false;
    // Flags may already have been named by name_sab_logicals. The first flag of a spline-surface
    // arrives as "forward_v" or "reverse_v" and is turned here into "forward" or "reversed".
    if (v.kind == AcisToken::Kind::Keyword) {
      if (v.text == "I" || v.text == "forward" || v.text == "forward_v") truth = true;
      if (v.text == "F" || v.text == "reversed" || v.text == "reverse_v") truth = false;
    }
    // The flag is consumed whether or not a word is pending. After one flag has been named,
    // `pending` is empty again and later flags keep what they had.
    if (truth) {
      if (pending) {
        if (skip == 0) {
          v = AcisToken::keyword(*truth ? pending->first : pending->second);
          pending.reset();
        } else {
          --skip;
        }
      }
      continue;
    }
    if (is_enumeration(v) && !stack.empty()) {
      Frame& frame = stack.back();
      const auto e = enumeration_number(v);
      // The counter of a frame becomes 1 at "nubs" or "nurbs", so just the first enumeration after
      // that word is the closure.
      if (frame.name == "exppc" && frame.counter == 1) {
        if (e && *e < 3) v = AcisToken::keyword(closure_word(*e));
        frame.counter = 2;
      } else if (frame.name == "exactsur") {
        if (frame.counter == 0) {
          if (e && *e == 0) v = AcisToken::keyword("full");
        } else if (frame.counter == 1 || frame.counter == 2) {
          if (e && *e < 3) v = AcisToken::keyword(closure_word(*e));
          ++frame.counter;
        } else if (frame.counter >= 3) {
          if (e && *e == 0 && frame.counter < 5) v = AcisToken::keyword("none");
          ++frame.counter;
        }
      } else if (frame.counter != 0) {
        ++frame.counter;
      }
    }
  }
  // Pcurve flags got no names from name_sab_logicals, so those still unnamed get "I" and "F" here.
  // This comes last, after the sense has taken its word.
  if (type_name == "pcurve") {
    for (AcisToken& v : values) {
      if (v.kind == AcisToken::Kind::True) v = AcisToken::keyword("I");
      if (v.kind == AcisToken::Kind::False) v = AcisToken::keyword("F");
    }
  }
}

// ---------------------------------------------------------------------------
// Writing.

void put_uint(std::vector<std::uint8_t>& out, std::uint64_t v, std::size_t n) {
  // Writes the low n bytes, lowest first, and drops the rest; a negative number cast to unsigned
  // keeps its two's-complement bytes.
  for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put_double(std::vector<std::uint8_t>& out, double v) { put_uint(out, std::bit_cast<std::uint64_t>(v), 8); }

// Picks the narrowest length field that holds the size: 255 bytes go out as type 7, 256 as type 8,
// 65536 as type 9.
void write_sab_text(std::vector<std::uint8_t>& out, std::string_view text) {
  if (text.size() < 256) {
    out.push_back(7);
    put_uint(out, text.size(), 1);
  } else if (text.size() < 65536) {
    out.push_back(8);
    put_uint(out, text.size(), 2);
  } else {
    out.push_back(9);
    put_uint(out, text.size(), 4);
  }
  out.insert(out.end(), text.begin(), text.end());
}

// The reverse of the naming passes: words for true, words for false, and none for other text,
// which is then written as text or an enumeration. "in" and "out" have the opposite sense in faces
// and wires, so write_sab_records turns them into logicals before this table is asked.
std::optional<bool> sab_logical_for_word(std::string_view w) {
  for (const char* t : {"I", "in", "surf2", "single", "forward", "no_shear", "forward_v", "no_rotate", "no_reflect"}) {
    if (w == t) return true;
  }
  for (const char* f :
       {"F", "out", "shear", "surf1", "double", "rotate", "reflect", "reversed", "reverse_v", "reversed_v"}) {
    if (w == f) return false;
  }
  return std::nullopt;
}

// Writes one token as a type byte and its payload. `integers_as_doubles` is for records whose
// whole numbers stand for reals: with it, the integer 2 goes out as type 6 and 2.0, without it as
// type 4 and four bytes.
void write_sab_value(std::vector<std::uint8_t>& out, const AcisToken& v, bool integers_as_doubles) {
  switch (v.kind) {
    case AcisToken::Kind::Word:
      if (v.text == "{") {
        out.push_back(15);
        return;
      }
      if (v.text == "}") {
        out.push_back(16);
        return;
      }
      // A word that is not a brace is written like a counted string: as a logical if the table
      // knows it, else with a length field.
      [[fallthrough]];
    case AcisToken::Kind::CountedString:
      if (const auto logical = sab_logical_for_word(v.text)) {
        out.push_back(*logical ? 11 : 10);
      } else {
        write_sab_text(out, v.text);
      }
      return;
    case AcisToken::Kind::Pointer:
      out.push_back(12);
      // Going through a signed 32-bit value keeps -1 as four FF bytes, which read_sab_record turns
      // back into -1.
      put_uint(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(v.integer)), 4);
      return;
    case AcisToken::Kind::Integer:
      if (integers_as_doubles) {
        out.push_back(6);
        put_double(out, static_cast<double>(v.integer));
      } else {
        out.push_back(4);
        put_uint(out, static_cast<std::uint32_t>(v.integer), 4);
      }
      return;
    case AcisToken::Kind::Real:
      out.push_back(6);
      put_double(out, v.real);
      return;
    case AcisToken::Kind::Position:
      out.push_back(19);
      for (const double c : v.xyz) put_double(out, c);
      return;
    case AcisToken::Kind::True:
      out.push_back(11);
      return;
    case AcisToken::Kind::False:
      out.push_back(10);
      return;
    case AcisToken::Kind::Terminator:
      out.push_back(17);
      return;
    case AcisToken::Kind::Keyword: {
      if (const auto logical = sab_logical_for_word(v.text)) {
        out.push_back(*logical ? 11 : 10);
        return;
      }
      int enumeration = -1;
      // Four words share the number 0, since SAB stores just the number. The reading passes tell
      // them apart by their place in the block. Words that hold such text as Kind::Word do not get
      // here, which is why retype_sab_spline_values makes them keywords.
      if (v.text == "full" || v.text == "open" || v.text == "none" || v.text == "UNEXTENDED") enumeration = 0;
      if (v.text == "closed") enumeration = 1;
      if (v.text == "periodic") enumeration = 2;
      if (enumeration >= 0) {
        out.push_back(21);
        put_uint(out, static_cast<std::uint32_t>(enumeration), 4);
      } else {
        write_sab_text(out, v.text);
      }
      return;
    }
    case AcisToken::Kind::Sab:
      out.push_back(v.sab.type);
      // Raw data still includes its length field, so copying it after the type byte restores the
      // value as it was read.
      out.insert(out.end(), v.sab.data.begin(), v.sab.data.end());
      return;
  }
}

// How the next numbers of a geometry record are packed: Position is three doubles under type 19,
// Vector three doubles under type 20, Number a single value.
enum class LayoutEntry { Position, Vector, Number };

// The order of packed values per geometry type. The short names belong to surfaces written inside
// braces, which write_general switches to when it meets the word. An empty layout means that
// numbers are written one by one.
std::vector<LayoutEntry> layout_of(std::string_view name) {
  using L = LayoutEntry;
  if (name == "point") return {L::Position};
  if (name == "straight-curve") return {L::Position, L::Vector};
  if (name == "ellipse-curve" || name == "plane-surface" || name == "cone-surface" || name == "plane" || name == "cone") {
    return {L::Position, L::Vector, L::Vector};
  }
  if (name == "sphere-surface" || name == "sphere") return {L::Position, L::Number, L::Vector, L::Vector};
  if (name == "torus-surface" || name == "torus") return {L::Position, L::Vector, L::Number, L::Number, L::Vector};
  return {};
}

// In these records whole numbers outside braces stand for reals, so a 2 read from SAT text must be
// written as 2.0.
bool integers_as_doubles_for(std::string_view name) {
  for (const char* n : {"edge", "tedge-edge", "tcoedge-coedge", "point", "straight-curve", "ellipse-curve",
                        "plane-surface", "cone-surface", "sphere-surface", "torus-surface"}) {
    if (name == n) return true;
  }
  return false;
}

bool plain_number(const AcisToken& t) { return t.kind == AcisToken::Kind::Integer || t.kind == AcisToken::Kind::Real; }
double number_of(const AcisToken& t) { return t.kind == AcisToken::Kind::Integer ? static_cast<double>(t.integer) : t.real; }

std::optional<std::string_view> text_of(const AcisToken& t) {
  if (t.kind == AcisToken::Kind::CountedString) return std::nullopt;
  return sab_value_as_str(t);
}

// Writes the values in order and packs runs of three plain numbers as the layout says; `cursor` is
// the next layout entry. For a point with a pointer and then 1, 2, 3, the pointer goes out as type
// 12 and the three numbers as one type 19 value of 24 bytes. `depth` counts open braces.
void write_general(std::vector<std::uint8_t>& out, const std::string& type_name, const std::vector<AcisToken>& values) {
  std::vector<LayoutEntry> layout = layout_of(type_name);
  const bool as_doubles = integers_as_doubles_for(type_name);
  std::size_t cursor = 0;
  int depth = 0;
  std::size_t first_number = values.size();
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (plain_number(values[i])) {
      first_number = i;
      break;
    }
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    const AcisToken& v = values[i];
    if (v.kind == AcisToken::Kind::Sab) {
      write_sab_value(out, v, false);
      // Values that are already packed use up their layout entry too, or the plain numbers after
      // them would be packed as the wrong type.
      if ((v.sab.type == 19 || v.sab.type == 20)) ++cursor;
      continue;
    }
    if (v.kind == AcisToken::Kind::Position) {
      write_sab_value(out, v, false);
      ++cursor;
      continue;
    }
    if (v.kind == AcisToken::Kind::Word && depth > 0 && v.text != "{" && v.text != "}" && !sab_logical_for_word(v.text)) {
      // The length byte and the bytes written agree; a longer word is cut at
      // 255 bytes rather than leaving a length that misframes the rest.
      const std::size_t n = std::min<std::size_t>(v.text.size(), 255);
      out.push_back(13);
      put_uint(out, n, 1);
      out.insert(out.end(), v.text.begin(), v.text.begin() + static_cast<std::ptrdiff_t>(n));
      // A surface named inside braces brings its own numbers, so packing starts again with that
      // surface's layout.
      if (v.text == "cone" || v.text == "sphere" || v.text == "plane" || v.text == "torus") {
        layout = layout_of(v.text);
        cursor = 0;
      }
      continue;
    }
    // Tokens before the first plain number never take a layout entry by this path, so leading
    // pointers and words do not disturb it.
    if (i >= first_number && cursor < layout.size()) {
      const LayoutEntry entry = layout[cursor];
      if (entry == LayoutEntry::Number) {
        write_sab_value(out, v, as_doubles && depth == 0);
        // Three plain numbers in a row are needed for a vector; the loop then steps over the two
        // that were taken along. With fewer, the value is written alone and the entry stays open.
        ++cursor;
      } else if (i + 2 < values.size() && plain_number(v) && plain_number(values[i + 1]) && plain_number(values[i + 2])) {
        out.push_back(entry == LayoutEntry::Position ? 19 : 20);
        for (std::size_t k = 0; k < 3; ++k) put_double(out, number_of(values[i + k]));
        i += 2;
        ++cursor;
        continue;
      } else {
        write_sab_value(out, v, as_doubles && depth == 0);
      }
    } else {
      write_sab_value(out, v, as_doubles && depth == 0);
    }
    const std::optional<std::string_view> text = text_of(v);
    if (text && *text == "{") ++depth;
    if (text && *text == "}" && depth > 0) --depth;
  }
}

// The positions of the numbers of `groups` consecutive groups from `start`,
// each group a count n (an integer of at least 0) and n numbers; none at all
// when a count is missing or negative, a number is not numeric, or the
// groups run past the values.
std::vector<std::size_t> collect_counted_number_groups(const std::vector<AcisToken>& values, std::size_t start,
                                                       int groups) {
  // With start 0 and three groups, the values 2, 0.5, 1.5, 0, 1, 9 give the positions 1, 2 and 5:
  // a group of two, an empty group and a group of one.
  std::vector<std::size_t> positions;
  std::size_t at = start;
  for (int g = 0; g < groups; ++g) {
    if (at >= values.size()) return {};
    const std::optional<std::int64_t> count = sab_value_as_integer(values[at]);
    if (!count || *count < 0) return {};
    ++at;
    // `at` is not above the size here, so the subtraction cannot wrap, and the check keeps the
    // loop below within the values.
    if (static_cast<std::uint64_t>(*count) > values.size() - at) return {};
    for (std::int64_t k = 0; k < *count; ++k, ++at) {
      if (!sab_value_is_numeric(values[at])) return {};
      positions.push_back(at);
    }
  }
  return positions;
}

// SAT writes the numbers of spline data as plain numbers, so whole numbers
// arrive as integers; this finds the numbers that SAB stores as reals and the
// words that it stores as enumerations, and retypes them in place.
void retype_sab_spline_values(std::vector<AcisToken>& values) {
  // An open brace: `name` is the text after it, and `mark` is the index where the block's closing
  // data (two flags and three counted groups) is expected, once that is known.
  struct Block {
    std::string name;
    std::optional<std::size_t> mark;
  };
  const auto text_at = [&values](std::size_t i) -> std::optional<std::string_view> {
    return i < values.size() ? sab_value_as_str(values[i]) : std::nullopt;
  };
  const auto reads = [&](std::size_t i, std::string_view word) {
    const auto t = text_at(i);
    return t && *t == word;
  };
  const auto is_flag = [&](std::size_t i) { return i < values.size() && acis_token_is_logical(values[i]); };
  // Degrees, counts and multiplicities must be whole and not negative. An index past the end gives
  // none, so callers need no range test of their own.
  const auto whole = [&](std::size_t i) -> std::optional<std::int64_t> {
    if (i >= values.size()) return std::nullopt;
    const auto v = sab_value_as_integer(values[i]);
    if (!v || *v < 0) return std::nullopt;
    return v;
  };
  std::vector<Block> stack;
  std::vector<std::size_t> reals;
  std::vector<std::size_t> enumerations;
  const std::size_t n = values.size();
  for (std::size_t k = 0; k < n; ++k) {
    const std::optional<std::string_view> text = text_at(k);
    if (!text) continue;
    if (*text == "{") {
      const auto next = text_at(k + 1);
      stack.push_back({next ? std::string(*next) : std::string(), std::nullopt});
      continue;
    }
    if (*text == "}") {
      if (stack.empty()) continue;
      const Block& top = stack.back();
      // The counted groups at the end of a curve block are read when the brace closes, because a
      // later spline in the same block may still move the mark. The two flags must be there, or
      // nothing is retyped.
      if (top.name.ends_with("cur") && top.mark && *top.mark < n && is_flag(*top.mark) && is_flag(*top.mark + 1)) {
        const std::vector<std::size_t> groups = collect_counted_number_groups(values, *top.mark + 2, 3);
        reals.insert(reals.end(), groups.begin(), groups.end());
      }
      stack.pop_back();
      continue;
    }
    // An absent spline has no numbers, so the closing data starts right after the word.
    if (*text == "nullbs") {
      if (!stack.empty() && stack.back().name.size() >= 3 && stack.back().name.ends_with("cur")) stack.back().mark = k + 1;
      continue;
    }
    if (*text != "nubs" && *text != "nurbs") continue;
    // What stands before the spline word decides its shape. After "full" it is the main curve or
    // surface with three coordinates per point. In a curve block without "full", or after "exppc",
    // it is a curve with two. In other places the numbers are left alone.
    const bool block_cur = !stack.empty() && stack.back().name.ends_with("cur");
    const bool after_full = k >= 1 && reads(k - 1, "full");
    bool surface = false;
    bool in_block = false;
    std::size_t coordinates = 3;
    if (block_cur && after_full) {
    } else if (block_cur) {
      coordinates = 2;
      in_block = true;
    } else if (k >= 2 && reads(k - 2, "exactcur") && after_full) {
    } else if (k >= 2 && reads(k - 2, "exactsur") && after_full) {
      surface = true;
    } else if (k >= 1 && reads(k - 1, "exppc")) {
      coordinates = 2;
    } else {
      continue;
    }
    const std::size_t r = *text == "nurbs" ? 1 : 0;
    const std::size_t directions = surface ? 2 : 1;
    // For a curve the degree is at k + 1, the closure word at k + 2, the knot count at k + 3 and
    // the knots from k + 4. A surface has two degrees, one extra value if it is "nurbs", four
    // words, two knot counts and then the knots. So for a "nubs" surface the counts are at k + 7
    // and k + 8 and the knots start at k + 9.
    std::size_t degree_at[2] = {k + 1, k + 2};
    std::size_t count_at[2] = {k + 3, 0};
    std::size_t knots_at = k + 4;
    if (surface) {
      count_at[0] = k + 7 + r;
      count_at[1] = k + 8 + r;
      knots_at = k + 9 + r;
    }
    std::vector<std::size_t> spline_reals;
    std::size_t at = knots_at;
    std::uint64_t points = 1;
    bool ok = true;
    for (std::size_t d = 0; d < directions && ok; ++d) {
      const auto degree = whole(degree_at[d]);
      const auto count = whole(count_at[d]);
      // `at` is compared with n before the subtraction. Each knot takes two values, its parameter
      // and its multiplicity, hence the division by 2.
      if (!degree || !count || *count < 2 || at > n || static_cast<std::uint64_t>(*count) > (n - at) / 2) {
        ok = false;
        break;
      }
      std::uint64_t multiplicities = 0;
      for (std::int64_t j = 0; j < *count; ++j, at += 2) {
        const auto multiplicity = whole(at + 1);
        // A multiplicity above the value count is refused so that the sum of them cannot overflow.
        if (!sab_value_is_numeric(values[at]) || !multiplicity || static_cast<std::uint64_t>(*multiplicity) > n) {
          ok = false;
          break;
        }
        // Just the knot parameter becomes a real; the multiplicity stays an integer.
        spline_reals.push_back(at);
        multiplicities += static_cast<std::uint64_t>(*multiplicity);
      }
      if (!ok || multiplicities + 1 < static_cast<std::uint64_t>(*degree)) {
        ok = false;
        break;
      }
      // Points per direction are the sum of the multiplicities plus 1 minus the degree: degree 3
      // with two knots of multiplicity 3 gives 6 + 1 - 3 = 4. The test above keeps this from going
      // below zero.
      const std::uint64_t direction_points = multiplicities + 1 - static_cast<std::uint64_t>(*degree);
      // More points than values is impossible, so the product is bounded before it is formed and
      // cannot overflow.
      if (direction_points != 0 && points > n / direction_points + 1) {
        ok = false;
        break;
      }
      points *= direction_points;
    }
    if (!ok || points > n) continue;
    // Each point has its coordinates and, for "nurbs", one weight. Outside a curve block's second
    // form one more number follows the points: a "nubs" curve with 4 points in three coordinates
    // has 4 * 3 + 1 = 13.
    const std::uint64_t numbers = points * (coordinates + r) + (in_block ? 0 : 1);
    if (at > n || numbers > n - at) continue;
    for (std::uint64_t j = 0; j < numbers && ok; ++j) {
      if (!sab_value_is_numeric(values[at + j])) ok = false;
      spline_reals.push_back(at + j);
    }
    // The positions were gathered in spline_reals and are handed over just now, so a spline that
    // fails a check leaves no value half retyped.
    if (!ok) continue;
    reals.insert(reals.end(), spline_reals.begin(), spline_reals.end());
    const std::size_t after = at + numbers;
    if (in_block) {
      // A spline that sets the mark lies in an open block, so the stack is not empty here. A later
      // one overwrites the mark, and the closing data is looked for after the last.
      stack.back().mark = after;
    } else if (surface) {
      const std::vector<std::size_t> groups = collect_counted_number_groups(values, after, 6);
      reals.insert(reals.end(), groups.begin(), groups.end());
    }
    // Records where the enumeration words stand: "full" before the spline word, then one closure
    // for a curve or four words for a surface.
    if (after_full) enumerations.push_back(k - 1);
    if (surface) {
      for (std::size_t w = 0; w < 4; ++w) enumerations.push_back(k + 3 + r + w);
    } else {
      enumerations.push_back(k + 2);
    }
  }
  // Tokens are changed after the whole scan, so the indices and texts that it relied on held
  // still. Values that are already real or raw need no change.
  for (const std::size_t i : reals) {
    if (values[i].kind == AcisToken::Kind::Integer) values[i] = AcisToken::real_value(static_cast<double>(values[i].integer));
  }
  for (const std::size_t i : enumerations) {
    // As a keyword, "open" is written as type 21 with number 0; as a plain word it would go out as
    // text.
    if (i >= n || values[i].kind != AcisToken::Kind::Word) continue;
    const std::string& w = values[i].text;
    if (w == "full" || w == "open" || w == "none" || w == "closed" || w == "periodic" || w == "UNEXTENDED") {
      values[i] = AcisToken::keyword(w);
    }
  }
}

// The refinement tolerances that SAT writes as whole numbers are reals in SAB.
void retype_eye_refinement_values(std::vector<AcisToken>& values) {
  // A value is judged by the name right before it, so the scan starts at 1. "stol" followed by 0
  // gets 0.0 and goes out as type 6, while an integer after another name stays type 4.
  for (std::size_t i = 1; i < values.size(); ++i) {
    const AcisToken& before = values[i - 1];
    if (values[i].kind != AcisToken::Kind::Integer ||
        (before.kind != AcisToken::Kind::Word && before.kind != AcisToken::Kind::CountedString)) {
      continue;
    }
    const std::string& w = before.text;
    if (w == "stol" || w == "ntol" || w == "dsil" || w == "hmax" || w == "gridar" || w == "pixarea" || w == "flatness") {
      values[i] = AcisToken::real_value(static_cast<double>(values[i].integer));
    }
  }
}

// The values a pre-7 record is written with: without the placeholders the
// readers inserted, as the SAT writer leaves them out.
std::vector<AcisToken> pre7_record_values(const AcisRecord& record) {
  std::vector<AcisToken> values;
  values.reserve(record.tokens.size());
  // A transform loses its leading pointers whatever their number; other records lose the positions
  // that left_out_pre7 names. These positions count the placeholders, so the original index has to
  // be passed, not the index in the shortened list.
  if (record.type_name == "transform") {
    std::size_t first = 0;
    while (first < record.tokens.size() && record.tokens[first].kind == AcisToken::Kind::Pointer) ++first;
    values.assign(record.tokens.begin() + static_cast<std::ptrdiff_t>(first), record.tokens.end());
    return values;
  }
  const std::string_view base = acis_base_name(record.type_name);
  for (std::size_t i = 0; i < record.tokens.size(); ++i) {
    if (!left_out_pre7(base, i)) values.push_back(record.tokens[i]);
  }
  return values;
}

void write_sab_records(std::vector<std::uint8_t>& out, const AcisRecord& record, bool pre7) {
  // The type name goes out in parts, type 14 for each part that has another after it and type 13
  // for the last: "plane-surface" becomes 14 with "plane" and 13 with "surface". The reader joins
  // them with "-" again.
  std::string_view name = record.type_name;
  while (true) {
    const std::size_t hyphen = name.find('-');
    const std::string_view part = name.substr(0, hyphen);
    out.push_back(hyphen == std::string_view::npos ? 13 : 14);
    const std::size_t n = std::min<std::size_t>(part.size(), 255);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), part.begin(), part.begin() + static_cast<std::ptrdiff_t>(n));
    if (hyphen == std::string_view::npos) break;
    name.remove_prefix(hyphen + 1);
  }
  // The link and then the link value come right after the name, in the order in which
  // read_sab_record looks for them.
  out.push_back(12);
  put_uint(out, static_cast<std::uint32_t>(record.link), 4);
  out.push_back(4);
  put_uint(out, static_cast<std::uint32_t>(record.link_value), 4);

  // The special paths below change a copy; "in" and "out" become logicals only
  // in faces and wires, elsewhere they are written by the logical-word table.
  // A pre-7 model holds the version-7 placeholders of its reader; written as they are, the records would not
  // match the stated version and reading them back would insert the placeholders a second time.
  std::vector<AcisToken> values = pre7 ? pre7_record_values(record) : record.tokens;

  // Raw tokens hold vectors that are already packed, so such a transform takes the general path.
  // The packing below expects one number per token.
  const bool has_binary =
      std::any_of(values.begin(), values.end(), [](const AcisToken& t) { return t.kind == AcisToken::Kind::Sab; });
  if (record.type_name == "transform" && !has_binary) {
    std::vector<const AcisToken*> rest;
    for (const AcisToken& t : values) {
      if (t.kind != AcisToken::Kind::Pointer) rest.push_back(&t);
    }
    // The first 12 numbers go out as four vectors of type 20, the thirteenth as the type 6 scale,
    // and the flag words after them as logicals. Integer division by 3 keeps a short list from
    // being read past its end.
    const std::size_t matrix = std::min<std::size_t>(rest.size(), 12) / 3 * 3;
    for (std::size_t i = 0; i < matrix; i += 3) {
      out.push_back(20);
      for (std::size_t k = 0; k < 3; ++k) put_double(out, sab_value_is_numeric(*rest[i + k]).value_or(0.0));
    }
    std::size_t next = std::min<std::size_t>(rest.size(), 12);
    if (rest.size() >= 13) {
      out.push_back(6);
      put_double(out, sab_value_is_numeric(*rest[12]).value_or(1.0));
      next = 13;
    }
    for (std::size_t i = next; i < rest.size(); ++i) write_sab_value(out, *rest[i], false);
    out.push_back(17);
    return;
  }
  const std::string_view head = std::string_view(record.type_name).substr(0, record.type_name.find('-'));
  if (head == "face") {
    // The last three sense words become logicals by their position.
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const AcisToken& t = values[i];
      if (t.kind == AcisToken::Kind::True || t.kind == AcisToken::Kind::False) {
        candidates.push_back(i);
      } else if (const auto s = text_of(t)) {
        if (*s == "in" || *s == "out" || *s == "single" || *s == "double" || *s == "forward" || *s == "reversed") {
          candidates.push_back(i);
        }
      }
    }
    // Words elsewhere in the record may look like senses, so just the last three candidates are
    // taken, each matched against the pair for its place. Here "in" is false and "out" is true,
    // the reverse of sab_logical_for_word, and name_sab_logicals reads them back the same way.
    const std::size_t first = candidates.size() > 3 ? candidates.size() - 3 : 0;
    static const char* const kPairs[3][2] = {{"reversed", "forward"}, {"double", "single"}, {"in", "out"}};
    for (std::size_t k = first; k < candidates.size(); ++k) {
      AcisToken& t = values[candidates[k]];
      const auto s = text_of(t);
      // Candidates that are already logicals have no text and stay as they are.
      if (!s) continue;
      if (*s == kPairs[k - first][0]) t = AcisToken::logical(false);
      if (*s == kPairs[k - first][1]) t = AcisToken::logical(true);
    }
  } else if (head == "wire") {
    // A wire's "in" and "out" words become false and true (the SAB token copy).
    for (AcisToken& t : values) t = copy_token_for_sab(t);
  }
  // Retyping has to come before write_general, which picks the stored type from the kind of each
  // token.
  if (record.type_name == "pcurve" || record.type_name == "intcurve-curve" || record.type_name == "spline-surface") {
    retype_sab_spline_values(values);
  } else if (record.type_name == "eye_refinement") {
    retype_eye_refinement_values(values);
  }
  write_general(out, record.type_name, values);
  out.push_back(17);
}

// Reads one record: its type-name parts, its attribute pointer and history
// number, and its values up to the record end. None for the end marker.
vorn::Result<std::optional<AcisRecord>, SabReadError> read_sab_record(SabReader& reader, std::int32_t index) {
  AcisRecord record;
  std::string name;
  bool first_part = true;
  while (true) {
    const std::uint8_t type = reader.peek();
    // At the end of the data peek gives 0, so a missing name is reported as an unexpected type 0
    // at that position.
    if (reader.at_end() || (type != 13 && type != 14)) return sab_unexpected_type(type, reader.position());
    reader.read_uint(1);
    vorn::Result<std::string, SabReadError> part = read_string_payload(reader, type);
    if (!part.ok()) return std::move(part).error();
    if (!vorn::utf8_is_valid(*part)) return sab_invalid_text();
    // Every part after the first is joined with "-", an empty first part too.
    if (!first_part) name += '-';
    first_part = false;
    name += *part;
    if (type == 13) break;
  }
  // The marker is recognised by its joined name, before a link or values are looked for, since
  // write_sab puts none after it.
  if (name == "End-of-ACIS-data" || name == "End-of-ASM-data") return std::optional<AcisRecord>();
  record.type_name = name;
  if (name.find('-') != std::string::npos) record.name_head = name.substr(0, name.find('-'));
  record.index = index;
  // The link and its value are each optional. When the type byte differs, the field keeps its
  // default and the byte is read as the record's first value.
  if (!reader.at_end() && reader.peek() == 12) {
    reader.read_uint(1);
    const auto v = reader.read_uint(4);
    if (!v) return sab_truncated();
    record.link = static_cast<std::int32_t>(*v);
  }
  if (!reader.at_end() && reader.peek() == 4) {
    reader.read_uint(1);
    const auto v = reader.read_uint(4);
    if (!v) return sab_truncated();
    record.link_value = static_cast<std::int32_t>(*v);
  }
  // The record ends at type 17 or at the end of the data, so a last record without its end byte is
  // still accepted.
  while (!reader.at_end()) {
    const std::uint8_t type = reader.peek();
    if (type < 2 || type > 23) return sab_unexpected_type(type, reader.position());
    reader.read_uint(1);
    if (type == 17) break;
    if (type == 10 || type == 11) {
      record.tokens.push_back(AcisToken::logical(type == 11));
      continue;
    }
    if (type == 12) {
      const auto v = reader.read_uint(4);
      if (!v) return sab_truncated();
      record.tokens.push_back(AcisToken::pointer(static_cast<std::int32_t>(*v)));
      continue;
    }
    if (type == 15 || type == 16) {
      record.tokens.push_back(AcisToken::raw(type, {}));
      continue;
    }
    std::size_t size = fixed_payload(type);
    if (const std::size_t prefix = prefix_size(type); prefix != 0) {
      const std::size_t at = reader.position();
      const auto length = reader.read_uint(prefix);
      if (!length || !reader.has(*length)) return sab_truncated();
      // After the length has been checked, the reader goes back so that the stored data includes
      // the length field, which sab_value_as_str skips and write_sab_value copies. A type 8 text
      // of 300 bytes is stored as 302.
      reader.seek(at);
      size = prefix + static_cast<std::size_t>(*length);
    }
    // This also covers the fixed-size types, whose length has not been checked yet; take itself
    // does not check.
    if (!reader.has(size)) return sab_truncated();
    record.tokens.push_back(AcisToken::raw(type, reader.take(size)));
  }
  return std::optional<AcisRecord>(std::move(record));
}

}  // namespace

// Reads the magic, four numbers, three texts and two or three doubles, then records up to the end
// marker or the end of the data. The stored record count is kept in the header but does not steer
// the loop. An error in one record gives up the whole result.
vorn::Result<SabReadResult, SabReadError> parse_sab(const std::vector<std::uint8_t>& bytes) {
  const std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 15));
  const bool acis = head.size() == 15 && head == kAcisMagic;
  const bool asm_form = head.size() >= 14 && head.substr(0, 14) == kAsmMagic;
  if (!acis && !asm_form) return SabReadError{SabReadError::NotSab, 0, 0};
  SabReader reader(bytes);
  reader.seek(15);
  SabReadResult result;
  AcisHeader& h = result.model.header;
  const auto version = reader.read_uint(4);
  const auto records = reader.read_uint(4);
  const auto bodies = reader.read_uint(4);
  const auto flags = reader.read_uint(4);
  if (!version || !records || !bodies || !flags) return sab_truncated();
  h.set_version_number(static_cast<std::uint32_t>(static_cast<std::int32_t>(*version)));
  h.record_count = static_cast<std::uint64_t>(static_cast<std::int32_t>(*records));
  h.body_count = static_cast<std::uint64_t>(static_cast<std::int32_t>(*bodies));
  h.history_flag = (*flags & 1) != 0;
  // The targets are listed in file order. Any of the four text types is accepted for each.
  std::string* strings[3] = {&h.product_id, &h.acis_version, &h.date};
  for (std::string* s : strings) {
    const std::uint8_t type = reader.peek();
    if (type != 7 && type != 8 && type != 9 && type != 18) return sab_unexpected_type(type, reader.position());
    reader.read_uint(1);
    vorn::Result<std::string, SabReadError> text = read_string_payload(reader, type);
    if (!text.ok()) return std::move(text).error();
    if (!vorn::utf8_is_valid(*text)) return sab_invalid_text();
    *s = std::move(text).value();
  }
  double* doubles[2] = {&h.units, &h.resabs};
  for (double* d : doubles) {
    if (reader.peek() != 6) return sab_unexpected_type(reader.peek(), reader.position());
    reader.read_uint(1);
    const auto bits = reader.read_uint(8);
    if (!bits) return sab_truncated();
    *d = std::bit_cast<double>(*bits);
  }
  // The third double is optional, and the reset removes whatever the header starts with, so an
  // absent one stays absent when written. A record starts with type 13 or 14, so a type 6 here
  // cannot belong to one.
  h.resnor.reset();
  if (!reader.at_end() && reader.peek() == 6) {
    reader.read_uint(1);
    const auto bits = reader.read_uint(8);
    if (!bits) return sab_truncated();
    h.resnor = std::bit_cast<double>(*bits);
  }
  while (!reader.at_end()) {
    // The index is the number of records read so far, the numbering that pointers refer to.
    auto record = read_sab_record(reader, static_cast<std::int32_t>(result.model.records.size()));
    if (!record.ok()) return std::move(record).error();
    if (!record->has_value()) break;
    result.model.records.push_back(std::move(**record));
  }
  // The position just after the end marker, or the end of the data if there was none.
  result.end_position = reader.position();
  // The stored number is signed: a negative one is below 700 as well.
  if (static_cast<std::int32_t>(*version) < 700) {
    for (AcisRecord& record : result.model.records) normalize_pre7_values(record.type_name, record.tokens);
  }
  // The passes build on each other. name_sab_logicals turns logicals into keywords such as "F" and
  // "forward"; name_curve_block_enums needs the "F" and "I" for the surface flag, and
  // name_spline_record_words reads the sense keywords as truth values and renames them.
  for (AcisRecord& record : result.model.records) {
    name_sab_logicals(record.type_name, record.tokens);
    name_curve_block_enums(record.tokens);
    name_spline_record_words(record.type_name, record.tokens);
  }
  return result;
}

// Writes the completed or reordered copy if reorder_acis_records returns one, else the input
// itself; the input is not changed in either case. The layout mirrors parse_sab: magic, four
// numbers, three texts, doubles, records, end marker.
std::vector<std::uint8_t> write_sab(const AcisModel& input) {
  const std::optional<AcisModel> reordered = reorder_acis_records(input);
  const AcisModel& model = reordered ? *reordered : input;
  const AcisHeader& h = model.header;
  std::vector<std::uint8_t> out;
  out.reserve(8192);
  out.insert(out.end(), kAcisMagic.begin(), kAcisMagic.end());
  const std::uint32_t number = h.version_number();
  put_uint(out, number, 4);
  // From major version 7 on the count is written as 0, which parse_sab can take because it reads
  // up to the end marker.
  put_uint(out, h.version_major > 6 ? 0 : h.record_count, 4);
  put_uint(out, h.body_count, 4);
  put_uint(out, (h.history_flag ? 1u : 0u) + (number >= 21800 ? 12u : 0u), 4);
  write_sab_text(out, h.product_id);
  write_sab_text(out, h.acis_version);
  write_sab_text(out, h.date);
  out.push_back(6);
  put_double(out, h.units);
  out.push_back(6);
  put_double(out, h.resabs);
  if (h.resnor) {
    out.push_back(6);
    put_double(out, *h.resnor);
  }
  // The reader's test for pre-7 data: the stored number as signed 32-bit below 700.
  const bool pre7 = static_cast<std::int32_t>(number) < 700;
  for (const AcisRecord& record : model.records) write_sab_records(out, record, pre7);
  // The marker is written like a record name, three parts of type 14 and a last one of type 13, so
  // the reader joins it to "End-of-ACIS-data" or "End-of-ASM-data" and stops.
  const std::string_view marker_parts[4] = {"End", "of", number >= 21800 ? "ASM" : "ACIS", "data"};
  for (int i = 0; i < 4; ++i) {
    out.push_back(i < 3 ? 14 : 13);
    out.push_back(static_cast<std::uint8_t>(marker_parts[i].size()));
    out.insert(out.end(), marker_parts[i].begin(), marker_parts[i].end());
  }
  return out;
}

}  // namespace kestrand
