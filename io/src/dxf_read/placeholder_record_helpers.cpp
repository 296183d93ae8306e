/*
 * Reads single values, points, extended data and two kinds of object record out of flat tag lists,
 * and sorts paths into file kinds by extension. Functions that return Tags give views into the
 * caller's list, so that list must outlive them. Absent or malformed input yields zero, an empty
 * view or no value. The record readers are built on first_tag and tag_number, so the first tag of
 * a code counts.
 */
#include "dxf_read/placeholder_record_helpers.h"

#include <cmath>

#include "vorn/io/text_keys.h"

namespace vorn::io::placeholder {

double tag_number(const dxf::DxfTag& tag) {
  switch (tag.kind()) {
    case dxf::DxfValueKind::Hex: return 0.0;
    case dxf::DxfValueKind::Text: {
      auto v = dxf::parse_dxf_decimal(dxf::trim_text(tag.stored_text()));
      return v && std::isfinite(*v) ? *v : 0.0;
    }
    case dxf::DxfValueKind::Real: {
      double v = tag.value.real_value();
      return std::isfinite(v) ? v : 0.0;
    }
    case dxf::DxfValueKind::Int: return static_cast<double>(tag.value.int_value());
    case dxf::DxfValueKind::Bool: return tag.value.bool_value() ? 1.0 : 0.0;
  }
  return 0.0;
}

const dxf::DxfTag* first_tag(Tags tags, std::int32_t code) {
  for (const auto& t : tags)
    if (t.code == code) return &t;
  return nullptr;
}

// Each coordinate is looked up by itself: code 11 reads groups 11, 21 and 31, wherever they stand
// in the list.
geom::Point3 read_tag_point(Tags tags, std::int32_t code) {
  auto get = [&](std::int32_t c) {
    const dxf::DxfTag* t = first_tag(tags, c);
    return t ? tag_number(*t) : 0.0;
  };
  return {get(code), get(code + 10), get(code + 20)};
}

bool has_tag_with_code(Tags tags, std::int32_t code) { return first_tag(tags, code) != nullptr; }

Tags xdata_of_application(Tags tags, std::string_view name) {
  const std::string_view wanted = dxf::trim_text(name);
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code != 1001) continue;
    if (!equals_ignoring_ascii_case(dxf::trim_text(tags[i].stored_text()), wanted)) continue;
    std::size_t end = i + 1;
    while (end < tags.size() && tags[end].code != 1001) ++end;
    // The 1001 tags at both ends are left out. With the name at index 4 and the next 1001 at 9,
    // the view starts at 5 and holds 4 tags.
    return tags.subspan(i + 1, end - i - 1);
  }
  return {};
}

Tags own_app_xdata(Tags tags) {
  Tags own = xdata_of_application(tags, "VORN");
  // A "VORN" block without any tags counts as absent and lets the other name be tried.
  return own.empty() ? xdata_of_application(tags, "TOLVERIN") : own;
}

Tags xdata_braced_list(Tags tags, std::string_view key) {
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code != 1000 || !equals_ignoring_ascii_case(dxf::trim_text(tags[i].stored_text()), key)) continue;
    // The first tag that matches the key decides. If no brace follows it, later matches are not
    // looked at.
    if (i + 1 >= tags.size() || tags[i + 1].code != 1002 || dxf::trim_text(tags[i + 1].stored_text()) != "{") {
      return {};
    }
    std::size_t depth = 0;
    for (std::size_t j = i + 2; j < tags.size(); ++j) {
      if (tags[j].code != 1002) continue;
      std::string_view t = dxf::trim_text(tags[j].stored_text());
      if (t == "{") ++depth;
      else if (t == "}") {
        // Only the brace that matches the opening one ends the list. For "{", a, "{", b, "}", "}"
        // the view holds a, "{", b, "}".
        if (depth == 0) return tags.subspan(i + 2, j - i - 2);
        --depth;
      }
    }
    // An unclosed list runs to the end of the tags.
    return tags.subspan(i + 2);
  }
  return {};
}

std::optional<doc::AnnoScale> read_scale_object(Tags tags) {
  const dxf::DxfTag* name = first_tag(tags, 300);
  const dxf::DxfTag* paper = first_tag(tags, 140);
  const dxf::DxfTag* drawing = first_tag(tags, 141);
  if (!name || !paper || !drawing) return std::nullopt;
  std::string n(dxf::trim_text(name->text()));
  if (n.empty() || n.size() > 255) return std::nullopt;
  const double p = tag_number(*paper), d = tag_number(*drawing);
  // The quotient is tested as well because two positive values can still overflow to infinity or
  // underflow to 0, as 1e-300 / 1e300 does. The negated comparisons would also reject NaN.
  if (!(p > 0.0) || !(d > 0.0) || !std::isfinite(d / p) || !(d / p > 0.0)) return std::nullopt;
  return doc::AnnoScale{std::move(n), p, d};
}

// Each 331 names an entity and the next 5 gives its sort handle. Groups before the marker are
// skipped, since the record's own handle is a 5 too.
std::optional<SortentsTable> read_sortents_table(Tags tags) {
  std::size_t start = 0;
  while (start < tags.size() && !(tags[start].code == 100 && tags[start].stored_text() == "AcDbSortentsTable")) ++start;
  if (start == tags.size()) return std::nullopt;
  SortentsTable table;
  bool owner_seen = false;
  std::optional<std::uint64_t> pending;
  for (std::size_t i = start + 1; i < tags.size(); ++i) {
    const auto& t = tags[i];
    if (t.code == 330 && !owner_seen) {
      table.owner = handle_key(t.stored_text());
      owner_seen = true;
    } else if (t.code == 331) {
      // An unreadable 331 clears the pending entity, so the 5 after it is not paired with an
      // earlier one.
      pending = doc::parse_hex_handle(t.stored_text());
    } else if (t.code == 5 && pending) {
      if (auto sort = doc::parse_hex_handle(t.stored_text())) {
        if (table.sort_handles.size() >= 1'000'000) break;
        // A repeated entity keeps its last sort handle.
        table.sort_handles[doc::Handle{*pending}] = doc::Handle{*sort};
      }
      pending.reset();
    }
  }
  if (table.sort_handles.empty()) return std::nullopt;
  return table;
}

std::string lower_extension(const std::filesystem::path& path) {
  std::filesystem::path last;
  for (const auto& part : path) {
    const std::string s = part.string();
    // A trailing slash gives an empty component, which is passed over: "a/plan.dwg/" still yields
    // "dwg".
    if (!s.empty() && s != "." && s != ".." && s != "/") last = part;
  }
  const std::string name = last.string();
  if (name.empty() || name == "..") return {};
  const std::size_t dot = name.rfind('.');
  // A leading dot starts a hidden name, not an extension, so ".dxf" has none.
  if (dot == std::string::npos || dot == 0) return {};
  std::string ext = name.substr(dot + 1);
  // Bytes that are not UTF-8 only matter for display; ASCII letters are lowered.
  return ascii_lower(ext);
}

FileKind file_kind_from_extension(const std::filesystem::path& path) {
  const std::string ext = lower_extension(path);
  // A path without an extension is taken as DXF.
  if (ext.empty() || ext == "dxf") return FileKind::Dxf;
  if (ext == "dwg") return FileKind::Dwg;
  if (ext == "dwt") return FileKind::Dwt;
  if (ext == "svg") return FileKind::Svg;
  if (ext == "svgz") return FileKind::Svgz;
  if (ext == "png") return FileKind::Png;
  if (ext == "pdf") return FileKind::Pdf;
  if (ext == "eps") return FileKind::Eps;
  if (ext == "wmf") return FileKind::Wmf;
  return FileKind::Other;
}

}  // namespace vorn::io::placeholder
