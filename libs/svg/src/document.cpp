// The XML walk of an SVG document: layers, groups, transforms and shapes are
// streamed to the visitor in document order.
#include <pugixml.hpp>

#include <fmt/format.h>

#include <cmath>
#include <cstring>
#include <set>

#include "number_p.h"
#include "vorn/svg/reader.h"

namespace vorn::svg {
namespace {

using detail::scan_number;
using detail::skip_separator;
using detail::skip_space;

// One inch is 25.4 mm and 96 px, so a pixel is 25.4 / 96 mm. The factor also serves as the root
// scale when the document states no usable physical size.
constexpr double kMmPerPx = 0.26458333333333334;

// Drops a literal "svg:" prefix, so "svg:rect" and "rect" compare alike; names with another prefix
// keep it and match no known element. The view points into the node's own name.
std::string_view local_name(const pugi::xml_node& node) {
  std::string_view name = node.name();
  if (name.starts_with("svg:")) name.remove_prefix(4);
  return name;
}

// The value of one property of a style attribute ("a: b; c: d"), if present.
std::optional<std::string_view> style_property(std::string_view style, std::string_view name) {
  std::optional<std::string_view> found;
  while (!style.empty()) {
    std::size_t semi = style.find(';');
    std::string_view decl = style.substr(0, semi);
    style = semi == std::string_view::npos ? std::string_view{} : style.substr(semi + 1);
    std::size_t colon = decl.find(':');
    if (colon == std::string_view::npos) continue;
    // No early return here: a later declaration replaces an earlier one, so "display:inline;
    // display:none" gives "none". Names and values are compared without their surrounding white
    // space.
    if (trim_ascii_space(decl.substr(0, colon)) == name) found = trim_ascii_space(decl.substr(colon + 1));
  }
  return found;
}

// pugixml returns an empty string for a missing attribute, so an element with neither attribute
// passes both tests as visible.
bool is_display_none(const pugi::xml_node& node) {
  if (trim_ascii_space(node.attribute("display").value()) == "none") return true;
  auto v = style_property(node.attribute("style").value(), "display");
  return v && *v == "none";
}

enum class Unit { None, Px, Mm, Cm, In, Pt, Pc, Percent, Other };

struct Length {
  double value = 0;
  Unit unit = Unit::None;
};

// Reads a number and classifies what follows it: "12.5 mm" gives 12.5 with Unit::Mm, and "2em"
// gives 2 with Unit::Other. Nothing is returned when no number starts the text, which includes a
// missing attribute.
std::optional<Length> parse_length(std::string_view s) {
  s = trim_ascii_space(s);
  std::size_t i = 0;
  Length len;
  if (!scan_number(s, i, len.value)) return std::nullopt;
  std::string_view unit = trim_ascii_space(s.substr(i));
  if (unit.empty()) len.unit = Unit::None;
  else if (unit == "px") len.unit = Unit::Px;
  else if (unit == "mm") len.unit = Unit::Mm;
  else if (unit == "cm") len.unit = Unit::Cm;
  else if (unit == "in") len.unit = Unit::In;
  else if (unit == "pt") len.unit = Unit::Pt;
  else if (unit == "pc") len.unit = Unit::Pc;
  else if (unit == "%") len.unit = Unit::Percent;
  else len.unit = Unit::Other;
  return len;
}

// A length in millimetres; nothing for relative units.
std::optional<double> length_mm(const Length& l) {
  switch (l.unit) {
    case Unit::None: case Unit::Px: return l.value * kMmPerPx;
    case Unit::Mm: return l.value;
    case Unit::Cm: return l.value * 10.0;
    case Unit::In: return l.value * 25.4;
    // There are 72 points or 6 picas to the inch, so "36pt" and "3pc" both give 12.7 mm.
    case Unit::Pt: return l.value * 25.4 / 72.0;
    case Unit::Pc: return l.value * 25.4 / 6.0;
    case Unit::Percent: case Unit::Other: return std::nullopt;
  }
  return std::nullopt;
}

// A coordinate attribute in user units (px); relative units count as plain numbers.
double user_length(const pugi::xml_node& node, const char* name) {
  auto l = parse_length(node.attribute(name).value());
  if (!l) return 0.0;
  if (l->unit == Unit::Percent || l->unit == Unit::Other || l->unit == Unit::None || l->unit == Unit::Px) {
    return l->value;
  }
  // Absolute units go through millimetres back to pixels: "10mm" becomes 10 / 0.264583, about
  // 37.8. The dereference relies on the test above having already returned for the units that
  // length_mm refuses.
  return *length_mm(*l) / kMmPerPx;
}

struct ViewBox {
  double x, y, width, height;
};

std::optional<ViewBox> parse_view_box(std::string_view s) {
  double v[4];
  std::size_t i = 0;
  for (double& x : v) {
    skip_separator(s, i);
    if (!scan_number(s, i, x)) return std::nullopt;
  }
  skip_space(s, i);
  // Anything after the fourth number rejects the whole attribute, and the callers then go on as if
  // there were no viewBox.
  if (i != s.size()) return std::nullopt;
  // Width and height become divisors in both viewport functions, so zero, negative and infinite
  // sizes must stop here. The negated comparisons would also refuse a NaN.
  if (!(v[2] > 0.0) || !(v[3] > 0.0) || !std::isfinite(v[2]) || !std::isfinite(v[3])) return std::nullopt;
  return ViewBox{v[0], v[1], v[2], v[3]};
}

// Builds the outermost transform, from user units to millimetres with y pointing up; the negative
// d does the flip. With viewBox "0 0 100 50" and width "200mm", s is 2 and f is 100, so the top
// left corner (0, 0) maps to (0, 100) and the bottom left (0, 50) to (0, 0).
Transform root_viewport(const pugi::xml_node& root) {
  const auto vb = parse_view_box(root.attribute("viewBox").value());
  if (!vb) return {kMmPerPx, 0, 0, -kMmPerPx, 0, 0};
  double s = kMmPerPx;
  auto usable = [](const pugi::xml_node& n, const char* name) -> std::optional<double> {
    auto l = parse_length(n.attribute(name).value());
    if (!l) return std::nullopt;
    auto mm = length_mm(*l);
    if (!mm || !(*mm > 0.0) || !std::isfinite(*mm)) return std::nullopt;
    return mm;
  };
  // One scale serves both axes, so shapes keep their proportions. Width takes precedence; height
  // is consulted when width is missing, relative or not positive, and with neither the scale stays
  // at one pixel per user unit.
  if (auto w = usable(root, "width")) s = *w / vb->width;
  else if (auto h = usable(root, "height")) s = *h / vb->height;
  return {s, 0, 0, -s, -vb->x * s, (vb->y + vb->height) * s};
}

// The viewport of a nested <svg>: its position and, with a viewBox, the
// default aspect-ratio fit (xMidYMid meet).
Transform nested_viewport(const pugi::xml_node& node) {
  Transform t{1, 0, 0, 1, user_length(node, "x"), user_length(node, "y")};
  const auto vb = parse_view_box(node.attribute("viewBox").value());
  const double w = user_length(node, "width"), h = user_length(node, "height");
  if (vb && w > 0.0 && h > 0.0) {
    // The smaller ratio makes the whole viewBox fit, and the spare room is split evenly on both
    // sides. For a 100 by 50 viewport and viewBox "0 0 10 10", s is min(10, 5) = 5 and e grows by
    // (100 - 50) / 2 = 25. Without a viewBox or a positive size, just the x and y offset applies.
    const double s = std::min(w / vb->width, h / vb->height);
    t.a = t.d = s;
    t.e += (w - vb->width * s) / 2.0 - vb->x * s;
    t.f += (h - vb->height * s) / 2.0 - vb->y * s;
  }
  return t;
}

// Elements whose whole subtree is skipped without being counted, so a shape inside <defs> is
// neither delivered nor recorded as left out.
bool is_hidden_container(std::string_view n) {
  static constexpr std::string_view kNames[] = {"defs", "symbol", "marker", "filter", "pattern", "clipPath",
                                                "mask", "metadata", "linearGradient", "radialGradient",
                                                "title", "desc"};
  for (auto k : kNames)
    if (n == k) return true;
  return false;
}

// Recursive descent over the element tree. walk() sorts out one element: skipped, counted as left
// out, a container that recurses through walk_children(), or a shape sent on by shape() and
// deliver(). Transform, layer and depth travel down as arguments, so leaving a group restores them
// by itself; the totals and the set of announced layers are shared by the whole walk. The first
// error unwinds every level.
class Walker {
 public:
  explicit Walker(const SvgVisitor& visitor) : visitor_(visitor) {}

  Result<void> walk_children(const pugi::xml_node& parent, const Transform& t, std::string_view layer, int depth) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      VORN_TRY(walk(child, t, layer, depth));
    }
    return {};
  }

  SvgDocument summary;

 private:
  Result<void> walk(const pugi::xml_node& node, const Transform& parent, std::string_view layer, int depth) {
    const std::string_view name = local_name(node);
    // Hidden elements are dropped before the left-out tests, so a <text> with display none does
    // not add to the counts.
    if (is_hidden_container(name) || is_display_none(node)) return {};
    if (name == "text") return left_out(kLeftOutText);
    if (name == "image") return left_out(kLeftOutImage);
    if (name == "use") return left_out(kLeftOutUse);
    if (name == "style") return left_out(kLeftOutStyle);

    Transform t = parent;
    // A transform that does not parse is ignored and the element keeps its parent's transform. The
    // element's own transform is the inner one, applied to the coordinates before the parent's.
    if (auto own = parse_transform(node.attribute("transform").value())) t = t.then_inner(*own);

    if (name == "g" || name == "a" || name == "switch" || name == "svg") {
      // The root's children start at depth 0, so 64 nested containers are accepted and the 65th
      // fails. This bounds the recursion.
      if (depth + 1 > kMaxGroupNesting) {
        return make_error(fmt::format("SVG: more than {} nested groups", kMaxGroupNesting));
      }
      // This has to follow the element's own transform: the viewport offset and scale act on the
      // content first, then the transform attribute acts on the result.
      if (name == "svg") t = t.then_inner(nested_viewport(node));
      // enter_layer() may change `layer`, which is this call's own copy, so descendants see the
      // new name while later siblings keep the old one.
      if (name == "g") VORN_TRY(enter_layer(node, layer));
      return walk_children(node, t, layer, depth + 1);
    }
    return shape(node, name, t, layer);
  }

  Result<void> left_out(std::uint8_t kind) {
    ++summary.left_out[kind];
    return {};
  }

  // An Inkscape layer group: shapes inside it go to the layer it names.
  Result<void> enter_layer(const pugi::xml_node& node, std::string_view& layer) {
    if (std::string_view(node.attribute("inkscape:groupmode").value()) != "layer") return {};
    std::string_view label = node.attribute("inkscape:label").value();
    if (label.empty()) label = node.attribute("id").value();
    if (label.empty()) return {};
    // "0" names the default layer, so shapes may use it without an event and without taking up one
    // of the kMaxLayers places.
    if (label == "0") {
      layer = label;
      return {};
    }
    if (sent_layers_.contains(label)) {
      layer = label;
      return {};
    }
    // Once 255 names have been announced, a group with a new name is still walked, but its shapes
    // stay in the enclosing layer.
    if (sent_layers_.size() >= static_cast<std::size_t>(kMaxLayers)) return {};
    sent_layers_.insert(label);
    layer = label;
    return visitor_(SvgEvent{LayerEvent{label}});
  }

  // The event refers to `s` and `layer` without copying them, so a visitor that wants to keep the
  // shape or the name must copy it before returning.
  Result<void> deliver(SvgShape&& s, std::uint64_t points, const Transform& t, std::string_view layer) {
    if (++summary.shapes > kMaxShapes) return make_error(fmt::format("SVG: more than {} elements", kMaxShapes));
    // Subtracting from the limit avoids an overflow in the sum. It cannot wrap, because points_ is
    // raised after this check and so stays at or below kMaxPoints.
    if (points > kMaxPoints - points_) return make_error("SVG: too much generated geometry");
    points_ += points;
    return visitor_(SvgEvent{ShapeEvent{layer, s, t}});
  }

  Result<void> shape(const pugi::xml_node& node, std::string_view name, const Transform& t,
                     std::string_view layer) {
    if (name == "rect") {
      Rect r{user_length(node, "x"), user_length(node, "y"), user_length(node, "width"),
             user_length(node, "height")};
      if (!(r.width > 0.0) || !(r.height > 0.0)) return {};
      if (user_length(node, "rx") > 0.0 || user_length(node, "ry") > 0.0) ++summary.left_out[kLeftOutRoundedRect];
      return deliver(r, 4, t, layer);
    }
    if (name == "circle") {
      Circle c{user_length(node, "cx"), user_length(node, "cy"), user_length(node, "r")};
      if (!(c.r > 0.0)) return {};
      return deliver(c, 1, t, layer);
    }
    if (name == "ellipse") {
      Ellipse e{user_length(node, "cx"), user_length(node, "cy"), user_length(node, "rx"),
                user_length(node, "ry")};
      if (!(e.rx > 0.0) || !(e.ry > 0.0)) return {};
      return deliver(e, 1, t, layer);
    }
    if (name == "line") {
      Line l{user_length(node, "x1"), user_length(node, "y1"), user_length(node, "x2"), user_length(node, "y2")};
      return deliver(l, 2, t, layer);
    }
    if (name == "polyline" || name == "polygon") {
      Poly p;
      p.closed = name == "polygon";
      std::string_view s = node.attribute("points").value();
      std::size_t i = 0, numbers = 0;
      double pending = 0;
      while (numbers < kMaxPolyNumbers) {
        skip_separator(s, i);
        double v;
        if (!scan_number(s, i, v)) break;  // points up to an error are kept
        // Numbers pair up as x then y, and a point is added when its y arrives. An odd number at
        // the end is dropped: "0,0 10,0 5" gives two points.
        if (numbers % 2 == 0) pending = v;
        else p.points.push_back({pending, v});
        ++numbers;
      }
      if (p.points.size() < 2) return {};
      const auto n = static_cast<std::uint64_t>(p.points.size());
      return deliver(std::move(p), n, t, layer);
    }
    if (name == "path") {
      // Malformed path data fails the whole read, unlike a bad points list, which keeps the points
      // before the error.
      Path path = VORN_TRY(parse_path_data(node.attribute("d").value()));
      if (path.subpaths.empty()) return {};
      std::uint64_t n = 0;
      for (const Subpath& sp : path.subpaths) {
        // The cost is one point for the start, three for a cubic and one for a line or arc: a
        // subpath with one line and one cubic counts 5.
        n += 1;
        for (const Segment& seg : sp.segments) n += std::holds_alternative<CubicTo>(seg) ? 3 : 1;
      }
      return deliver(std::move(path), n, t, layer);
    }
    return {};  // other elements are not drawn
  }

  const SvgVisitor& visitor_;
  // Views into the parsed document's strings, so the document must outlive the walker.
  std::set<std::string_view, std::less<>> sent_layers_;
  std::uint64_t points_ = 0;
};

}  // namespace

Result<SvgDocument> read_svg_document(std::string_view text, const SvgVisitor& visitor) {
  // Owns the strings that layer names and attribute views point into, so it is declared ahead of
  // the walker and lives until the walk is over.
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed =
      doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) {
    return make_error(fmt::format("SVG: the file is not well-formed XML ({} at byte {})", parsed.description(),
                                  parsed.offset));
  }
  const pugi::xml_node root = doc.document_element();
  if (!root || local_name(root) != "svg") return make_error("SVG: the file has no <svg> root element");

  Walker walker(visitor);
  Transform t = root_viewport(root);
  if (auto own = parse_transform(root.attribute("transform").value())) t = t.then_inner(*own);
  // The root is handled here instead of in walk(), so it takes no nesting level and does not get
  // the nested viewport. A hidden root gives a successful, empty summary.
  if (!is_display_none(root)) VORN_TRY(walker.walk_children(root, t, "0", 0));
  return std::move(walker.summary);
}

}  // namespace vorn::svg
