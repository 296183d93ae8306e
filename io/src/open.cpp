// The single open entry: the first bytes and the path's extension choose the
// import. DWG goes through the DWG bridge and comes back as DXF text.
#include <fmt/format.h>

#include "dxf/driver/driver_p.h"
#include "dxf/entities/converted_hatches_p.h"
#include "import_helpers_p.h"
#include "open_p.h"
#include "vorn/base/utf8.h"
#include "vorn/dwg/bridge.h"
#include "vorn/io/open.h"

namespace vorn::io {
namespace {

bool is_ascii_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string OpenError::display() const {
  if (kind_ == Kind::Message) return payload_;
  return fmt::format("unsupported file type `{}`", payload_);
}

// The size test comes first so the indexed reads stay in range. "AC1032" alone is 6 bytes and
// fails; it needs at least one byte after the digits.
bool is_dwg_data(std::span<const std::uint8_t> data) {
  return data.size() >= 7 && data[0] == 'A' && data[1] == 'C' && data[2] == '1' && data[3] == '0' &&
         is_ascii_digit(data[4]) && is_ascii_digit(data[5]);
}

Result<ConvertedDwg> convert_dwg_in_worker(std::span<const std::uint8_t> data, std::uint64_t max_input,
                                           std::uint64_t max_output) {
  dwg::ConversionResult converted = dwg::convert_dwg(data, max_input, max_output);
  if (!converted.ok()) return std::move(converted).error();
  dwg::ConversionOutput output = std::move(converted).value();
  return ConvertedDwg{std::move(output.payload), std::move(output.notices)};
}

OpenResult<OpenedDrawing> open_converted_dwg(std::span<const std::uint8_t> data, const DwgConverter& convert) {
  auto converted = convert(data, kDwgInputLimit, kDwgOutputLimit);
  if (!converted.ok()) return OpenError::message(reword_converter_message(converted.error().message));
  ConvertedDwg dwg = std::move(converted).value();
  // The hatch fix runs before the import, so the drawing and the DXF text returned beside it come
  // from the same corrected bytes.
  std::vector<std::uint8_t> text = fix_converted_hatches(std::move(dwg.dxf));
  // Of the DXF import's warnings only those of the read limits still hold for
  // converted text: a truncated conversion and the read budgets must not look
  // complete.
  std::vector<std::string> read_limit_notices;
  auto imported = import_dxf(text, DxfImportTuning{}, &read_limit_notices);
  if (!imported.ok()) {
    // The suffix tells the user that the DXF error concerns the converted text, not a file they
    // supplied.
    return OpenError::message(fmt::format("{} (in the DXF converted from this DWG)", imported.error().display()));
  }
  doc::Drawing drawing = std::move(imported).value();
  // A value read from the converted header wins; the default fills in only when the variable is
  // absent.
  if (drawing.header.get("DIMASSOC") == nullptr) drawing.header.set("DIMASSOC", doc::HeaderValue::integer(2));
  std::vector<std::string> notices = reword_converter_warnings(std::move(dwg.notices));
  for (std::string& w : read_limit_notices) notices.push_back(std::move(w));
  // This assignment replaces whatever notices the DXF import left in the drawing: the converter's
  // reworded notices come first, then those of the read limits.
  drawing.notices = std::move(notices);
  return OpenedDrawing{std::move(drawing), std::move(text)};
}

OpenResult<OpenedDrawing> open_drawing_with(std::span<const std::uint8_t> data, const std::filesystem::path& path,
                                            const DwgConverter& convert) {
  // Content is tested before the name, so DWG bytes in a file called "plan.dxf" still go to the
  // converter.
  if (is_dwg_data(data)) return open_converted_dwg(data, convert);

  const FileKind kind = file_kind_from_extension(path);
  if (kind == FileKind::Svg || kind == FileKind::Svgz) {
    auto r = import_svg(data);
    if (!r.ok()) return std::move(r).error();
    return OpenedDrawing{std::move(r).value(), std::nullopt};
  }
  if (kind == FileKind::Dxf) {
    auto r = import_dxf(data);
    if (!r.ok()) return std::move(r).error();
    return OpenedDrawing{std::move(r).value(), std::nullopt};
  }
  // What remains is a known kind without an import of its own, or an unknown extension. DXF
  // content under such a name still opens, for example as "plan.txt". This also covers a ".dwg"
  // path whose bytes fail the signature test.
  const std::string ext = lower_extension(path);
  if (data.size() <= 4) return OpenError::unsupported_file_type(ext);
  auto r = import_dxf(data);
  // The DXF parser's own error is dropped here, because for a file that never claimed to be DXF
  // the unsupported extension is the more useful message.
  if (!r.ok()) return OpenError::unsupported_file_type(ext);
  return OpenedDrawing{std::move(r).value(), std::nullopt};
}

OpenResult<OpenedDrawing> open_drawing(std::span<const std::uint8_t> data, const std::filesystem::path& path) {
  return open_drawing_with(data, path, convert_dwg_in_worker);
}

}  // namespace vorn::io
