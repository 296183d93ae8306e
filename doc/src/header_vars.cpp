// Header variables: name normalisation, conversions and the default sets.
#include "vorn/doc/header_vars.h"

#include <cmath>

#include "style_text_p.h"

namespace vorn::doc {

namespace st = style_text;

// The integer reading of a value depends on its tag: an integer passes through, a real goes
// through round_saturating, and text is trimmed and parsed. A point has no integer reading, so it
// gives nullopt.
std::optional<std::int64_t> HeaderValue::as_int() const {
  switch (tag()) {
    case Tag::Integer:
      return *as_integer_ptr();
    case Tag::Real:
      return st::round_saturating(*as_real_ptr());
    case Tag::Text:
      return parse_int64(trim_unicode_space(*as_text_ptr()));
    case Tag::Point:
      return std::nullopt;
  }
  return std::nullopt;
}

// Strips every leading '$' and uppercases the rest, so "$ltscale", "$$LtScale" and "LTSCALE" all
// reach the key "LTSCALE". A '$' further inside the name stays. Every lookup, insert and erase
// goes through here, so m_vars holds normalised keys.
std::string HeaderVars::normalize_name(std::string_view name) {
  std::size_t start = 0;
  while (start < name.size() && name[start] == '$') ++start;
  return ascii_uppercase(name.substr(start));
}

// Returns null for an unknown name. Otherwise the pointer refers to the value held in m_vars, so
// it must not be used after that entry is removed.
const HeaderValue* HeaderVars::get(std::string_view name) const {
  auto it = m_vars.find(normalize_name(name));
  return it == m_vars.end() ? nullptr : &it->second;
}

// A second set under any spelling of the same name replaces the earlier value instead of adding an
// entry.
void HeaderVars::set(std::string_view name, HeaderValue value) {
  m_vars.insert_or_assign(normalize_name(name), std::move(value));
}

bool HeaderVars::remove(std::string_view name) { return m_vars.erase(normalize_name(name)) > 0; }

// The fallback covers two cases: the variable is absent, or its value has no integer reading, such
// as a point.
std::int64_t HeaderVars::get_int_or(std::string_view name, std::int64_t fallback) const {
  const HeaderValue* value = get(name);
  if (!value) return fallback;
  return value->as_int().value_or(fallback);
}

// Reads each tag itself rather than through as_int, so a real keeps its fraction. An integer above
// 2^53 in magnitude may lose its low digits in the cast to double.
double HeaderVars::get_real_or(std::string_view name, double fallback) const {
  const HeaderValue* value = get(name);
  if (!value) return fallback;
  double result = fallback;
  switch (value->tag()) {
    case HeaderValue::Tag::Integer:
      result = static_cast<double>(*value->as_integer_ptr());
      break;
    case HeaderValue::Tag::Real:
      result = *value->as_real_ptr();
      break;
    case HeaderValue::Tag::Text: {
      auto parsed = parse_real(trim_unicode_space(*value->as_text_ptr()), st::kRealWithWords);
      if (!parsed) return fallback;
      result = *parsed;
      break;
    }
    case HeaderValue::Tag::Point:
      return fallback;
  }
  // A stored infinity or NaN gives the fallback, and so does text that parses to one. The fallback
  // itself is returned without this check.
  return std::isfinite(result) ? result : fallback;
}

// Holds the values common to both default sets. Variables that differ between metric and imperial,
// such as MEASUREMENT, TEXTSIZE and LIMMAX, are absent here and are added by the two functions
// below.
HeaderVars HeaderVars::base_defaults() {
  HeaderVars vars;
  vars.set("ACADVER", HeaderValue::text("AC1032"));
  vars.set("CLAYER", HeaderValue::text("0"));
  vars.set("CECOLOR", HeaderValue::integer(256));
  vars.set("CELTYPE", HeaderValue::text("ByLayer"));
  vars.set("CELWEIGHT", HeaderValue::integer(-1));
  vars.set("CELTSCALE", HeaderValue::real(1.0));
  vars.set("LTSCALE", HeaderValue::real(1.0));
  vars.set("PSLTSCALE", HeaderValue::integer(1));
  vars.set("TEXTSTYLE", HeaderValue::text("Standard"));
  vars.set("DIMSTYLE", HeaderValue::text("Standard"));
  vars.set("CMLEADERSTYLE", HeaderValue::text("Standard"));
  vars.set("CTABLESTYLE", HeaderValue::text("Standard"));
  vars.set("LUNITS", HeaderValue::integer(2));
  vars.set("LUPREC", HeaderValue::integer(4));
  vars.set("AUNITS", HeaderValue::integer(0));
  vars.set("AUPREC", HeaderValue::integer(0));
  vars.set("ANGBASE", HeaderValue::real(0.0));
  vars.set("ANGDIR", HeaderValue::integer(0));
  vars.set("PDMODE", HeaderValue::integer(0));
  vars.set("PDSIZE", HeaderValue::real(0.0));
  vars.set("FILLMODE", HeaderValue::integer(1));
  vars.set("MIRRTEXT", HeaderValue::integer(0));
  vars.set("ATTMODE", HeaderValue::integer(1));
  vars.set("THICKNESS", HeaderValue::real(0.0));
  vars.set("ELEVATION", HeaderValue::real(0.0));
  vars.set("LWDISPLAY", HeaderValue::integer(0));
  vars.set("INSBASE", HeaderValue::point(0.0, 0.0, 0.0));
  vars.set("SNAPBASE", HeaderValue::point(0.0, 0.0, 0.0));
  vars.set("SNAPANG", HeaderValue::real(0.0));
  vars.set("SNAPUNIT", HeaderValue::point(0.5, 0.5, 0.0));
  vars.set("GRIDUNIT", HeaderValue::point(0.5, 0.5, 0.0));
  vars.set("CANNOSCALE", HeaderValue::text("1:1"));
  vars.set("ANNOALLVISIBLE", HeaderValue::integer(1));
  return vars;
}

HeaderVars HeaderVars::metric_defaults() {
  HeaderVars vars = base_defaults();
  // This 1 is the value linetype_library_for_header tests for before it scales the linetypes to
  // millimetres.
  vars.set("MEASUREMENT", HeaderValue::integer(1));
  vars.set("INSUNITS", HeaderValue::integer(4));
  vars.set("TEXTSIZE", HeaderValue::real(2.5));
  vars.set("DIMSCALE", HeaderValue::real(1.0));
  vars.set("FILLETRAD", HeaderValue::real(0.0));
  vars.set("LIMMIN", HeaderValue::point(0.0, 0.0, 0.0));
  vars.set("LIMMAX", HeaderValue::point(420.0, 297.0, 0.0));
  return vars;
}

// CHAMFERA and CHAMFERB are set in this set alone; on the metric set get() returns null for them
// and the typed readers give the caller's fallback. MEASUREMENT 0 leaves the linetype library in
// inches.
HeaderVars HeaderVars::imperial_defaults() {
  HeaderVars vars = base_defaults();
  vars.set("MEASUREMENT", HeaderValue::integer(0));
  vars.set("INSUNITS", HeaderValue::integer(1));
  vars.set("TEXTSIZE", HeaderValue::real(0.2));
  vars.set("DIMSCALE", HeaderValue::real(1.0));
  vars.set("FILLETRAD", HeaderValue::real(0.0));
  vars.set("CHAMFERA", HeaderValue::real(0.0));
  vars.set("CHAMFERB", HeaderValue::real(0.0));
  vars.set("LIMMIN", HeaderValue::point(0.0, 0.0, 0.0));
  vars.set("LIMMAX", HeaderValue::point(12.0, 9.0, 0.0));
  return vars;
}

}  // namespace vorn::doc
