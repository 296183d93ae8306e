// ACIS model accessors, placement transform, record edits and DXF text form.
#include "support/acis_model.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "document/codec_helpers.h"
#include "support/acis_sab.h"
#include "support/acis_sat.h"
#include "vorn/base/numbers.h"
#include "vorn/base/utf8.h"
#include "vorn/base/verify.h"

namespace kestrand {

namespace {

// Assembles an unsigned value from `size` bytes, lowest byte first: the bytes 34 12 give 0x1234.
// Nothing is range-checked here, so the caller must know that offset + size lies within the vector
// and that size is at most 8.
std::uint64_t read_le(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t size) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < size; ++i) v |= std::uint64_t{bytes[offset + i]} << (8 * i);
  return v;
}

double read_double(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return std::bit_cast<double>(read_le(bytes, offset, 8));
}

std::optional<std::int64_t> integral_real(double v) {
  if (!std::isfinite(v) || std::trunc(v) != v || std::fabs(v) > 9223372036854775808.0) return std::nullopt;
  // As a double this limit rounds to 2^63, one above the largest int64, so a value of exactly 2^63
  // is clamped to the maximum; casting it would be undefined. -2^63 is representable and goes
  // through the cast.
  if (v >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(v);
}

// Width in bytes of the length field that raw text data still carries in front of its characters;
// 0 marks a type without counted text. prefix_size in acis_sab.cpp lists the same types, and the
// two must agree.
std::size_t string_prefix(std::uint8_t type) {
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

// position_of reads 24 bytes without a check, so this test is its precondition. Types 19 and 20
// both hold three doubles and are treated alike.
bool is_position_token(const AcisToken& t) {
  return t.kind == AcisToken::Kind::Position ||
         (t.kind == AcisToken::Kind::Sab && (t.sab.type == 19 || t.sab.type == 20) && t.sab.data.size() == 24);
}

std::array<double, 3> position_of(const AcisToken& t) {
  if (t.kind == AcisToken::Kind::Position) return t.xyz;
  return {read_double(t.sab.data, 0), read_double(t.sab.data, 8), read_double(t.sab.data, 16)};
}

}  // namespace

// Raw values count when their data length matches the type exactly. Narrow integers are cast to
// their signed type before widening, so a type 2 byte FF gives -1. Reals pass through
// integral_real: a type 6 value of 4.0 gives 4, 4.5 gives none. Pointers and texts give none.
std::optional<std::int64_t> sab_value_as_integer(const AcisToken& token) {
  switch (token.kind) {
    case AcisToken::Kind::Integer:
      return token.integer;
    case AcisToken::Kind::Real:
      return integral_real(token.real);
    case AcisToken::Kind::Sab: {
      const auto& d = token.sab.data;
      switch (token.sab.type) {
        case 2:
          if (d.size() == 1) return static_cast<std::int8_t>(d[0]);
          break;
        case 3:
          if (d.size() == 2) return static_cast<std::int16_t>(read_le(d, 0, 2));
          break;
        case 4:
        case 21:
          if (d.size() == 4) return static_cast<std::int32_t>(read_le(d, 0, 4));
          break;
        case 23:
          if (d.size() == 8) return static_cast<std::int64_t>(read_le(d, 0, 8));
          break;
        case 5:
          if (d.size() == 4) return integral_real(std::bit_cast<float>(static_cast<std::uint32_t>(read_le(d, 0, 4))));
          break;
        case 6:
          if (d.size() == 8) return integral_real(read_double(d, 0));
          break;
        default:
          break;
      }
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

// Returns the number itself, so callers test for presence: zero is a valid number. It accepts the
// same types as sab_value_as_integer but keeps fractions, and 64-bit integers beyond 2^53 may be
// rounded. Pointers give none, which lets callers tell them from numbers.
std::optional<double> sab_value_is_numeric(const AcisToken& token) {
  switch (token.kind) {
    case AcisToken::Kind::Integer:
      return static_cast<double>(token.integer);
    case AcisToken::Kind::Real:
      return token.real;
    case AcisToken::Kind::Sab: {
      const auto& d = token.sab.data;
      switch (token.sab.type) {
        case 2:
          if (d.size() == 1) return static_cast<std::int8_t>(d[0]);
          break;
        case 3:
          if (d.size() == 2) return static_cast<std::int16_t>(read_le(d, 0, 2));
          break;
        case 4:
        case 21:
          if (d.size() == 4) return static_cast<std::int32_t>(read_le(d, 0, 4));
          break;
        case 5:
          if (d.size() == 4) return std::bit_cast<float>(static_cast<std::uint32_t>(read_le(d, 0, 4)));
          break;
        case 6:
          if (d.size() == 8) return read_double(d, 0);
          break;
        case 23:
          if (d.size() == 8) return static_cast<double>(static_cast<std::int64_t>(read_le(d, 0, 8)));
          break;
        default:
          break;
      }
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

// Except for braces, the view points into the token's own storage, so it must not be used after
// the token is changed or destroyed. CountedString tokens give none; read_acis_transform takes
// their text from the token directly.
std::optional<std::string_view> sab_value_as_str(const AcisToken& token) {
  if (token.kind == AcisToken::Kind::Word || token.kind == AcisToken::Kind::Keyword) return token.text;
  if (token.kind != AcisToken::Kind::Sab) return std::nullopt;
  if (token.sab.type == 15) return std::string_view("{");
  if (token.sab.type == 16) return std::string_view("}");
  const std::size_t prefix = string_prefix(token.sab.type);
  if (prefix == 0 || token.sab.data.size() < prefix) return std::nullopt;
  // The characters are whatever follows the length field. Text that is not valid UTF-8 counts as
  // no text.
  const std::string_view text(reinterpret_cast<const char*>(token.sab.data.data()) + prefix,
                              token.sab.data.size() - prefix);
  if (!vorn::utf8_is_valid(text)) return std::nullopt;
  return text;
}

bool acis_token_is_logical(const AcisToken& token) {
  // sab_value_as_str gives none for these two kinds, so they are answered before any text is
  // looked at.
  if (token.kind == AcisToken::Kind::True || token.kind == AcisToken::Kind::False) return true;
  const std::optional<std::string_view> text = sab_value_as_str(token);
  return text && (*text == "F" || *text == "I" || *text == "T");
}

std::string sab_value_text(const AcisToken& token) {
  const auto& d = token.sab.data;
  if ((token.sab.type == 19 || token.sab.type == 20) && d.size() == 24) {
    return vorn::shortest_real_text(read_double(d, 0)) + " " + vorn::shortest_real_text(read_double(d, 8)) + " " + vorn::shortest_real_text(read_double(d, 16));
  }
  if (token.sab.type == 22 && d.size() == 16) return vorn::shortest_real_text(read_double(d, 0)) + " " + vorn::shortest_real_text(read_double(d, 8));
  // Whole values are tried as integers first, so a type 6 value of 2.0 prints as "2".
  // shortest_real_text gets the numbers that have no int64 form.
  if (const auto i = sab_value_as_integer(token)) return std::to_string(*i);
  if (const auto n = sab_value_is_numeric(token)) return vorn::shortest_real_text(*n);
  if (const auto s = sab_value_as_str(token)) {
    // Names and braces are written bare. Other texts get their byte count in front: "abc" of type
    // 7 becomes "@3 abc".
    if (token.sab.type == 13 || token.sab.type == 14 || token.sab.type == 15 || token.sab.type == 16) {
      return std::string(*s);
    }
    return "@" + std::to_string(s->size()) + " " + std::string(*s);
  }
  // The buffer holds two hex digits, a 20-digit size and the fixed characters. Five data bytes of
  // type 7 whose text is not valid UTF-8 print as "<sab:07:5>".
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "<sab:%02X:%zu>", token.sab.type, d.size());
  return buffer;
}

// Takes the first 13 numbers of the first "transform" record, in whatever mix of plain numbers,
// packed vectors and counted text they come: nine matrix entries, three translation components,
// then the scale. Pointers and flag words are passed over. With no such record, or fewer than 13
// numbers, the default AcisTransform comes back, never a half-filled one.
AcisTransform read_acis_transform(const AcisModel& model) {
  AcisTransform result;
  const AcisRecord* record = nullptr;
  for (const AcisRecord& r : model.records) {
    if (r.type_name == "transform") {
      record = &r;
      break;
    }
  }
  if (record == nullptr) return result;
  std::vector<double> values;
  const auto split_text = [&values](std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && values.size() < 13) {
      while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\f' ||
                                 text[i] == '\r')) {
        ++i;
      }
      const std::size_t start = i;
      while (i < text.size() && !(text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\f' ||
                                  text[i] == '\r')) {
        ++i;
      }
      if (i == start) break;
      const std::optional<double> v =
          vorn::parse_real(text.substr(start, i - start), vorn::RealSyntax{.words = true});
      // A piece that is not a number ends this text; the numbers already taken from it stay.
      if (!v) return;
      values.push_back(*v);
    }
  };
  for (const AcisToken& t : record->tokens) {
    // A packed vector may overshoot: with 12 numbers held, a position makes 15. The surplus is not
    // read below.
    if (values.size() >= 13) break;
    if (is_position_token(t)) {
      for (const double v : position_of(t)) values.push_back(v);
    } else if (t.kind == AcisToken::Kind::Sab && t.sab.type == 22 && t.sab.data.size() == 16) {
      values.push_back(read_double(t.sab.data, 0));
      values.push_back(read_double(t.sab.data, 8));
    } else if (const auto n = sab_value_is_numeric(t)) {
      values.push_back(*n);
    } else if (t.kind == AcisToken::Kind::CountedString) {
      split_text(t.text);
    } else if (t.kind == AcisToken::Kind::Sab && string_prefix(t.sab.type) != 0) {
      // Braces have text too but no length field, so the test above keeps them out.
      if (const auto s = sab_value_as_str(t)) split_text(*s);
    }
  }
  if (values.size() < 13) return result;
  for (int i = 0; i < 9; ++i) result.a[static_cast<std::size_t>(i)] = values[static_cast<std::size_t>(i)];
  result.translation = {values[9], values[10], values[11]};
  result.scale = values[12];
  return result;
}

// The is_binary flag alone picks the form. The other buffer is not tried when the chosen one is
// empty or does not parse.
std::optional<AcisModel> parse_acis_data_for_transform(const AcisData& acis) {
  if (acis.is_binary) {
    if (acis.sab_data.empty()) return std::nullopt;
    auto model = parse_sab(acis.sab_data);
    if (!model.ok()) return std::nullopt;
    return std::move(model).value().model;
  }
  if (acis.sat_text.empty()) return std::nullopt;
  auto model = parse_sat(acis.sat_text);
  if (!model.ok()) return std::nullopt;
  return std::move(model).value();
}

std::optional<Vector3> load_acis_model(const AcisData& acis) {
  const std::optional<AcisModel> model = parse_acis_data_for_transform(acis);
  if (!model) return std::nullopt;
  // read_acis_transform returns its default when the record is missing, so the record is looked
  // for here to tell "no transform" from a default translation.
  const bool has_transform = std::any_of(model->records.begin(), model->records.end(),
                                         [](const AcisRecord& r) { return r.type_name == "transform"; });
  if (!has_transform) return std::nullopt;
  return read_acis_transform(*model).translation;
}

// The result is the middle of the bounding box of the placed points, not their average: x values
// 0, 1 and 10 give 5. None comes back when the data does not parse or no "point" record yields
// coordinates.
std::optional<Vector3> load_acis_model_checked(const AcisData& acis) {
  const std::optional<AcisModel> model = parse_acis_data_for_transform(acis);
  if (!model) return std::nullopt;
  const AcisTransform transform = read_acis_transform(*model);
  constexpr double kBig = 1.7976931348623157e308;
  Vector3 lo{kBig, kBig, kBig};
  Vector3 hi{-kBig, -kBig, -kBig};
  bool used = false;
  for (const AcisRecord& r : model->records) {
    if (r.type_name != "point") continue;
    // A position token gives the point, the last one if there are several. Otherwise the last
    // three numbers do, so numbers ahead of the coordinates are ignored: 7, 1, 2, 3 gives (1, 2,
    // 3).
    std::optional<std::array<double, 3>> candidate;
    std::vector<double> numbers;
    for (const AcisToken& t : r.tokens) {
      if (is_position_token(t)) {
        candidate = position_of(t);
      } else if (t.kind == AcisToken::Kind::Sab && t.sab.type == 22) {
        continue;
      } else if (const auto n = sab_value_is_numeric(t)) {
        numbers.push_back(*n);
      }
    }
    Vector3 p;
    if (candidate) {
      p = {(*candidate)[0], (*candidate)[1], (*candidate)[2]};
    } else if (numbers.size() >= 3) {
      p = {numbers[numbers.size() - 3], numbers[numbers.size() - 2], numbers[numbers.size() - 1]};
    } else {
      continue;
    }
    used = true;
    const Vector3 q = transform.apply(p);
    const auto fold = [](double& l, double& h, double v) {
      // What std::min and std::max return for NaN depends on argument order, so NaN is left out.
      // An axis that sees nothing else keeps kBig and -kBig, and its middle is 0.
      if (std::isnan(v)) return;
      l = std::min(l, v);
      h = std::max(h, v);
    };
    fold(lo.x, hi.x, q.x);
    fold(lo.y, hi.y, q.y);
    fold(lo.z, hi.z, q.z);
  }
  if (!used) return std::nullopt;
  return Vector3{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
}

std::vector<std::uint8_t> normalize_own_sab(const AcisData& acis) {
  const std::vector<std::uint8_t>& data = acis.sab_data;
  const std::string product = default_acis_header().product_id;
  // The magic takes 15 bytes and the four header numbers 16, so the product text starts at byte
  // 31: type 7, its length at 32, its characters from 33. Each size test stands before the reads
  // it covers.
  const bool own = data.size() > 32 && data[31] == 7 && data[32] == product.size() &&
                   data.size() >= 33 + product.size() &&
                   std::equal(product.begin(), product.end(), data.begin() + 33);
  if (!own) return data;
  auto model = parse_sab(data);
  if (!model.ok()) return data;
  return write_sab(model->model);
}

// Builds 17 tokens: pointer -1, nine matrix entries, three translation components, the scale and
// three flag words derived from the numbers. The first "transform" record, if there is one, just
// gets these tokens. Otherwise a new record is added and the first body is pointed at it.
void add_acis_transform_record(AcisModel& model, const std::array<double, 9>& a, const Vector3& t, double s) {
  constexpr double kTol = 1e-10;
  std::vector<AcisToken> tokens;
  tokens.reserve(17);
  tokens.push_back(AcisToken::pointer(-1));
  for (const double v : a) tokens.push_back(AcisToken::real_value(v));
  tokens.push_back(AcisToken::real_value(t.x));
  tokens.push_back(AcisToken::real_value(t.y));
  tokens.push_back(AcisToken::real_value(t.z));
  tokens.push_back(AcisToken::real_value(s));
  const double ra = a[0], rb = a[1], rc = a[2], rd = a[3], re = a[4], rf = a[5], rg = a[6], rh = a[7], rm = a[8];
  const bool rotate = std::fabs(rb) > kTol || std::fabs(rc) > kTol || std::fabs(rd) > kTol || std::fabs(rf) > kTol ||
                      std::fabs(rg) > kTol || std::fabs(rh) > kTol;
  // The sign of scale times determinant tells whether the placement mirrors. The diagonal matrix
  // (-1, 1, 1) with scale 1 has determinant -1 and gives "reflect" together with "no_rotate".
  const double det = ra * (re * rm - rh * rf) - rb * (rd * rm - rf * rg) + rc * (rd * rh - re * rg);
  // Rows that are not perpendicular mean shear. A quarter turn with rows (0, 1, 0), (-1, 0, 0),
  // (0, 0, 1) has zero dot products and gives "rotate" with "no_shear".
  const bool shear = std::fabs(ra * rd + rb * re + rc * rf) > kTol || std::fabs(ra * rg + rb * rh + rc * rm) > kTol ||
                     std::fabs(rd * rg + re * rh + rf * rm) > kTol;
  tokens.push_back(AcisToken::word(rotate ? "rotate" : "no_rotate"));
  tokens.push_back(AcisToken::word(s * det < 0 ? "reflect" : "no_reflect"));
  tokens.push_back(AcisToken::word(shear ? "shear" : "no_shear"));
  for (AcisRecord& r : model.records) {
    if (r.type_name == "transform") {
      r.tokens = std::move(tokens);
      return;
    }
  }
  // The end marker has to stay last, so it is taken out before the new index is computed and put
  // back at the end. The loop stops right after the erase, which invalidates the iterator.
  std::optional<AcisRecord> end_marker;
  for (auto it = model.records.begin(); it != model.records.end(); ++it) {
    if (it->type_name.size() >= 6 && it->type_name.starts_with("End-of")) {
      end_marker = std::move(*it);
      model.records.erase(it);
      break;
    }
  }
  AcisRecord record;
  record.type_name = "transform";
  record.tokens = std::move(tokens);
  record.index = static_cast<std::int32_t>(model.records.size());
  const std::int32_t position = record.index;
  model.records.push_back(std::move(record));
  for (AcisRecord& r : model.records) {
    if (r.type_name == "body") {
      // Token 3 of a body is the slot that refers to the transform. A body with fewer tokens is
      // left as it is.
      if (r.tokens.size() > 3) r.tokens[3] = AcisToken::pointer(position);
      break;
    }
  }
  if (end_marker) model.records.push_back(std::move(*end_marker));
  model.header.record_count = model.records.size();
}

bool keep_acis_record_for_write(const AcisRecord& record) {
  // These two attributes are kept by their full names; other records are judged by base name
  // below.
  if (record.type_name == "truecolor-adesk-attrib" || record.type_name == "color-adesk-attrib") return true;
  const std::string_view base = acis_base_name(record.type_name);
  static constexpr std::string_view kKept[] = {"body",   "lump",   "face",   "loop",    "edge",    "wire",
                                               "shell",  "point",  "curve",  "coedge",  "vertex",  "pcurve",
                                               "surface", "subshell", "transform", "asmheader"};
  return std::find(std::begin(kKept), std::end(kKept), base) != std::end(kKept);
}

void prepare_acis_model_for_write(AcisModel& model) {
  std::vector<bool> keep(model.records.size());
  bool any_dropped = false;
  for (std::size_t i = 0; i < model.records.size(); ++i) {
    keep[i] = keep_acis_record_for_write(model.records[i]);
    any_dropped = any_dropped || !keep[i];
  }
  // When every record is kept the model stays untouched, header included.
  if (!any_dropped) return;
  // Pointers may refer forward, so the whole old-to-new table is built before a record is
  // rewritten. Keeping records 0 and 2 of three gives {0, -1, 1}: a pointer to 2 becomes 1, and a
  // pointer to the dropped record 1 becomes -1.
  std::vector<std::int32_t> table(model.records.size(), -1);
  std::int32_t next = 0;
  for (std::size_t i = 0; i < model.records.size(); ++i) {
    if (keep[i]) table[i] = next++;
  }
  const auto remap = [&table](std::int64_t old) -> std::int32_t {
    if (old < 0 || static_cast<std::uint64_t>(old) >= table.size()) return -1;
    return table[static_cast<std::size_t>(old)];
  };
  std::vector<AcisRecord> kept;
  kept.reserve(static_cast<std::size_t>(next));
  for (std::size_t i = 0; i < model.records.size(); ++i) {
    if (!keep[i]) continue;
    AcisRecord r = std::move(model.records[i]);
    r.index = table[i];
    r.link = remap(r.link);
    for (AcisToken& t : r.tokens) {
      if (t.kind == AcisToken::Kind::Pointer) t.integer = remap(t.integer);
    }
    kept.push_back(std::move(r));
  }
  model.records = std::move(kept);
  model.header.record_count = model.records.size();
  model.header.units = 1.0;
}

// Returns the tokens to append to a record that lacks its final words, or none. free_count covers
// the tokens after the first that are not pointers, numbers or packed vectors. Once appended, the
// tokens raise that count (0 to 5 for a plane-surface) or the size (8 to 9 for an edge) past the
// test, so a second pass adds nothing.
std::optional<std::vector<AcisToken>> acis_trailing_tokens(const AcisRecord& record) {
  std::size_t free_count = 0;
  for (std::size_t i = 1; i < record.tokens.size(); ++i) {
    const AcisToken& t = record.tokens[i];
    if (t.kind == AcisToken::Kind::Pointer || sab_value_is_numeric(t) || is_position_token(t) ||
        (t.kind == AcisToken::Kind::Sab && t.sab.type == 22 && t.sab.data.size() == 16)) {
      continue;
    }
    ++free_count;
  }
  const auto words = [](std::initializer_list<const char*> list) {
    std::vector<AcisToken> out;
    for (const char* w : list) out.push_back(AcisToken::word(w));
    return out;
  };
  const std::string& name = record.type_name;
  if (name == "edge" && record.tokens.size() == 8) return std::vector<AcisToken>{AcisToken::counted_string("unknown")};
  if (name == "cone-surface" && free_count <= 2) return words({"forward", "I", "I", "I", "I"});
  if ((name == "plane-surface" || name == "torus-surface" || name == "sphere-surface") && free_count == 0) {
    return words({"forward_v", "I", "I", "I", "I"});
  }
  if ((name == "ellipse-curve" || name == "straight-curve") && free_count == 0) return words({"I", "I"});
  return std::nullopt;
}

std::optional<AcisModel> reorder_acis_records(const AcisModel& model) {
  if (model.header.version_major < 7) return std::nullopt;
  // A body count of 0 in the header while a "body" record exists asks for the reorder. The count
  // is filled in below, so the result does not ask for it again.
  const bool body_reorder =
      model.header.body_count == 0 &&
      std::any_of(model.records.begin(), model.records.end(), [](const AcisRecord& r) { return r.type_name == "body"; });
  std::vector<std::optional<std::vector<AcisToken>>> trailing(model.records.size());
  bool any_trailing = false;
  for (std::size_t i = 0; i < model.records.size(); ++i) {
    trailing[i] = acis_trailing_tokens(model.records[i]);
    any_trailing = any_trailing || trailing[i].has_value();
  }
  if (!body_reorder && !any_trailing) return std::nullopt;
  AcisModel out;
  out.header = model.header;
  out.records = model.records;
  for (std::size_t i = 0; i < out.records.size(); ++i) {
    if (trailing[i]) {
      out.records[i].tokens.insert(out.records[i].tokens.end(), trailing[i]->begin(), trailing[i]->end());
      out.records[i].source_text.reset();
    }
  }
  if (body_reorder) {
    std::vector<std::size_t> order(out.records.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    order_body_records_first(order, out.records, [](const AcisRecord& r) -> const std::string& { return r.type_name; });
    std::vector<std::int32_t> table(order.size());
    // `order` maps new positions to old ones and `table` is its inverse, which the pointers need.
    // Order {2, 0, 1} gives table {1, 2, 0}.
    for (std::size_t n = 0; n < order.size(); ++n) table[order[n]] = static_cast<std::int32_t>(n);
    const auto remap = [&table](std::int64_t old) -> std::int64_t {
      // Values that name no record, such as -1, stay as they are.
      if (old < 0 || static_cast<std::uint64_t>(old) >= table.size()) return old;
      return table[static_cast<std::size_t>(old)];
    };
    std::vector<AcisRecord> moved;
    moved.reserve(order.size());
    std::vector<bool> taken(order.size(), false);
    std::uint64_t bodies = 0;
    for (std::size_t n = 0; n < order.size(); ++n) {
      // Records are moved out, so an index that occurred twice would yield an emptied record the
      // second time.
      VORN_VERIFY(!taken[order[n]] && "each record moves once");
      taken[order[n]] = true;
      AcisRecord r = std::move(out.records[order[n]]);
      r.index = static_cast<std::int32_t>(n);
      r.link = static_cast<std::int32_t>(remap(r.link));
      for (AcisToken& t : r.tokens) {
        if (t.kind == AcisToken::Kind::Pointer) t.integer = remap(t.integer);
      }
      r.source_text.reset();
      if (r.type_name == "body") ++bodies;
      moved.push_back(std::move(r));
    }
    out.records = std::move(moved);
    out.header.body_count = bodies;
  }
  return out;
}

AcisToken copy_token_for_sab(const AcisToken& token) {
  // Counted strings are passed through unread. The senses are the opposite of
  // sab_logical_for_word, where "in" is true, so a wire's tokens must come through here before
  // write_sab_value sees them.
  const std::optional<std::string_view> text =
      (token.kind == AcisToken::Kind::Word || token.kind == AcisToken::Kind::Keyword ||
       (token.kind == AcisToken::Kind::Sab && string_prefix(token.sab.type) != 0))
          ? sab_value_as_str(token)
          : std::nullopt;
  if (text && *text == "in") return AcisToken::logical(false);
  if (text && *text == "out") return AcisToken::logical(true);
  return token;
}

std::string sat_text_body(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    const bool has_lf = end != std::string_view::npos;
    if (!has_lf) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // A carriage return is stripped just where a line feed follows it. A last line without a line
    // feed is given one below, so the result ends in a line feed unless it is empty.
    if (has_lf && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with("End-of-ACIS-data") || line.starts_with("End-of-ASM-data")) break;
    out += line;
    out += '\n';
    pos = has_lf ? end + 1 : text.size();
  }
  return out;
}

namespace {

// For the characters 33 to 126 this mapping is its own inverse, so the encoder and the decoder
// share it: 'A' (65) gives '^' (94) and back, 'a' (97) gives '>' (62) and back.
char32_t substitute(char32_t c) {
  if (c == 9 || c == 10 || c == 13 || c == 32) return c;
  // This range needs its own formula because the XOR would turn it into control codes: 65 ^ 0x5F
  // is 30.
  if (c >= 64 && c <= 95) return 159 - c;
  if (c < 128) return c ^ 0x5F;
  return c;
}

}  // namespace

std::string encode_dxf_acis_text(std::string_view text, bool caret) {
  std::string out;
  if (text.empty()) return out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = vorn::utf8_next(text, i);
    vorn::utf8_append(out, substitute(c));
    // 'A' is the character that encodes to a caret. The added space keeps the caret apart from the
    // next character, and the decoder removes it again.
    if (caret && c == 'A') out.push_back(' ');
  }
  return out;
}

std::string decode_dxf_acis_text(std::string_view text, bool caret) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = vorn::utf8_next(text, i);
    vorn::utf8_append(out, substitute(c));
    // The test looks at the encoded character. A caret with no space after it takes nothing more.
    // The flag must match the one used for encoding, or the added spaces stay in the text.
    if (caret && c == '^' && i < text.size() && text[i] == ' ') ++i;
  }
  return out;
}

void transform_acis_data(AcisData& acis, const Matrix4& m) {
  std::optional<AcisModel> model = parse_acis_data_for_transform(acis);
  if (!model) return;
  const AcisTransform t = read_acis_transform(*model);
  // Each stored row is a vector that the matrix maps: entry j of new row i is the sum over k of
  // m(j, k) times old entry (i, k). The old scale is multiplied in, so the record is written with
  // scale 1.0. Scale 2 over an identity matrix, with m the identity, gives 2 on the diagonal.
  std::array<double, 9> a{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k) sum += m.at(j, k) * t.a[static_cast<std::size_t>(i * 3 + k)];
      a[static_cast<std::size_t>(i * 3 + j)] = t.scale * sum;
    }
  }
  const double tv[3] = {t.translation.x, t.translation.y, t.translation.z};
  double tn[3];
  // The translation is a point, so it also takes the fourth column: (1, 0, 0) moved by 5 along x
  // becomes (6, 0, 0).
  for (int j = 0; j < 3; ++j) tn[j] = m.at(j, 0) * tv[0] + m.at(j, 1) * tv[1] + m.at(j, 2) * tv[2] + m.at(j, 3);
  add_acis_transform_record(*model, a, {tn[0], tn[1], tn[2]}, 1.0);
  if (acis.is_binary) {
    acis.sab_data = write_sab(*model);
    // Text kept from before would still describe the old placement.
    acis.sat_text.clear();
  } else {
    acis.sat_text = sat_text_body(write_sat(*model));
  }
}

}  // namespace kestrand
