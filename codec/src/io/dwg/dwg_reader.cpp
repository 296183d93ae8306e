/*
 * Turns the bytes of a DWG drawing into a CadDocument and a ReadReport. The first six bytes choose
 * the path: AC1009 and AD1009 go to read_r12, anything else has its file header read and then its
 * sections, one after another. That order carries data, since the classes and the handle map feed
 * the object reader, and the later fix-ups work on the document the builder has filled. The
 * options object is shared by the steps and holds the input, the cursor, the progress callback and
 * the diagnostics. With failsafe set, failures that would end the read become issues in the
 * report, beside a partial or empty document.
 */
#include "io/dwg/dwg_reader.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

#include "core/code_page.h"
#include "io/dwg/acds_acis.h"
#include "io/dwg/dwg_stream_writers/header_section.h"
#include "io/dwg/classes_reader.h"
#include "io/dwg/dwg_document_builder.h"
#include "io/dwg/dwg_file_structure.h"
#include "io/dwg/dwg_reader_steps.h"
#include "io/dwg/embedded_entity.h"
#include "io/dwg/dwg_stream_readers/handle_reader.h"
#include "io/dwg/header_reader.h"
#include "io/dwg/post_read_fixups.h"
#include "io/dwg/preview.h"
#include "io/dwg/r12/header.h"
#include "io/dwg/r12/reader.h"
#include "io/dwg/version_class.h"
#include "io/dwg/version_info.h"
#include "support/roundtrip_records.h"
#include "support/table_style_roundtrip.h"
#include "support/visual_style_roundtrip.h"

namespace kestrand {

namespace {

// Tests both the pointer and the callable behind it, so progress may be left unset or be an empty
// function. The calls made in this reader pass rising values, from 0 at the start to 1000 at the
// end.
void report(const DwgReadOptions& options, std::uint32_t value) {
  if (options.progress && *options.progress) (*options.progress)(value);
}

// The range test comes before the cast, so a number past AC1032 turns into Unknown and cannot
// reach the version comparisons as an enum value without a name.
DwgVersion parse_version(std::string_view text) {
  const std::uint8_t number = parse_dwg_version(text);
  if (number == 0 || number > static_cast<std::uint8_t>(DwgVersion::AC1032)) return DwgVersion::Unknown;
  return static_cast<DwgVersion>(number);
}


// Hands one problem to both the caller's diagnostics and the issue list of the report. The stage
// tells how far the read had come: 0 file header, 1 classes, 2 header variables and template, 3
// handle map, 4 objects, 5 the AC1009 read.
void record_read_issue(DwgReadOptions& options, ReadDiagnostics& issues, std::string code, std::uint8_t stage,
                       std::optional<std::string> section, std::string message) {
  report_read_issue(options.diagnostics, issues, std::move(code), stage, std::move(section), std::move(message));
}

// Fills in what can be counted from the document itself; the callers set the record and section
// figures afterwards. It must run while the document is still whole, before it is moved into the
// result, and after the diagnostics were pushed into its notifications, because
// error_notifications is counted from there.
ReadReport make_read_report(const CadDocument& document, ReadDiagnostics issues) {
  ReadReport report;
  report.version_name = std::string(dwg_version_name(document.version));
  report.issues = std::move(issues.entries);
  report.entities = count_document_entities(document);
  report.objects = document.objects.size();
  report.table_records = count_table_records(document);
  report.error_notifications = document.notifications.error_count();
  report.maintenance_version = document.maintenance_version;
  return report;
}

// The whole AC1009 path, from header to report. It relies on the caller having checked that the
// input holds at least six bytes.
CadResult<DwgReadResult> read_r12(DwgReadOptions& options, const EntityHook& entity_hook,
                                  DwgFileStructure& structure) {
  structure.version_text = std::string(reinterpret_cast<const char*>(options.input.data()), 6);
  structure.family = DwgVersionFamily::AC9;
  // The table descriptors of the header become the file's section map, so
  // that a table is found by name as the sections of later releases are.
  if (auto header = read_r12_header(options.input, options.code_page_override); header.ok()) {
    // A header that cannot be read is no error at this point: the table list just stays empty, and
    // the full read below works from the raw input and gives the verdict.
    structure.r12_tables = collect_r12_table_locators(header.value().locators);
  }
  // The hook is the caller's own business; names are folded to ASCII upper case.
  auto document = read_r12_dwg(options.input, R12TextConversion(), options.code_page_override);
  if (!document.ok()) {
    if (!options.failsafe) return std::move(document).error();
    ReadDiagnostics issues;
    record_read_issue(options, issues, "legacy-read-failed", 5, std::nullopt,
                      fmt::format("Failsafe: legacy AC1009 read failed: {}", document.error().message()));
    CadDocument empty = new_document();
    push_diagnostics(empty.notifications, options.diagnostics);
    // This local hides the progress function of the same name until the block ends, so no progress
    // call can follow it here.
    ReadReport report = make_read_report(empty, std::move(issues));
    // The file counts as one object section with one skipped record, so the report shows a loss
    // although no single record was reached.
    report.object_sections = 1;
    report.records_skipped = 1;
    // Nothing was decoded: an empty drawing must not pass for the file.
    report.objects_decoded = 0;
    report.failsafe = 1;
    report.structure_read = 0;
    return DwgReadResult{std::move(empty), std::move(report)};
  }
  CadDocument doc = std::move(document).value();
  if (entity_hook) {
    // Handles are collected first because the loop below removes and adds entities, which must not
    // happen while doc.entities is being walked. Null slots and the block delimiters are left out,
    // so the hook does not see them.
    std::vector<std::uint64_t> handles;
    for (const SharedEntity& entity : doc.entities) {
      if (entity && !entity->is<Block>() && !entity->is<BlockEnd>()) handles.push_back(entity->common().handle);
    }
    for (std::uint64_t handle : handles) {
      // Looked up afresh on each turn, since the earlier turns have changed the collection; a
      // handle that no longer resolves is passed over.
      const CadEntity* found = doc.entity(handle);
      if (!found) continue;
      // The hook has to finish before the removal, as its argument refers to the entity stored in
      // the document. An empty result drops the entity, while a returned one is added in its
      // place.
      std::optional<CadEntity> replacement = entity_hook(doc, *found);
      doc.remove_entity(handle);
      if (replacement) KESTRAND_TRY(doc.add_entity(std::move(*replacement)));
    }
  }
  report(options, 1000);
  // Counted after the hook has run, so dropped entities are missing from the listed and processed
  // figures too.
  const std::uint64_t count = count_document_entities(doc);
  ReadReport read_report = make_read_report(doc, ReadDiagnostics{});
  read_report.object_sections = 1;
  read_report.records_listed = count;
  read_report.records_processed = count;
  read_report.objects_decoded = 1;
  read_report.structure_read = 1;
  return DwgReadResult{std::move(doc), std::move(read_report)};
}

CadResult<void> read_file_header(DwgReadOptions& options, DwgFileStructure& structure) {
  // The AC18, AC24 and AC21 families need the paged header first, and the second call then
  // continues from what it left in structure. AC9 falls out to the unsupported-version error: both
  // AC1009 magics were already taken by read_r12.
  switch (structure.family) {
    case DwgVersionFamily::AC12:
    case DwgVersionFamily::AC15:
      return read_ac15_file_header(options, structure);
    case DwgVersionFamily::AC18:
    case DwgVersionFamily::AC24:
      KESTRAND_TRY(read_paged_file_header(options, structure));
      return read_ac18_inner_header(options, structure);
    case DwgVersionFamily::AC21:
      KESTRAND_TRY(read_paged_file_header(options, structure));
      return read_ac21_file_header(options, structure);
    case DwgVersionFamily::AC9:
      break;
  }
  return CadError::unsupported_version(structure.version_text);
}

// The preview block at the file header's address: start sentinel, a size word
// of 1 to 2^26 - 1, the data and the end sentinel. Any other block is no
// preview, and leaves no record.
void read_preview(DwgReadOptions& options, const DwgFileStructure& structure, CadDocument& document) {
  static constexpr std::uint8_t kSentinel[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                                 0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
  static constexpr std::uint64_t kLargestImage = (std::uint64_t{1} << 26) - 1;
  // The address is signed, and this test must precede the cast: a negative value would otherwise
  // become a huge unsigned offset.
  if (structure.preview_address <= 0) return;
  const auto address = static_cast<std::uint64_t>(structure.preview_address);
  // Moves the cursor before the block is checked, so it is moved even when the block is then
  // rejected.
  seek_cursor(options, address);
  // 20 bytes are the 16 of the start sentinel and the 4 of the size word. The first comparison
  // keeps the subtraction from wrapping. With 1000 bytes of input and address 990 only 10 remain,
  // so there is no preview.
  if (address >= options.input.size() || options.input.size() - address < 20) return;
  const std::span<const std::uint8_t> rest = options.input.subspan(static_cast<std::size_t>(address));
  if (std::memcmp(rest.data(), kSentinel, 16) != 0) return;
  // Little-endian, each byte widened before its shift so that none is shifted as a signed int. The
  // bytes 10 02 00 00 (hex) give 16 + 512 = 528.
  const std::uint64_t size = std::uint64_t{rest[16]} | (std::uint64_t{rest[17]} << 8) |
                             (std::uint64_t{rest[18]} << 16) | (std::uint64_t{rest[19]} << 24);
  // 36 covers both 16-byte sentinels and the size word, so a size of 528 needs 564 bytes. The
  // upper limit is tested first, and the sum is 64 bits wide, so it cannot overflow.
  if (size == 0 || size > kLargestImage || size + 36 > rest.size()) return;
  document.preview = read_preview_image(rest.first(static_cast<std::size_t>(size + 36)), address);
}

// The document and report of a read that reached its end, after the
// document's last fix-up: LEADER entities get the hook vertex (and, where the
// file stores no annotation box, the size) their file leaves implied.
DwgReadResult finish_read_result(CadDocument document, ReadReport report) {
  // The flag is true for versions below AC1024 and false from AC1024 on. The document must still
  // be in place here, as the next line moves it out.
  complete_dwg_leaders(document, !version_at_least(document.version, DwgVersion::AC1024));
  return DwgReadResult{std::move(document), std::move(report)};
}

}  // namespace

// Counts drawable content only: null slots, Block and BlockEnd are left out, the same filter
// read_r12 applies before calling the hook. Five slots holding a null, a Block, a BlockEnd and two
// lines give 2.
std::uint64_t count_document_entities(const CadDocument& document) {
  std::uint64_t count = 0;
  for (const SharedEntity& entity : document.entities) {
    if (entity && !entity->is<Block>() && !entity->is<BlockEnd>()) ++count;
  }
  return count;
}

// Adds up the records of the symbol tables. The entries of document.objects are not among them;
// make_read_report gives those a figure of their own.
std::uint64_t count_table_records(const CadDocument& document) {
  return document.layers.size() + document.line_types.size() + document.text_styles.size() +
         document.block_records.size() + document.dim_styles.size() + document.app_ids.size() +
         document.views.size() + document.vports.size() + document.ucss.size() + document.vx_table.size();
}

// For callers with no use for the file structure, which lives in a local and is dropped on return.
CadResult<DwgReadResult> read_dwg_file(DwgReadOptions& options, const EntityHook& entity_hook) {
  DwgFileStructure structure;
  return read_dwg_file(options, entity_hook, structure);
}

// The structure is an output as well: it is filled as the read proceeds, so after an error it
// holds whatever had been found by then.
CadResult<DwgReadResult> read_dwg_file(DwgReadOptions& options, const EntityHook& entity_hook,
                                       DwgFileStructure& structure) {
  // A structure reused from an earlier read would otherwise bring its old sections, pages and
  // addresses into this one.
  structure = DwgFileStructure{};
  const bool perf = perf_enabled();
  const std::uint64_t total_clock = monotonic_ns();
  report(options, 0);
  options.cursor = 0;
  if (options.input.size() < 6) {
    // An input under six bytes is an error even with failsafe, as there is no version to go by.
    // The cursor is left at the end of the input.
    options.cursor = options.input.size();
    return short_file_error();
  }
  const std::string_view magic(reinterpret_cast<const char*>(options.input.data()), 6);
  if (magic == "AC1009" || magic == "AD1009") return read_r12(options, entity_hook, structure);

  ReadDiagnostics issues;
  const std::uint64_t header_clock = monotonic_ns();
  // The decoded text is for messages and for parse_version; the family is chosen from the raw
  // bytes in magic.
  structure.version_text = decode_code_page_text(CodePage::of(TextEncoding::Utf8), magic).text;
  options.cursor = 6;
  // Wrapped in a lambda so that an unknown family and a failed header read come out as one result
  // and share the failure handling below.
  auto header_result = [&]() -> CadResult<void> {
    const auto family = version_family_from_name(magic);
    if (!family) return CadError::unsupported_version(structure.version_text);
    structure.family = *family;
    push_notification(options.diagnostics, 2,
                      fmt::format("Reading DWG file version: {} ({})", structure.version_text,
                                  version_family_name(*family)));
    return read_file_header(options, structure);
  }();
  if (!header_result.ok()) {
    if (!options.failsafe) return std::move(header_result).error();
    record_read_issue(options, issues, "file-header-read-failed", 0, std::nullopt,
                      fmt::format("Failsafe: file header read failed, returning partial document: {}",
                                  header_result.error().message()));
    CadDocument empty = new_document();
    // Must come before make_read_report, which counts the error notifications of this document.
    push_diagnostics(empty.notifications, options.diagnostics);
    ReadReport read_report = make_read_report(empty, std::move(issues));
    read_report.failsafe = 1;
    return DwgReadResult{std::move(empty), std::move(read_report)};
  }
  if (perf) {
    std::fprintf(stderr, "[perf] dwg-read header=%.1fms sections=%zu pages=%zu\n", elapsed_ms(header_clock),
                 structure.sections.size(), structure.page_map.size());
  }
  const DwgVersion version = parse_version(structure.version_text);
  report(options, 20);
  CadDocument document = new_document();
  document.version = version;
  document.source_version = static_cast<std::uint8_t>(version);
  document.maintenance_version = structure.maintenance_version;
  // The code page number comes from the file header, so it is known before any section is decoded;
  // the classes, header variables, objects and summary all use it.
  const CodePage code_page = code_page_from_number(structure.code_page);

  // Classes.
  if (auto bytes = read_section(options, "AcDb:Classes", structure); bytes.ok()) {
    auto classes = read_dwg_classes_section(bytes.value(), version, structure.maintenance_version, code_page);
    if (classes.ok()) {
      document.classes = std::move(classes).value();
    } else {
      // Trouble with the classes does not end the read, even without failsafe. The document keeps
      // the class list it had, and the object reader's class map is built from that.
      record_read_issue(options, issues, "classes-decode-failed", 1, "AcDb:Classes",
                        fmt::format("Failed to read classes: {}", classes.error().message()));
    }
  } else {
    record_read_issue(options, issues, "classes-extract-failed", 1, "AcDb:Classes",
                      fmt::format("Failed to extract classes section: {}", bytes.error().message()));
  }
  report(options, 30);

  // Header variables.
  if (auto bytes = read_section(options, "AcDb:Header", structure); bytes.ok()) {
    auto header = check_header_section(bytes.value(), version, structure.maintenance_version, code_page);
    if (header.ok()) {
      document.header = std::move(header).value();
    } else {
      // Only a decode failure can end the read; a section that could not be extracted is recorded
      // in either mode, and the document keeps its default header.
      if (!options.failsafe) return std::move(header).error();
      record_read_issue(options, issues, "header-decode-failed", 2, "AcDb:Header",
                        fmt::format("Failed to read header: {}", header.error().message()));
    }
  } else {
    record_read_issue(options, issues, "header-extract-failed", 2, "AcDb:Header",
                      fmt::format("Failed to extract header section: {}", bytes.error().message()));
  }
  // Set after the section was read because the assignment above replaces the whole header and
  // would wipe it out. It is also set when that section failed.
  document.header.dwgcodepage = code_page_name(structure.code_page);

  // Template.
  if (auto bytes = read_section(options, "AcDb:Template", structure); bytes.ok()) {
    auto measurement = read_template_section(bytes.value(), version);
    if (measurement.ok()) {
      // Only the measurement is taken from the template. An absent template section leaves the
      // header's value alone and is not recorded as an issue.
      document.header.measurement = static_cast<std::int16_t>(measurement.value());
    } else {
      if (!options.failsafe) return std::move(measurement).error();
      record_read_issue(options, issues, "template-decode-failed", 2, "AcDb:Template", measurement.error().message());
    }
  }
  report(options, 40);

  // Handle map.
  HandleMap handle_map;
  // Goes up once for the handle map and once for the objects section, so it ends between 0 and 2.
  std::uint64_t object_sections = 0;
  if (auto bytes = read_section(options, "AcDb:Handles", structure); bytes.ok()) {
    ++object_sections;
    handle_map = read_handle_map(bytes.value());
    if (structure.objects_base != 0) {
      for (auto& entry : handle_map) {
        // Turns file offsets into offsets within the objects data: entry 5000 with base 4096
        // becomes 904. The subtraction is done unsigned because it may wrap, where a signed
        // overflow would be undefined; an entry of 100 comes out as -3996.
        entry.second = static_cast<std::int64_t>(static_cast<std::uint64_t>(entry.second) -
                                                 static_cast<std::uint64_t>(structure.objects_base));
      }
    }
  } else {
    record_read_issue(options, issues, "handles-extract-failed", 3, "AcDb:Handles",
                      fmt::format("Failed to extract handles section: {}", bytes.error().message()));
  }
  report(options, 50);

  // Objects.
  const std::uint64_t objects_clock = monotonic_ns();
  // Taken now because the map is moved into the builder input below and can no longer be counted
  // after that.
  const std::uint64_t records_listed = handle_map.size();
  std::uint64_t processed = 0;
  std::uint64_t skipped = 0;
  std::uint8_t objects_decoded = 0;
  // With no handles there is nothing to locate records by, so the objects section is not even
  // extracted and objects_decoded stays 0.
  if (!handle_map.empty()) {
    auto bytes = read_section(options, "AcDb:AcDbObjects", structure);
    if (!bytes.ok()) {
      record_read_issue(options, issues, "objects-extract-failed", 4, "AcDb:AcDbObjects",
                        fmt::format("Failed to extract objects section: {}", bytes.error().message()));
    } else {
      ++object_sections;
      DwgClassMap class_map;
      // Objects find their class by number. Should two classes share a number, the later one in
      // the list wins.
      for (const DxfClass& c : document.classes.classes) class_map[static_cast<std::uint16_t>(c.class_number)] = c;
      MeshLimits limits = read_meminfo();
      // The limits start from the machine's memory figures, and the caller can replace either one
      // without touching the other.
      if (options.max_mesh_faces) limits.max_mesh_faces = *options.max_mesh_faces;
      if (options.max_mesh_face_indices) limits.max_mesh_face_indices = *options.max_mesh_face_indices;
      auto reader = DwgObjectReader::create(make_dwg_bytes(std::move(bytes).value()), version, std::move(class_map),
                                            limits);
      if (!reader.ok()) {
        record_read_issue(options, issues, "objects-init-failed", 4, "AcDb:AcDbObjects",
                          fmt::format("Failed to init object reader: {}", reader.error().message()));
      } else {
        // Has to be set before the reader is moved into the builder input, since the builder
        // decodes the records' text with it.
        reader.value().set_code_page(code_page);
        // Says that the object reader could be set up, not that each record was decoded; losses
        // show in records_skipped.
        objects_decoded = 1;
        BuilderInput input{std::move(reader).value(), std::move(handle_map), {}, nullptr, options.failsafe};
        if (options.progress) set_builder_progress(input, options.progress);
        BuildOutcome outcome = build_document(std::move(input), document, entity_hook);
        // A strict read gives up the whole document for a single skipped record. With failsafe the
        // same count is passed on in the report.
        if (!options.failsafe && outcome.records_skipped > 0) {
          return CadError::parse(skipped_records_message(outcome.issues));
        }
        for (ReaderDiagnostic& issue : outcome.issues.entries) issues.push_with_limit_notice(std::move(issue));
        push_diagnostics(options.diagnostics, outcome.notifications);
        processed = outcome.records_processed;
        skipped = outcome.records_skipped;
      }
    }
  }
  report(options, 930);
  if (perf) {
    std::fprintf(stderr, "[perf] dwg-read objects=%.1fms handles=%llu entities=%llu objects=%zu\n",
                 elapsed_ms(objects_clock), static_cast<unsigned long long>(records_listed),
                 static_cast<unsigned long long>(count_document_entities(document)), document.objects.size());
  }

  // 3DSOLID, REGION, BODY and SURFACE records of AC1027 and later files may
  // leave their modeler data to the file's data store: it is matched to them
  // by handle, or in file order when the store's index names no handles.
  if (auto bytes = read_section(options, "AcDb:AcDsPrototype_1b", structure); bytes.ok()) {
    const std::vector<std::uint8_t>& section = bytes.value();
    std::size_t attached = 0;
    // The store's index may name entities that were not flagged as awaiting,
    // and with no flagged entity at all the blobs go to the modeler entities
    // in document order, so the pairing runs whatever the awaiting list holds.
    // Both paths take the document's awaiting list out.
    const AcisBlobPairs pairs = read_acds_acis_blobs(
        section, std::unordered_set<std::uint64_t>(document.acis_entity_order.begin(), document.acis_entity_order.end()));
    // Pairs by handle take precedence; the blobs are split and dealt out in order only when the
    // index gave no pairs at all.
    if (!pairs.empty()) {
      attached = apply_acis_blobs_by_handle(document, document.acis_entity_order, pairs);
    } else if (const std::vector<std::vector<std::uint8_t>> blobs = split_sab_blobs(section); !blobs.empty()) {
      attached = apply_acis_blobs_in_order(document, document.acis_entity_order, blobs);
    }
    // Kept for the writer, which writes this container back unchanged while
    // the records it would write are still these. The layout re-sorts the
    // unsigned-ordered prints in the writer's signed handle order, so both lists compare entry by entry.
    document.preserved_handle_layout = data_storage_layout(collect_acis_fingerprints(document.entities));
    auto preserved = std::make_shared<PreservedFileData>();
    // Empties the buffer that section refers to, so this must stay below the last use of section.
    preserved->bytes = std::move(bytes.value());
    document.preserved_file_data = std::move(preserved);
    if (attached != 0) {
      push_notification(options.diagnostics, 2,
                        fmt::format("AcDs: attached {} SAB blob(s) to modeler entities", attached));
    }
  }
  report(options, 970);

  read_preview(options, structure, document);

  document.label = options.document_label;
  // FIELD objects' extended data and the block records' DesignCenter units are
  // settled by the builder, which knows every application id after its first
  // pass, so no deferred extended data is left to attach here.
  // Final fix-ups, the loft data of this codec's round-trip records first (the
  // round-trip restores of the records the writers file); the visual-style and
  // table-style values the writer keeps in round-trip records for older
  // releases go back into their styles.
  restore_loft_roundtrip_data(document, dwg_loft_curve_codec());
  restore_visual_style_roundtrip(document);
  restore_table_style_roundtrip(document);

  // Summary information: an extraction failure leaves no record.
  if (auto bytes = read_section(options, "AcDb:SummaryInfo", structure); bytes.ok()) {
    // AC18 is not wide although it shares its file header path with AC24, so the families are
    // named one by one.
    const bool wide = structure.family == DwgVersionFamily::AC21 || structure.family == DwgVersionFamily::AC24;
    document.summary_info = read_summary_info(bytes.value(), wide, code_page);
  }

  // AC1009 files took the R12 path above, which needs no fix-ups: they hold
  // neither HATCH nor MTEXT entities.
  if (structure.family == DwgVersionFamily::AC12 || structure.family == DwgVersionFamily::AC15) {
    // Both calls read extended data already attached to the entities, so they have to follow the
    // builder. Families from AC18 on skip them.
    apply_gradient_hatch_xdata(document);
    apply_mtext_roundtrip_xdata(document);
  }

  // Comes after the last notification of the read and before make_read_report, which takes its
  // error count from the document.
  push_diagnostics(document.notifications, options.diagnostics);
  if (perf) {
    std::fprintf(stderr, "[perf] dwg-read total=%.1fms entities=%llu objects=%zu classes=%zu\n",
                 elapsed_ms(total_clock), static_cast<unsigned long long>(count_document_entities(document)),
                 document.objects.size(), document.classes.size());
  }
  report(options, 1000);
  // Issues kept in options during section reads are added behind the reader's own. The list is
  // then reset, so another read with the same options does not report them again.
  for (ReaderDiagnostic& issue : options.section_issues.entries) issues.push_with_limit_notice(std::move(issue));
  options.section_issues = ReadDiagnostics{};
  ReadReport read_report = make_read_report(document, std::move(issues));
  read_report.object_sections = object_sections;
  read_report.records_listed = records_listed;
  read_report.records_processed = processed;
  read_report.records_skipped = skipped;
  read_report.objects_decoded = objects_decoded;
  // Repeats the option, so 1 here does not mean that something failed; the issues and
  // records_skipped tell that.
  read_report.failsafe = options.failsafe ? 1 : 0;
  read_report.structure_read = 1;
  // The report is complete before the leaders are, so its figures describe the document as it was
  // before that last fix-up.
  return finish_read_result(std::move(document), std::move(read_report));
}

CadResult<DwgReadResult> read_dwg_file_entry(DwgReadOptions& options, const EntityHook& entity_hook) {
  return read_dwg_file(options, entity_hook);
}

}  // namespace kestrand
