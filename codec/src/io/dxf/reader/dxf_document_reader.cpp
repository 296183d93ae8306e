// The top-level DXF section loop.
#include "io/dxf/reader/dxf_document_reader.h"

#include <algorithm>
#include <utility>

#include "io/code_page.h"
#include "io/dxf/reader/document_completion.h"
#include "io/dxf/reader/section_reader/acdsdata_section.h"
#include "io/dxf/reader/section_reader/classes_section.h"
#include "io/dxf/reader/section_reader/header_section.h"
#include "io/dxf/reader/section_reader/placeholder_read_blocks_section.h"
#include "io/dxf/reader/section_reader/record_sections.h"
#include "io/dxf/reader/section_reader/tables_section.h"
#include "vorn/base/numbers.h"

namespace kestrand {

namespace {

// Entity places reserved ahead at most, whatever the caller expects.
constexpr std::uint64_t kMaxReservedEntities = 1'000'000;

enum class DxfSectionKind { Header, Classes, Tables, Blocks, Entities, Objects, AcdsData, Thumbnail, Other };

// The match is exact and case-sensitive. Any other name gives Other, whose pairs are read past
// without a notification.
DxfSectionKind dxf_section_kind(std::string_view name) {
  if (name == "HEADER") return DxfSectionKind::Header;
  if (name == "CLASSES") return DxfSectionKind::Classes;
  if (name == "TABLES") return DxfSectionKind::Tables;
  if (name == "BLOCKS") return DxfSectionKind::Blocks;
  if (name == "ENTITIES") return DxfSectionKind::Entities;
  if (name == "OBJECTS") return DxfSectionKind::Objects;
  if (name == "ACDSDATA") return DxfSectionKind::AcdsData;
  if (name == "THUMBNAILIMAGE") return DxfSectionKind::Thumbnail;
  return DxfSectionKind::Other;
}

// Drops pairs up to and including 0 "ENDSEC"; the end of the stream ends it.
CadResult<void> skip_dxf_section(DxfPairStream& stream) {
  // The ENDSEC pair is consumed too, so the next read starts behind the section. The text "ENDSEC"
  // under a code other than 0 does not end it, and a read error is handed to the caller.
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(stream.next_group_pair());
    if (!pair || (pair->code == 0 && pair->text == "ENDSEC")) return {};
  }
}

// Holds references, so the request, document, diagnostics and totals must outlive it;
// read_dxf_sections keeps them as locals around the run.
struct DxfLoopState {
  DxfReadRequest& request;
  CadDocument& document;
  ReadDiagnostics& diagnostics;
  SectionLoopTotals& totals;

  DxfPairStream& stream() { return *request.stream; }

  // A kind-3 notification and a diagnostic at the stream's position.
  void report_failure(std::string code, std::uint8_t kind, std::string message,
                      std::optional<std::string> section = std::nullopt) {
    // The notification gets the message first because the next statement moves it into the
    // diagnostic.
    push_notification(document.notifications, kNotificationError, message);
    ReaderDiagnostic diagnostic = make_reader_diagnostic(stream().position(), std::move(code), kind, std::move(message));
    diagnostic.section = std::move(section);
    diagnostics.push_with_limit_notice(std::move(diagnostic));
  }

  // Runs the reader of a counted record section and folds its counters in.
  template <class Read>
  CadResult<void> run_record_section(std::string_view name, Read&& read) {
    // The section reader gets the caller's recover flag here, while the HEADER and CLASSES readers
    // get false, so a failure there comes back as the section's result for run() to deal with.
    DxfSectionReader reader(stream(), request.recover);
    CadResult<void> result = read(reader);
    // The counters and recovered errors are folded in before the result is returned, so a section
    // that fails halfway still reports the records it had read.
    totals.records_read = vorn::saturating_add(totals.records_read, reader.record_count);
    count_section();
    report_section_record_errors(reader, document, name, totals.errors, diagnostics);
    return result;
  }

  void count_section() {
    totals.sections_read = vorn::saturating_add(totals.sections_read, std::uint64_t{1});
    totals.some_section_counted = true;
  }

  CadResult<void> read_section(DxfSectionKind kind, std::string_view name) {
    switch (kind) {
      case DxfSectionKind::Header: {
        DxfSectionReader reader(stream(), false);
        CadResult<void> result = read_header_section(reader, document);
        count_section();
        return result;
      }
      case DxfSectionKind::Classes: {
        DxfSectionReader reader(stream(), false);
        // CLASSES returns without count_section, so a file with HEADER, CLASSES, TABLES and
        // ENTITIES gives a sections_read of 3.
        return read_classes_section(reader, document);
      }
      case DxfSectionKind::Tables:
        return run_record_section(name, [&](DxfSectionReader& r) { return read_tables_section(r, document); });
      case DxfSectionKind::Blocks:
        return run_record_section(name, [&](DxfSectionReader& r) { return placeholder_read_blocks_section(r, document); });
      case DxfSectionKind::Entities:
        return run_record_section(name, [&](DxfSectionReader& r) { return read_entities_section(r, document); });
      case DxfSectionKind::Objects:
        return run_record_section(name, [&](DxfSectionReader& r) { return read_objects_section(r, document); });
      case DxfSectionKind::AcdsData: {
        CadResult<void> result = read_acdsdata_section(stream(), document);
        count_section();
        return result;
      }
      case DxfSectionKind::Thumbnail:
        // The skip is noted with a notification but is not counted as a section and does not add
        // to the errors.
        push_notification(document.notifications, 0, "THUMBNAILIMAGE section skipped");
        return skip_dxf_section(stream());
      case DxfSectionKind::Other: return skip_dxf_section(stream());
    }
    return {};
  }

  // The loop of sections; false when the read must fail with `failure`.
  CadResult<void> run() {
    while (true) {
      PairResult next = stream().next_group_pair();
      if (!next.ok()) {
        // The pattern for stream failures in this loop: without recover the error ends the read,
        // with recover it is reported and success is returned, so that the sections read so far go
        // on to completion.
        if (!request.recover) return std::move(next).error();
        report_failure("stream-read-failed", 5, "Error reading drawing stream: " + next.error().message());
        return {};
      }
      if (!next.value()) {
        if (!request.recover) return CadError::parse("drawing stream ended before the EOF marker");
        report_failure("stream-ended-early", 5, "Drawing stream ended before the EOF marker");
        return {};
      }
      const DxfPair& pair = *next.value();
      // Pairs between sections are passed over until one with code 0 turns up, which lets the loop
      // find its place again after stray data.
      if (pair.code != 0) continue;
      if (pair.text == "EOF") {
        totals.eof_seen = true;
        return {};
      }
      if (pair.text != "SECTION") continue;

      PairResult name_pair = stream().next_group_pair();
      if (!name_pair.ok()) {
        if (!request.recover) return std::move(name_pair).error();
        report_failure("section-name-read-failed", 6, "Error reading section name: " + name_pair.error().message());
        return {};
      }
      if (!name_pair.value()) {
        if (!request.recover) return CadError::parse("drawing stream ended before the section name");
        report_failure("section-name-missing", 6, "Drawing stream ended before the section name");
        return {};
      }
      if (name_pair.value()->code != 2) continue;
      // Moved into a string of its own because the name is needed again for the error message
      // after the section has been read.
      const std::string name = std::move(name_pair.value()->text);
      CadResult<void> section = read_section(dxf_section_kind(name), name);
      if (section.ok()) continue;
      if (!request.recover) return std::move(section).error();
      report_failure("section-read-failed", 6, "Error reading " + name + " section: " + section.error().message(), name);
      // A failed section adds one error on top of those its records recovered from. Its remaining
      // pairs are then dropped and the loop carries on with the next section.
      totals.errors = vorn::saturating_add(totals.errors, std::uint64_t{1});
      (void)skip_dxf_section(stream());
    }
  }
};

}  // namespace

void report_section_record_errors(DxfSectionReader& reader, CadDocument& document, std::string_view section,
                                  std::uint64_t& error_total, ReadDiagnostics& diagnostics) {
  error_total = vorn::saturating_add(error_total, reader.error_count);
  // Taking the list out and clearing it leaves the reader with an empty one for certain, which a
  // move alone does not promise.
  std::vector<ReadErrorRecord> errors = std::move(reader.recovered_errors);
  reader.recovered_errors.clear();
  for (ReadErrorRecord& error : errors) {
    std::string message = "Error reading " + std::string(section) + " record: " + error.message;
    push_notification(document.notifications, kNotificationError, message);
    // Uses the position stored when the record failed. The stream has moved on since, so its
    // current position, which report_failure uses, would point past the fault.
    ReaderDiagnostic diagnostic = make_reader_diagnostic(error.position, "record-read-failed", 5, std::move(message));
    diagnostic.section = std::string(section);
    diagnostics.push_with_limit_notice(std::move(diagnostic));
  }
}

CadResult<ReadOutcome> read_dxf_sections(DxfReadRequest request) {
  if (!request.stream) return CadError::parse("no DXF pair stream to read");
  if (request.code_page_name) {
    // A name that code_page_from_name does not know leaves the stream's code page as it was.
    if (const auto page = code_page_from_name(*request.code_page_name)) request.stream->set_code_page(*page);
  }
  CadDocument document = new_document();
  // The limit is applied before the cast. An expected 5,000,000 entities reserve 1,000,000 places;
  // this is no cap on the drawing, as the containers still grow beyond it.
  const auto reserve = static_cast<std::size_t>(std::min(request.entity_capacity, kMaxReservedEntities));
  document.entities.reserve(reserve);
  document.entity_index.reserve(reserve);
  // Has to be taken before the loop runs: afterwards the tables also hold the file's records, and
  // defaults could no longer be told apart from them.
  const DefaultRecordSnapshot snapshot = snapshot_default_records(document);

  ReadDiagnostics diagnostics;
  SectionLoopTotals totals;
  DxfLoopState loop{request, document, diagnostics, totals};
  // On an error the partly read document is dropped with this scope and the completion steps do
  // not run.
  KESTRAND_TRY(loop.run());
  return complete_dxf_document(std::move(document), snapshot, totals, request, std::move(diagnostics));
}

// Runs the same read and completion but keeps just the document; the report is discarded.
CadResult<CadDocument> read_dxf_document(DxfReadRequest request) {
  ReadOutcome outcome = KESTRAND_TRY(read_dxf_sections(std::move(request)));
  return std::move(outcome.document);
}

}  // namespace kestrand
