/*
 * Turns DWG bytes into DXF text in stages that work on one document in place. The read comes
 * first, then the repacking of application objects, the proxy conversion, the fix-ups and the
 * write into a capped sink, whose text is then rewritten and completed. The first failing stage
 * ends the conversion with its own message. Notices gather along the way and leave with the
 * payload, so a failed conversion returns its error without them.
 */
#include "vorn/dwg/dwg_to_dxf.h"

#include <fmt/format.h>

#include <cmath>
#include <utility>

#include "capped_sink.h"
#include "document_steps_p.h"
#include "dwg_read_p.h"
#include "dwg_to_dxf_p.h"
#include "header_fill_p.h"
#include "kestrand/io/dxf/writer/document_writer.h"
#include "mtext_rewrite_p.h"
#include "read_notices_p.h"
#include "record_bits_p.h"

namespace vorn::dwg {
namespace {

// Runs one stage; an exception thrown inside it (a broken assumption of the
// codec or of a step) becomes the stage's sentence instead of ending the worker.
template <typename F>
auto guarded(std::string_view stage_text, F&& stage) -> std::optional<std::string> {
  // An empty result means only that nothing was thrown. Ordinary failures leave through variables
  // that the stage captures, so callers check those as well.
  try {
    stage();
    return std::nullopt;
  } catch (...) {
    return std::string(stage_text);
  }
}

}  // namespace

ConversionResult dwg_to_dxf(std::span<const std::uint8_t> input, std::uint64_t max_input_bytes,
                            std::uint64_t max_output_bytes) {
  // An input of exactly max_input_bytes is still accepted.
  if (input.size() > max_input_bytes) {
    return make_error(oversize_input_message(input.size(), max_input_bytes));
  }

  std::optional<DwgRead> read;
  std::optional<std::string> read_failure;
  if (auto fault = guarded("the DWG reader failed on this file", [&] {
        auto result = read_dwg_failsafe(input);
        if (!result.ok()) {
          read_failure = "DWG: " + error_text(std::move(result).error());
          // This return leaves only the lambda; `read` stays empty, and the check of read_failure
          // below must come before `read` is dereferenced.
          return;
        }
        read.emplace(std::move(result).value());
      })) {
    return make_error(std::move(*fault));
  }
  if (read_failure) return make_error(std::move(*read_failure));
  return dxf_from_read(std::move(*read), input.size(), max_output_bytes);
}

ConversionResult dxf_from_read(DwgRead read, std::uint64_t input_size, std::uint64_t max_output_bytes) {
  // A file without readable objects ends in an error here instead of being written out as an empty
  // drawing.
  if (!read.report.objects_read) return make_error("DWG: " + unread_objects_message(read.report));
  kestrand::CadDocument& document = read.document;

  std::vector<std::string> notices;
  if (read.report.failed_record_count != 0) notices.push_back(failed_record_notice(read.report));

  std::optional<std::string> unpreserved;
  if (auto fault = guarded("the DWG application object conversion failed", [&] {
        // Repacking must come before the notice, which would otherwise be worked out on objects
        // still waiting to be repacked. It must also come before convert_proxy_records, because
        // the proxy objects it creates need class numbers of the written CLASSES section too.
        repack_application_objects(document);
        unpreserved = unpreserved_object_notice(document);
      })) {
    return make_error(std::move(*fault));
  }
  if (unpreserved) notices.push_back(std::move(*unpreserved));

  std::vector<std::string> proxy_notices;
  if (auto fault = guarded("the DWG proxy conversion failed",
                           [&] { proxy_notices = convert_proxy_records(document); })) {
    return make_error(std::move(*fault));
  }
  for (std::string& notice : proxy_notices) notices.push_back(std::move(notice));

  sync_header_style_names(document);
  std::optional<std::string> line_style_notice;
  if (auto fault = guarded("the DWG post-processing failed on this file", [&] {
        apply_table_merges(document);
        apply_table_cell_text_heights(document);
        fill_table_style_suppression_flags(document);
        build_sortents_groups(document);
        // An extra step beside the document fix-ups: fit-point splines get the control points and
        // knots that their DXF form carries.
        fill_fit_spline_control_points(document);
        line_style_notice = purge_orphan_line_style_components(document);
      })) {
    return make_error(std::move(*fault));
  }
  if (line_style_notice) notices.push_back(std::move(*line_style_notice));

  // The sink outlives the write stage, so that limit_hit and the text can be looked at after the
  // lambda has returned.
  CappedSink sink;
  sink.limit = max_output_bytes;
  const auto size_message = [&] {
    return make_error(fmt::format(
        "DWG: converting this {} file produced more than {} of drawing data (the limit); the file is probably "
        "damaged, or uses objects the DWG reader misreads",
        format_megabytes(input_size), format_megabytes(max_output_bytes)));
  };
  std::optional<std::string> write_failure;
  if (auto fault = guarded("the DWG\u2192DXF conversion failed on this file", [&] {
        kestrand::DxfWriteRequest request;
        request.document = &document;
        request.version = 255;
        request.binary = false;
        // Streamed: the text exists only in the sink's buffer, never also as
        // the writer's own buffer.
        CappedDxfOutput output(sink);
        auto written = kestrand::write_dxf_document(request, output);
        if (!written.ok()) {
          write_failure = "DWG\u2192DXF: " + error_text(std::move(written).error());
          return;
        }
        // The rewrite works on the finished text in the sink, so it runs only after a write
        // without error.
        if (auto failure = rewrite_mtext_text_groups(document, sink)) write_failure = "DWG\u2192DXF: " + *failure;
      })) {
    return make_error(std::move(*fault));
  }
  // The limit is tested before write_failure because a refused chunk also comes back as a write
  // error; the other order would hide the message that names the two sizes.
  if (sink.limit_hit) return size_message();
  if (write_failure) return make_error(std::move(*write_failure));

  ConversionOutput output;
  output.payload = add_missing_header_variables(std::move(sink.buffer), document);
  output.notices = std::move(notices);
  return output;
}

}  // namespace vorn::dwg
