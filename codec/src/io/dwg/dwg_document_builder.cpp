#include "io/dwg/dwg_document_builder.h"

#include <fmt/format.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string_view>
#include <tuple>
#include <unordered_set>

#include "document/builder_helpers.h"
#include "io/dwg/block_entity_chain.h"
#include "io/dwg/dwg_builder_passes.h"
#include "io/dwg/dwg_file_structure.h"
#include "io/dwg/dwg_reader_steps.h"
#include "io/dwg/record_decoder.h"
#include "io/dwg/record_names.h"
#include "io/dwg/table_record_readers.h"
#include "io/dwg/typeface_eed.h"
#include "support/legacy_viewport_xdata.h"
#include "tables/name_key.h"
#include "io/dwg/dwg_stream_readers/common_data.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_bodies.h"
#include "vorn/base/text.h"
#include "vorn/base/numbers.h"
#include "vorn/base/verify.h"

namespace kestrand {

namespace {

constexpr std::size_t kBatchPerThread = 2048;
constexpr std::string_view kMeshBudgetCode = "mesh-face-budget";
constexpr std::string_view kPreservedCode = "auxiliary-object-preserved";


struct Builder {
  Builder(BuilderInput& in, CadDocument& doc, const EntityHook& entity_hook)
      : input(in),
        document(doc),
        hook(entity_hook),
        perf(perf_enabled()),
        section_definition_owners_listed(doc.section_definition_owners.begin(), doc.section_definition_owners.end()) {}

  BuilderInput& input;
  CadDocument& document;
  const EntityHook& hook;
  BuildOutcome outcome;
  bool perf = false;
  // KESTRAND_RAW_ALL present: every framed record is also kept as raw bytes.
  bool raw_all = false;

  // Catalog and class tables.
  std::vector<DecodeWorkItem> catalog;
  std::unordered_map<std::int16_t, std::int16_t> class_dispatch_codes;
  std::unordered_set<std::int16_t> entity_class_numbers;
  std::uint64_t handle_count = 0;
  std::uint64_t catalog_failures = 0;
  std::uint64_t table_skipped = 0;
  std::uint64_t decode_skipped = 0;
  std::uint64_t processed = 0;
  // The owners already in the document's list of section definition owners.
  std::unordered_set<std::uint64_t> section_definition_owners_listed;
  TableNameMaps names;

  void progress(std::uint32_t value) const {
    if (input.progress && *input.progress) (*input.progress)(value);
  }

  void report_issue(std::string code, std::string message, std::optional<std::uint64_t> handle,
                    std::optional<std::uint64_t> position, std::optional<std::int16_t> type) {
    push_notification(outcome.notifications, kNotificationError, message);
    ReaderDiagnostic issue = make_diagnostic(std::move(code), 5, std::move(message));
    issue.handle = handle;
    issue.offset = position;
    issue.section = "AcDb:AcDbObjects";
    issue.location_kind = "object-section-byte";
    if (type) issue.record_type = fmt::format("{}", *type);
    outcome.issues.push_with_limit_notice(std::move(issue));
  }

  void build_catalog() {
    const DwgObjectReader& reader = input.reader;
    std::vector<std::uint64_t> handles;
    handles.reserve(input.handle_map.size());
    for (const auto& entry : input.handle_map) handles.push_back(entry.first);
    std::sort(handles.begin(), handles.end());
    handle_count = handles.size();
    progress(55);
    for (const DxfClass& c : document.classes.classes) {
      if (c.class_number < 500) continue;
      if (auto code = dwg_type_code_for_class(c.dxf_name)) class_dispatch_codes[c.class_number] = *code;
      if (c.is_an_entity) entity_class_numbers.insert(c.class_number);
    }
    const std::uint64_t start = monotonic_ns();
    struct Outcome {
      DecodeWorkItem item;
      int failure = 0;  // 1 no offset, 2 negative offset, 3 unreadable type
    };
    std::vector<Outcome> outcomes(handles.size());
    oneapi::tbb::parallel_for(
        oneapi::tbb::blocked_range<std::size_t>(0, handles.size(), 1024),
        [&](const oneapi::tbb::blocked_range<std::size_t>& range) {
          for (std::size_t i = range.begin(); i != range.end(); ++i) {
            Outcome& out = outcomes[i];
            out.item.handle = handles[i];
            const auto it = input.handle_map.find(handles[i]);
            if (it == input.handle_map.end()) {
              out.failure = 1;
              continue;
            }
            out.item.offset = it->second;
            if (it->second < 0) {
              out.failure = 2;
              continue;
            }
            auto type = frame_object_record(reader, static_cast<std::uint64_t>(it->second));
            if (!type.ok()) {
              out.failure = 3;
              continue;
            }
            const auto stored = static_cast<std::int16_t>(type.value());
            out.item.stored_type = stored;
            out.item.dispatch_code = stored;
            if (stored >= 500) {
              if (const auto code = class_dispatch_codes.find(stored); code != class_dispatch_codes.end()) {
                out.item.dispatch_code = code->second;
              }
            }
          }
        });
    catalog.reserve(outcomes.size());
    for (const Outcome& out : outcomes) {
      const std::uint64_t handle = out.item.handle;
      switch (out.failure) {
        case 0: catalog.push_back(out.item); break;
        case 1:
          catalog_failures = vorn::saturating_add(catalog_failures, 1);
          report_issue("record-catalog-failed",
                       fmt::format("No source offset for handle {}", alternate_upper_hex(handle)), handle,
                       std::nullopt, std::nullopt);
          break;
        case 2:
          catalog_failures = vorn::saturating_add(catalog_failures, 1);
          report_issue("record-catalog-failed",
                       fmt::format("Negative source offset {} for handle {}", out.item.offset,
                                   alternate_upper_hex(handle)),
                       handle, std::nullopt, std::nullopt);
          break;
        default:
          catalog_failures = vorn::saturating_add(catalog_failures, 1);
          report_issue("record-catalog-failed",
                       fmt::format("Could not read record type at handle {}", alternate_upper_hex(handle)), handle,
                       static_cast<std::uint64_t>(out.item.offset), std::nullopt);
          break;
      }
    }
    // The timing covers the per-handle work and the walk, not the progress callbacks.
    const double catalog_ms = elapsed_ms(start);
    progress(75);
    if (perf) std::fprintf(stderr, "[perf] dwg-build catalog=%.1fms records=%zu\n", catalog_ms, catalog.size());
    progress(110);
  }

  // Pass-1 state: the kept block headers and the block control's entries.
  std::vector<BlockHeaderRecord> block_headers;
  std::uint64_t tables_kept = 0;

  void report_table(std::string code, std::string message, const DecodeWorkItem& item) {
    report_issue(std::move(code), std::move(message), item.handle, static_cast<std::uint64_t>(item.offset),
                 item.dispatch_code);
    table_skipped = vorn::saturating_add(table_skipped, 1);
  }

  void set_control_handle(std::int16_t code, std::uint64_t handle) {
    HeaderVariables& h = document.header;
    switch (code) {
      case 48: document.block_records.handle = handle; h.block_control_handle = handle; break;
      case 50: document.layers.handle = handle; h.layer_control_handle = handle; break;
      case 52: document.text_styles.handle = handle; h.style_control_handle = handle; break;
      case 56: document.line_types.handle = handle; h.linetype_control_handle = handle; break;
      case 60: document.views.handle = handle; h.view_control_handle = handle; break;
      case 62: document.ucss.handle = handle; h.ucs_control_handle = handle; break;
      case 64: document.vports.handle = handle; h.vport_control_handle = handle; break;
      case 66: document.app_ids.handle = handle; h.appid_control_handle = handle; break;
      case 68: document.dim_styles.handle = handle; h.dimstyle_control_handle = handle; break;
      case 70: document.vx_table.handle = handle; h.vx_control_handle = handle; break;
      default: break;
    }
  }

  void accept(TableRecord record, std::uint64_t handle) {
    std::visit(
        [&](auto& value) {
          using T = std::decay_t<decltype(value)>;
          // The document's layer and application id take the record's own
          // fields; what the file stores beside them stays with the read.
          if constexpr (std::is_same_v<T, DwgLayerRecord> || std::is_same_v<T, DwgAppIdRecord>) {
            accept_record(value.record, handle);
          } else if constexpr (std::is_same_v<T, DwgDimStyleRecord>) {
            // Arrow blocks the record does not hold (R13/R14 name them by
            // text only) keep the document's defaults.
            static const DimStyleRecord defaults;
            DimStyleRecord& style = value.record;
            if (!value.dimldrblk_present) style.dimldrblk = defaults.dimldrblk;
            if (!value.dimblk_present) style.dimblk = defaults.dimblk;
            if (!value.dimblk1_present) style.dimblk1 = defaults.dimblk1;
            if (!value.dimblk2_present) style.dimblk2 = defaults.dimblk2;
            accept_record(style, handle);
          } else {
            accept_record(value, handle);
          }
        },
        record);
  }

  template <class T>
  void accept_record(T& value, std::uint64_t handle) {
    if constexpr (std::is_same_v<T, BlockControlRecord>) {
      block_control_entries = value.entry_handles;
      if (value.model_space_handle != 0) document.header.model_space_block_handle = value.model_space_handle;
      if (value.paper_space_handle != 0) document.header.paper_space_block_handle = value.paper_space_handle;
    } else if constexpr (std::is_same_v<T, VxControlRecord>) {
      document.vx_entry_handles = value.entry_handles;
    } else if constexpr (std::is_same_v<T, BlockHeaderRecord>) {
      value.record.handle = handle;
      names.block_records[handle] = value.record.name;
      block_headers.push_back(std::move(value));
      ++tables_kept;
    } else {
      value.handle = handle;
      if constexpr (std::is_same_v<T, LayerRecord>) {
        names.layers[handle] = strip_numbered_suffix(value.name).value_or(value.name);
        names.layer_table_names[handle] = value.name;
        layers.push_back(std::move(value));
      } else if constexpr (std::is_same_v<T, TextStyleRecord>) {
        names.text_styles[handle] = value.name;
        // Shape-file entries have no name, and a file may hold several:
        // each is kept under a key of its own.
        if (value.name.empty()) {
          document.text_styles.add_disambiguated(std::move(value));
        } else {
          document.text_styles.insert(std::move(value));
        }
      } else if constexpr (std::is_same_v<T, LineTypeRecord>) {
        names.line_types[handle] = value.name;
        if (!vorn::equals_ignoring_ascii_case(value.name, "ByLayer") &&
            !vorn::equals_ignoring_ascii_case(value.name, "ByBlock")) {
          names.line_type_order.push_back(value.name);
        }
        line_types.push_back(std::move(value));
      } else if constexpr (std::is_same_v<T, DimStyleRecord>) {
        names.dim_styles[handle] = value.name;
        // Filed once every text style is known, since each names its
        // text style by handle.
        dim_styles.push_back(std::move(value));
      } else if constexpr (std::is_same_v<T, ViewRecord>) {
        names.views[handle] = value.name;
        file_handles.views.insert(handle);
        views.push_back(std::move(value));
      } else if constexpr (std::is_same_v<T, UcsRecord>) {
        file_handles.ucss.insert(handle);
        ucss.push_back(std::move(value));
      } else if constexpr (std::is_same_v<T, VPortRecord>) {
        file_handles.vports.insert(handle);
        // The file's viewports replace the defaults; several may share
        // a name ("*Active" of each tiled view) and all are kept.
        if (!vports_from_file) document.vports.take_entries();
        vports_from_file = true;
        document.vports.add_disambiguated(std::move(value));
      } else if constexpr (std::is_same_v<T, AppIdRecord>) {
        const auto remember = [&](std::optional<std::uint64_t>& slot, bool matches) {
          if (!slot && matches) slot = handle;
        };
        remember(dynamic_block_app, value.name == "AcDbDynamicBlockTrueName");
        remember(transparency_app, vorn::equals_ignoring_ascii_case(value.name, "AcCmTransparency"));
        remember(layer_standard_app, vorn::equals_ignoring_ascii_case(value.name, "AcAecLayerStandard"));
        file_handles.app_ids.insert(handle);
        file_handles.app_id_names[handle] = vorn::ascii_uppercase(value.name);
        names.app_ids[handle] = value.name;
        app_ids.push_back(std::move(value));
      } else if constexpr (std::is_same_v<T, VxRecord>) {
        // Viewport entity headers are mostly unnamed: every one is kept,
        // under a distinct key, since each belongs to its own viewport
        // (the table's DWG insertion rule; refusing duplicates would lose them).
        document.vx_table.add_disambiguated(std::move(value));
      }
      ++tables_kept;
    }
  }

  std::vector<LayerRecord> layers;
  std::vector<DimStyleRecord> dim_styles;
  // Records filed under their names once the table pass ends: each replaces
  // the document's record of its name, and the last of a name in the file wins.
  std::vector<LineTypeRecord> line_types;
  std::vector<ViewRecord> views;
  std::vector<UcsRecord> ucss;
  std::vector<AppIdRecord> app_ids;
  std::vector<std::uint64_t> block_control_entries;
  bool vports_from_file = false;
  // The first application id records of these names in the file.
  std::optional<std::uint64_t> dynamic_block_app;
  std::optional<std::uint64_t> transparency_app;
  std::optional<std::uint64_t> layer_standard_app;
  // Handles the file gives to its table records, for the handle repair.
  FileTableHandles file_handles;
  // Entity -> the block record whose list names it.
  std::unordered_map<std::uint64_t, std::uint64_t> entity_owner_links;
  // The extended data of the table records, as read.
  std::unordered_map<std::uint64_t, std::vector<EedGroup>> table_eed;

  // Styles marked annotative by "AcadAnnotative" data; TrueType text styles
  // take their family name and font flags from their "ACAD" data, which then
  // leaves the style's extended data.
  void apply_table_eed() {
    if (table_eed.empty()) return;
    const bool unicode = input.reader.version() >= DwgVersion::AC1021;
    // Only an application record of the file names extended data: a default
    // record the file does not list may share its handle with another of the
    // file's applications, whose data must not be read as this one's.
    const auto file_application = [&](std::string_view name) -> const AppIdRecord* {
      const AppIdRecord* record = document.app_ids.get(name);
      if (record == nullptr) return nullptr;
      const auto named = names.app_ids.find(record->handle);
      if (named == names.app_ids.end() || !vorn::equals_ignoring_ascii_case(named->second, name)) return nullptr;
      return record;
    };
    const AppIdRecord* annotative = file_application("AcadAnnotative");
    const AppIdRecord* acad = file_application("ACAD");
    const auto first_of = [&](std::vector<EedGroup>& groups, std::uint64_t application) {
      return std::find_if(groups.begin(), groups.end(),
                          [&](const EedGroup& group) { return group.application == application; });
    };
    std::unordered_map<std::uint64_t, bool> annotative_flags;
    if (annotative) collect_annotative_flags(table_eed, annotative->handle, unicode, annotative_flags);
    const auto annotative_flag = [&](std::uint64_t handle) -> std::optional<bool> {
      const auto it = annotative_flags.find(handle);
      if (it == annotative_flags.end()) return std::nullopt;
      return it->second;
    };
    // A default style the file does not replace has no extended data of its
    // own: what lies under its handle belongs to another record of the file.
    for (std::size_t i = 0; i < document.dim_styles.size(); ++i) {
      DimStyleRecord& style = document.dim_styles.record_keeping_keys(i);
      if (names.dim_styles.count(style.handle) == 0) continue;
      if (const auto flag = annotative_flag(style.handle)) style.annotative = *flag;
    }
    for (std::size_t i = 0; i < document.text_styles.size(); ++i) {
      TextStyleRecord& style = document.text_styles.record_keeping_keys(i);
      if (names.text_styles.count(style.handle) == 0) continue;
      if (const auto flag = annotative_flag(style.handle)) style.annotative = *flag;
      const auto it = table_eed.find(style.handle);
      if (!acad || it == table_eed.end()) continue;
      const auto group = first_of(it->second, acad->handle);
      if (group == it->second.end()) continue;
      if (auto font = parse_text_style_font_eed(group->bytes, unicode)) {
        style.font_family = std::move(font->first);
        style.font_flags = font->second;
        it->second.erase(group);
      }
    }
  }

  // Files up to AC1018 keep a block's insertion units in the "DesignCenter
  // Data" group of its "ACAD" extended data: the block record takes the
  // units and the group leaves the record's extended data.
  void apply_block_units() {
    if (table_eed.empty()) return;
    DwgReadState state{document, input.reader.version(), {}, {}};
    for (const auto& entry : document.block_records) {
      const auto it = table_eed.find(entry.second.handle);
      if (it == table_eed.end() || state.pending_eed.count(it->first) != 0) continue;
      auto& pending = state.pending_eed[it->first];
      pending.reserve(it->second.size());
      for (EedGroup& group : it->second) pending.emplace_back(group.application, std::move(group.bytes));
      it->second.clear();
    }
    if (state.pending_eed.empty()) return;
    apply_design_center_units(state);
    for (auto& [handle, groups] : table_eed) {
      if (!groups.empty()) continue;
      const auto pending = state.pending_eed.find(handle);
      if (pending == state.pending_eed.end()) continue;
      groups.reserve(pending->second.size());
      for (auto& [application, bytes] : pending->second) groups.push_back(EedGroup{application, std::move(bytes)});
    }
    std::erase_if(table_eed, [](const auto& entry) { return entry.second.empty(); });
  }

  // What is left of the table records' extended data goes to the document's
  // record map, decoded.
  void attach_table_eed() {
    const bool unicode = input.reader.version() >= DwgVersion::AC1021;
    for (auto& [handle, groups] : table_eed) {
      std::vector<ExtendedDataRecord> records = decode_extended_data(names, groups, unicode);
      if (records.empty()) continue;
      document.record_xdata[handle].records = std::move(records);
    }
    table_eed.clear();
  }

  // Dynamic blocks are stored as anonymous "*U" blocks: each takes the true
  // name its extended data gives, unless another block record has that name.
  void name_dynamic_blocks() {
    if (!dynamic_block_app) return;
    const bool unicode = input.reader.version_class() >= 4;
    // How many block records hold each name (ASCII case folded).
    std::unordered_map<std::string, std::size_t> holders;
    for (const auto& [handle, name] : names.block_records) ++holders[vorn::ascii_uppercase(name)];
    for (BlockHeaderRecord& header : block_headers) {
      BlockRecord& record = header.record;
      if (!record.name.starts_with("*U")) continue;
      const auto eed = table_eed.find(record.handle);
      if (eed == table_eed.end()) continue;
      std::optional<std::string> name =
          dynamic_block_true_name(first_eed_group(eed->second, *dynamic_block_app), unicode);
      if (!name) continue;
      const std::string key = vorn::ascii_uppercase(*name);
      const auto mapped = names.block_records.find(record.handle);
      if (mapped == names.block_records.end()) continue;
      std::string& current = mapped->second;
      const std::string current_key = vorn::ascii_uppercase(current);
      const auto held = holders.find(key);
      const std::size_t others = held == holders.end() ? 0 : held->second - (current_key == key ? 1 : 0);
      if (others != 0) continue;
      --holders[current_key];
      ++holders[key];
      record.name = std::move(*name);
      record.is_anonymous = false;
      current = record.name;
    }
  }

  // Anonymous names stored without their number ("*D1" for "*D12") take the
  // full name of their BLOCK entity when it only adds digits.
  void complete_names_from_block_entities() {
    const DwgObjectReader& reader = input.reader;
    for (BlockHeaderRecord& header : block_headers) {
      BlockRecord& record = header.record;
      if (!record.name.starts_with('*') || record.name.size() == 2) continue;
      const auto offset = input.handle_map.find(record.block_entity);
      if (offset == input.handle_map.end() || offset->second < 0) continue;
      auto framed = read_object_record_at(reader, static_cast<std::uint64_t>(offset->second));
      if (!framed.ok() || framed.value().type_code != 4) continue;
      MergedReader& stream = framed.value().reader;
      read_entity_common_data(reader, stream, 4);
      const std::string entity_name = stream.read_text();
      if (stream.any_failed()) continue;
      const std::size_t n = record.name.size();
      if (entity_name.size() <= n ||
          !vorn::equals_ignoring_ascii_case(std::string_view(entity_name).substr(0, n), record.name) ||
          !std::all_of(entity_name.begin() + static_cast<std::ptrdiff_t>(n), entity_name.end(),
                       [](char c) { return c >= '0' && c <= '9'; })) {
        continue;
      }
      record.name = entity_name;
      names.block_records[record.handle] = record.name;
    }
  }

  // Two-character anonymous names get their position among the block
  // control's entries; names that repeat get a number so each is unique.
  void settle_block_names() {
    name_dynamic_blocks();
    complete_names_from_block_entities();
    std::unordered_map<std::uint64_t, BlockHeaderRecord*> by_handle;
    for (BlockHeaderRecord& header : block_headers) by_handle[header.record.handle] = &header;
    for (auto& [handle, name] : number_anonymous_blocks(block_control_entries, names.block_records, 0)) {
      if (const auto it = by_handle.find(handle); it != by_handle.end()) it->second->record.name = name;
      names.block_records[handle] = std::move(name);
    }
    // Duplicates are judged by the current names, those the block record map
    // holds (what entities resolve to), not by the records' own copies.
    struct Member {
      BlockHeaderRecord* header;
      std::string current;
    };
    std::unordered_set<std::string> used;
    std::vector<std::string> order;
    std::unordered_map<std::string, std::vector<Member>> groups;
    for (BlockHeaderRecord& header : block_headers) {
      const auto mapped = names.block_records.find(header.record.handle);
      VORN_VERIFY(mapped != names.block_records.end() && "every pass-1 block record has a map entry");
      const std::string key = name_key(mapped->second);
      if (!groups.count(key)) order.push_back(key);
      groups[key].push_back({&header, mapped->second});
      used.insert(key);
    }
    for (const std::string& key : order) {
      auto& members = groups[key];
      if (members.size() < 2) continue;
      std::size_t keeper = 0;
      const std::uint64_t space = key == "*MODEL_SPACE"   ? document.header.model_space_block_handle
                                  : key == "*PAPER_SPACE" ? document.header.paper_space_block_handle
                                                          : 0;
      for (std::size_t i = 0; space != 0 && i < members.size(); ++i) {
        if (members[i].header->record.handle == space) keeper = i;
      }
      // Every member's name has the group's key, and a key only grows by the
      // digits appended, so a number an earlier member found taken is taken
      // for the next one too: the search goes on from there instead of from
      // 0, which made many records of one name cost their count squared.
      std::uint64_t j = 0;
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (i == keeper) continue;
        for (;; ++j) {
          std::string candidate = members[i].current + std::to_string(j);
          std::string candidate_key = name_key(candidate);
          if (used.insert(candidate_key).second) {
            BlockRecord& record = members[i].header->record;
            record.name = std::move(candidate);
            names.block_records[record.handle] = record.name;
            ++j;
            break;
          }
        }
      }
    }
  }

  void pass1() {
    const std::uint64_t start = monotonic_ns();
    const DwgObjectReader& reader = input.reader;
    for (const DecodeWorkItem& item : catalog) {
      const std::int16_t code = item.dispatch_code;
      if (code < 48 || code > 71) continue;
      auto framed = read_object_record_at(reader, static_cast<std::uint64_t>(item.offset));
      if (!framed.ok()) {
        report_table("record-read-failed",
                     fmt::format("Could not read table record at handle {}: {}", alternate_upper_hex(item.handle),
                                 framed.error().message()),
                     item);
        continue;
      }
      MergedReader& record = framed.value().reader;
      if (raw_all) keep_raw_copy(item.handle, code, record.copy_record_bytes(), record.handle_stream_size);
      ObjectCommonData common;
      std::optional<std::string> common_failure;
      try {
        common = read_object_common_data(reader, record, static_cast<std::uint16_t>(item.stored_type));
      } catch (...) {
        common_failure = decoder_failure_message(std::current_exception());
      }
      if (auto error = record.first_stream_error()) common_failure = error->message();
      if (common_failure) {
        report_table("record-decode-failed",
                     fmt::format("Invalid table common data at handle {}: {}", alternate_upper_hex(item.handle),
                                 *common_failure),
                     item);
        continue;
      }
      const std::uint64_t handle = common.handle_and_eed.handle;
      set_control_handle(code, handle);
      // Decoded once every application id is known; text and dimension styles
      // keep their typeface and annotative settings there.
      if (!common.handle_and_eed.eed.empty()) table_eed[handle] = std::move(common.handle_and_eed.eed);
      if (common.has_extension_dictionary) document.record_xdictionaries[handle] = common.extension_dictionary;
      if (!common.reactors.empty()) document.record_reactors[handle] = common.reactors;
      std::optional<TableRecord> result;
      std::optional<std::string> failure;
      try {
        result = read_table_record(code, record, reader.version_class(), reader.version());
      } catch (...) {
        failure = decoder_failure_message(std::current_exception());
      }
      if (auto error = record.first_stream_error()) failure = error->message();
      if (failure) {
        report_table("record-decode-failed",
                     fmt::format("Skipped corrupt table record at handle {}, type_code={}: {}",
                                 alternate_upper_hex(item.handle), code, *failure),
                     item);
        continue;
      }
      if (result) accept(std::move(*result), handle);
    }
    finish_tables();
    apply_block_units();
    apply_table_eed();
    attach_table_eed();
    // The new document's default objects go: pass 2 fills the object map
    // from the file alone.
    document.objects = ObjectMap{};
    if (perf) {
      std::fprintf(stderr, "[perf] dwg-build pass1=%.1fms tables=%llu blocks=%zu owner-links=%zu\n",
                   elapsed_ms(start), static_cast<unsigned long long>(tables_kept), document.block_records.size(),
                   entity_owner_links.size());
    }
  }

  // Layers get their line-type names, dimension styles their text-style
  // names, block records their file handles.
  void finish_tables() {
    const bool unicode = input.reader.version_class() >= 4;
    // Filed together rather than one by one, as a removal from the middle of
    // a table costs its whole size: repeated names made that records x table size.
    document.line_types.file_all(std::move(line_types));
    document.views.file_all(std::move(views));
    document.ucss.file_all(std::move(ucss));
    document.app_ids.file_all(std::move(app_ids));
    line_types.clear();
    views.clear();
    ucss.clear();
    app_ids.clear();
    // The file's layers replace the default layer "0"; layers that share a
    // name are all kept.
    if (!layers.empty()) document.layers.remove_key(name_key("0"));
    for (LayerRecord& layer : layers) {
      const std::uint64_t type = std::strtoull(layer.line_type.c_str(), nullptr, 10);
      const auto it = names.line_types.find(type);
      layer.line_type = it != names.line_types.end() ? it->second : "Continuous";
      const auto eed = table_eed.find(layer.handle);
      const auto group_of = [&](const std::optional<std::uint64_t>& application) -> const EedGroup* {
        if (!application || eed == table_eed.end()) return nullptr;
        return first_eed_group(eed->second, *application);
      };
      std::tie(layer.transparency_kind, layer.transparency_value) =
          layer_transparency_from_eed(group_of(transparency_app));
      layer.description = layer_description_from_eed(group_of(layer_standard_app), unicode);
      document.layers.add_disambiguated(std::move(layer));
    }
    layers.clear();
    for (DimStyleRecord& style : dim_styles) {
      const auto it = names.text_styles.find(style.dimtxsty);
      style.text_style_name = it != names.text_styles.end() ? it->second : "Standard";
    }
    document.dim_styles.file_all(std::move(dim_styles));
    dim_styles.clear();
    settle_block_names();
    // The new document's space blocks give way to the file's.
    document.block_records.remove_key(name_key("*Model_Space"));
    document.block_records.remove_key(name_key("*Paper_Space"));
    // Block owner links: the entities each block record lists, in file order.
    for (const BlockHeaderRecord& header : block_headers) {
      document.block_entity_order[header.record.handle] = header.owned_handles;
      for (const std::uint64_t entity : header.owned_handles) entity_owner_links[entity] = header.record.handle;
    }
    std::vector<BlockRecord> block_records;
    block_records.reserve(block_headers.size());
    for (const BlockHeaderRecord& header : block_headers) {
      BlockRecord record = header.record;
      record.entity_handles.clear();
      // The record the header names as a space block is that space block,
      // whatever name it was stored under (else that space would show none of its entities).
      if (record.handle == document.header.model_space_block_handle) record.name = "*Model_Space";
      if (record.handle == document.header.paper_space_block_handle && record.name.empty()) record.name = "*Paper_Space";
      names.block_records[record.handle] = record.name;
      if (vorn::equals_ignoring_ascii_case(record.name, "*Model_Space")) {
        document.header.model_space_block_handle = record.handle;
      } else if (vorn::equals_ignoring_ascii_case(record.name, "*Paper_Space")) {
        document.header.paper_space_block_handle = record.handle;
      }
      block_records.push_back(std::move(record));
    }
    document.block_records.file_all(std::move(block_records));
  }

  // Every entity gets its owner and every block record its entity list. Files
  // before R2004 give a block only its first and last entity: the entity
  // chain between them is its file order.
  void assign_owners() {
    const std::uint64_t start = monotonic_ns();
    std::optional<std::unordered_map<std::uint64_t, std::uint64_t>> order_map;
    if (input.reader.version_class() < 3) {
      std::unordered_map<std::uint64_t, std::uint64_t> next;
      next.reserve(next_links.size());
      for (const auto& [from, to] : next_links) next[from] = to;
      // An entity has one owner, and a later block header's claim wins: the
      // chains are walked from the last header back, each ending at an entity a
      // later header's chain took, so shared chains are walked once.
      std::unordered_set<std::uint64_t> taken;
      taken.reserve(next.size());
      std::vector<std::vector<std::uint64_t>> chains(block_headers.size());
      for (std::size_t i = block_headers.size(); i-- > 0;) {
        const BlockHeaderRecord& header = block_headers[i];
        chains[i] = block_entity_chain(header.first_entity_handle, header.last_entity_handle, next, taken);
      }
      // In list order, so that of two headers of one handle the later one's list stays.
      for (std::size_t i = 0; i < block_headers.size(); ++i) {
        const std::uint64_t block = block_headers[i].record.handle;
        for (const std::uint64_t entity : chains[i]) entity_owner_links[entity] = block;
        document.block_entity_order[block] = std::move(chains[i]);
      }
      order_map.emplace();
      order_map->reserve(catalog.size());
      for (const DecodeWorkItem& item : catalog) {
        (*order_map)[item.handle] = static_cast<std::uint64_t>(item.offset);
      }
    }
    rebuild_block_entity_lists(document, &entity_owner_links, order_map ? &*order_map : nullptr);
    if (perf) {
      std::fprintf(stderr, "[perf] dwg-build ownership=%.1fms entities=%zu blocks=%zu\n", elapsed_ms(start),
                   document.entities.size(), document.block_records.size());
    }
  }

  std::vector<std::pair<std::uint64_t, std::uint64_t>> next_links;
  std::unordered_map<std::uint64_t, std::vector<Attrib>> attributes_by_owner;

  PolylineAssembly polylines;

  // Sub-entities join their owners: polylines receive their vertices, INSERTs
  // their attributes and SEQEND handles.
  void post_pass() {
    const std::uint64_t start = monotonic_ns();
    polylines.finish(next_links, [&](CadEntity&& polyline) {
      processed = vorn::saturating_add(processed, 1);
      store_entity(std::move(polyline));
    });
    // INSERTs take their SEQEND handles only together with attributes: while
    // no attribute waits for an owner, each keeps the handle it was read with.
    if (!attributes_by_owner.empty() && polylines.has_seqends()) {
      for (SharedEntity& slot : document.entities) {
        if (!slot->is<Insert>()) continue;
        const std::uint64_t* seqend = polylines.seqend_of(slot->common().handle);
        if (seqend && slot->get_if<Insert>()->seqend_handle != *seqend) {
          make_entity_unique(slot).get_if<Insert>()->seqend_handle = *seqend;
        }
      }
    }
    for (auto& [owner, attributes] : attributes_by_owner) {
      const auto it = document.entity_index.find(owner);
      if (it == document.entity_index.end()) continue;
      SharedEntity& slot = document.entities[it->second];
      if (!slot->is<Insert>()) continue;
      make_entity_unique(slot).get_if<Insert>()->attributes = std::move(attributes);
    }
    attributes_by_owner.clear();
    link_object_names(document);
    // Attribute definitions and the attributes attached above take their
    // multiline texts, and materials their advanced data, from the records
    // their extension dictionaries hold.
    document.restore_extension_record_data();
    if (perf) std::fprintf(stderr, "[perf] dwg-build post=%.1fms\n", elapsed_ms(start));
  }

  // Stores one entity: through the entity hook when the caller gave one (an
  // entity it returns nothing for is dropped), else with push_entity.
  void store_entity(CadEntity entity) {
    if (hook) {
      std::optional<CadEntity> kept = hook(document, std::move(entity));
      if (kept) document.push_entity(std::move(*kept));
      return;
    }
    document.push_entity(std::move(entity));
  }

  // The hook takes each entity by value: moved out of its shared slot when no
  // one else holds it, copied otherwise.
  void store_through_hook(SharedEntity entity) {
    CadEntity value = entity.use_count() == 1 ? std::move(*entity) : CadEntity(*entity);
    entity.reset();
    store_entity(std::move(value));
  }

  // Files a record's bytes in the raw-record map, replacing an earlier copy.
  void keep_raw_copy(std::uint64_t handle, std::int16_t stored_type, std::vector<std::uint8_t> bytes,
                     std::uint64_t handle_stream_bits) {
    auto record = std::make_shared<SourceRecord>();
    record->data = std::move(bytes);
    record->handle_stream_bits = handle_stream_bits;
    record->version = static_cast<std::uint8_t>(input.reader.version());
    document.raw_records.insert_or_assign(handle, RawRecordEntry{stored_type, std::move(record)});
  }

  // Commits one decoded chunk: raw copies, counters, side maps, objects,
  // entities, staged children, then the chunk's diagnostics and notes.
  void commit(DecodedChunk& chunk) {
    commit_chunk_side_records(document, chunk, raw_all);
    for (RawRecordCopy& copy : chunk.raw_records) {
      keep_raw_copy(copy.handle, copy.stored_type, std::move(copy.bytes), copy.handle_stream_bits);
    }
    processed = vorn::saturating_add(processed, chunk.entities.size());
    processed = vorn::saturating_add(processed, chunk.objects.size());
    merge_decoded_map(document.record_xdictionaries, std::move(chunk.object_xdictionaries));
    merge_decoded_map(document.record_reactors, std::move(chunk.object_reactors));
    for (const std::uint64_t handle : chunk.objects_with_ds_data) document.objects_with_ds_data.insert(handle);
    merge_decoded_map(document.handle_links_a, std::move(chunk.context_data_scales));
    merge_decoded_map(document.object_side_table, std::move(chunk.visibility_parameters));
    merge_decoded_map(document.handle_links_b, std::move(chunk.representation_blocks));
    merge_decoded_map(document.handle_lists, std::move(chunk.field_side_table));
    merge_decoded_map(document.linetype_style_components, std::move(chunk.linetype_style_components));
    merge_decoded_map(document.linetype_style_handle_lists, std::move(chunk.linetype_style_handle_lists));
    merge_decoded_map(document.view_rep_handle_lists, std::move(chunk.view_rep_handle_lists));
    for (const std::uint64_t owner : chunk.section_definition_owners) {
      if (owner != 0 && section_definition_owners_listed.insert(owner).second) {
        document.section_definition_owners.push_back(owner);
      }
    }
    for (auto& [handle, object] : chunk.objects) document.objects.insert(handle, std::move(object));
    // Objects' extended data is decoded with the record, so it is filed once
    // the objects are in: FIELD objects hold theirs, the others' is kept by
    // handle (a handle an entity took keeps none).
    for (auto& [handle, xdata] : chunk.object_eed) {
      if (document.entity_index.count(handle) != 0) continue;
      CadObject* object = document.objects.find_mut(handle);
      if (Field* field = object != nullptr ? object->as<Field>() : nullptr) {
        field->extended_data = std::move(xdata);
      } else {
        document.record_xdata.insert_or_assign(handle, std::move(xdata));
      }
    }
    for (const auto& link : chunk.next_entity_links) next_links.push_back(link);
    // Without a hook the chunk's entities go in as one block, handles kept.
    if (hook) {
      for (SharedEntity& entity : chunk.entities) store_through_hook(std::move(entity));
      chunk.entities.clear();
    } else {
      document.append_entities(chunk.entities);
    }
    polylines.merge(std::move(chunk.polylines));
    for (auto& [owner, attrib] : chunk.attributes_by_owner) attributes_by_owner[owner].push_back(std::move(attrib));
    for (const BuildDiagnostic& d : chunk.diagnostics) {
      if ((d.flags & 1) == 0) decode_skipped = vorn::saturating_add(decode_skipped, 1);
      report_issue(d.code, d.message, d.handle, d.position, d.type_code);
    }
    // A MESH cut by the face budget is kept: a note, not a failure.
    for (const auto& [handle, message] : chunk.mesh_budget_events) {
      push_notification(outcome.notifications, 2, message);
      ReaderDiagnostic issue = make_diagnostic(std::string(kMeshBudgetCode), 5, message);
      issue.handle = handle;
      issue.section = "AcDb:AcDbObjects";
      outcome.issues.push_with_limit_notice(std::move(issue));
    }
  }

  // The handle seed lies above every handle of the file, every block record
  // has BLOCK and ENDBLK handles of its own, and the header names a root
  // dictionary.
  void settle_handles_and_root() {
    std::uint64_t largest = 0;
    for (const auto& entry : input.handle_map) largest = std::max(largest, entry.first);
    // The table repair's view of the file, filled here so the block handles
    // can tell which table records it moves later.
    file_handles.catalog.reserve(catalog.size());
    for (const DecodeWorkItem& item : catalog) file_handles.catalog.insert(item.handle);
    for (const auto& [handle, name] : names.layers) file_handles.layers.insert(handle);
    for (const auto& [handle, name] : names.line_types) file_handles.line_types.insert(handle);
    for (const auto& [handle, name] : names.text_styles) file_handles.text_styles.insert(handle);
    for (const auto& [handle, name] : names.dim_styles) file_handles.dim_styles.insert(handle);
    settle_block_handles(document, input.handle_map.empty() ? std::nullopt : std::optional<std::uint64_t>(largest),
                         file_handles);
    settle_root_dictionary(document);

  }

  // The header's space blocks exist, named colour references are resolved,
  // the current annotation scale has its value, BLOCK entities agree with
  // their block records, paper-space viewports have numbers, and layouts and
  // block records point at each other.
  void repair() {
    const std::uint64_t start = monotonic_ns();
    repair_table_handles(document, file_handles);
    file_handles = {};
    repair_space_block_records(document);
    document.link_named_references();
    apply_annotation_scale(document);
    fix_block_entities(document);
    number_viewports(document);
    document.ensure_layouts();
    // Decoded copies of the objects that are also kept as raw records.
    ObjectMap copies;
    copy_listed_objects(document.objects, document.raw_records, copies);
    document.raw_record_objects = std::move(copies);
    if (perf) std::fprintf(stderr, "[perf] dwg-build repair=%.1fms\n", elapsed_ms(start));
  }

  void pass2() {
    const std::uint64_t start = monotonic_ns();
    raw_all = std::getenv("KESTRAND_RAW_ALL") != nullptr;
    DecodeContext context;
    context.reader = &input.reader;
    context.failsafe = input.failsafe;
    context.raw_all = raw_all;
    // The table records were read by pass 1.
    std::vector<DecodeWorkItem> items;
    items.reserve(catalog.size());
    std::copy_if(catalog.begin(), catalog.end(), std::back_inserter(items),
                 [](const DecodeWorkItem& item) { return item.dispatch_code < 48 || item.dispatch_code > 71; });
    context.lighting_units = lighting_units_flag(input.reader, items);
    context.names = &names;
    context.entity_class_numbers = &entity_class_numbers;
    context.model_space_handle = 0;
    context.paper_space_handle = 0;
    context.model_space_handle = document.header.model_space_block_handle;
    context.paper_space_handle = document.header.paper_space_block_handle;
    if (context.model_space_handle == 0) {
      if (const BlockRecord* model = find_block("*MODEL_SPACE")) context.model_space_handle = model->handle;
    }
    if (context.paper_space_handle == 0) {
      if (const BlockRecord* paper = find_block("*PAPER_SPACE")) context.paper_space_handle = paper->handle;
    }
    document.entities.reserve(document.entities.size() + items.size());
    document.entity_index.reserve(document.entity_index.size() + items.size());
    const auto threads = static_cast<std::size_t>(std::max(1, oneapi::tbb::this_task_arena::max_concurrency()));
    const std::size_t batch = threads * kBatchPerThread;
    VORN_VERIFY(batch != 0 && "chunk size must be non-zero");
    double decode_ms = 0;
    double commit_ms = 0;
    for (std::size_t first = 0; first < items.size(); first += batch) {
      const std::size_t last = std::min(items.size(), first + batch);
      const std::size_t chunks = (last - first + kMaxChunkItems - 1) / kMaxChunkItems;
      std::vector<DecodedChunk> results(chunks);
      const std::uint64_t decode_start = monotonic_ns();
      oneapi::tbb::parallel_for(std::size_t{0}, chunks, [&](std::size_t c) {
        const std::size_t from = first + c * kMaxChunkItems;
        const std::size_t to = std::min(last, from + kMaxChunkItems);
        results[c] = decode_record_chunk(context, std::span(items).subspan(from, to - from));
      });
      decode_ms += elapsed_ms(decode_start);
      const std::uint64_t commit_start = monotonic_ns();
      for (DecodedChunk& chunk : results) commit(chunk);
      commit_ms += elapsed_ms(commit_start);
      progress(static_cast<std::uint32_t>(std::min<std::uint64_t>(110 + 760 * last / items.size(), 870)));
    }
    if (perf) {
      std::fprintf(stderr, "[perf] dwg-build pass2=%.1fms decode=%.1fms commit=%.1fms records=%zu threads=%zu\n",
                   elapsed_ms(start), decode_ms, commit_ms, items.size(), threads);
    }
    progress(875);
  }

  const BlockRecord* find_block(std::string_view upper_name) {
    for (const auto& [key, record] : document.block_records) {
      std::string upper = record.name;
      for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
      if (upper == upper_name) return &record;
    }
    return nullptr;
  }

  // Reported once, and only when records were skipped.
  void summary() {
    if (auto message = build_summary_message(handle_count, catalog_failures, table_skipped, decode_skipped)) {
      push_notification(outcome.notifications, 2, std::move(*message));
    }
  }
};

}  // namespace

std::uint8_t lighting_units_flag(const DwgObjectReader& reader, std::span<const DecodeWorkItem> items) {
  std::unordered_map<std::uint64_t, std::string> values;
  std::vector<DictionaryEntry> entries;
  for (const DecodeWorkItem& item : items) {
    if (item.dispatch_code != 42 && item.dispatch_code != 121) continue;
    auto framed = read_object_record_at(reader, static_cast<std::uint64_t>(item.offset));
    if (!framed.ok()) continue;
    MergedReader& record = framed.value().reader;
    read_object_common_data(reader, record, static_cast<std::uint16_t>(item.stored_type));
    if (record.first_stream_error()) continue;
    if (item.dispatch_code == 121) {
      DictionaryVarBody body;
      DwgObjectReader::read_dictionary_var(body, record);
      values.insert_or_assign(item.handle, std::move(body.value));
    } else {
      DictionaryBody body;
      DwgObjectReader::read_dictionary(body, record, reader.version_class());
      for (DictionaryEntry& entry : body.entries) entries.push_back(std::move(entry));
    }
  }
  for (const DictionaryEntry& entry : entries) {
    if (!vorn::equals_ignoring_ascii_case(entry.name, "LIGHTINGUNITS")) continue;
    const auto value = values.find(entry.handle);
    if (value != values.end() && vorn::trim_unicode_space(value->second) == "2") return 1;
  }
  return 0;
}

void commit_chunk_side_records(CadDocument& document, const DecodedChunk& chunk, bool raw_all) {
  if (raw_all) {
    for (const auto& [owner, child] : chunk.polylines.vertices_by_owner) {
      document.child_owners.insert_or_assign(staged_handle(child), owner);
    }
    for (const auto& [owner, attrib] : chunk.attributes_by_owner) {
      document.child_owners.insert_or_assign(attrib.common.handle, owner);
    }
    for (const auto& [owner, seqend] : chunk.polylines.seqend_by_owner) document.child_owners.insert_or_assign(seqend, owner);
  }
  if (!document.section_view_style) document.section_view_style = chunk.section_view_style;
}

// A mesh-budget note is passed over as well: it trims a record that was kept, so it never names the failure.
std::string skipped_records_message(const ReadDiagnostics& issues) {
  for (const ReaderDiagnostic& issue : issues.entries) {
    if (issue.code != kPreservedCode && issue.code != kMeshBudgetCode) return issue.message;
  }
  return "Invalid DWG object records";
}

void set_builder_progress(BuilderInput& input, std::shared_ptr<const ReadProgress> progress) {
  input.progress = std::move(progress);
}

BuildOutcome build_document(BuilderInput input, CadDocument& document, const EntityHook& entity_hook) {
  Builder builder(input, document, entity_hook);
  builder.outcome.notifications = std::move(input.notifications);
  const std::uint64_t start = monotonic_ns();
  // The VX table starts empty under the header's control handle; pass 1 fills
  // it from the file.
  document.vx_table.take_entries();
  document.vx_table.handle = document.header.vx_control_handle;
  builder.build_catalog();
  builder.raw_all = std::getenv("KESTRAND_RAW_ALL") != nullptr;
  builder.pass1();
  builder.pass2();
  builder.post_pass();
  builder.progress(925);
  builder.assign_owners();
  const std::uint64_t owners_done = monotonic_ns();
  {
    // Handles, the root dictionary, the build summary and the underlay
    // definitions marked not loaded, timed together. The styles' annotative
    // and typeface data is applied with the table records in pass 1, and
    // extended data is decoded with each record in pass 2, so neither has a
    // step (or a timing line) of its own here.
    const std::uint64_t annotative_start = monotonic_ns();
    builder.settle_handles_and_root();
    builder.summary();
    apply_underlay_noload_marks(document);
    if (builder.perf) std::fprintf(stderr, "[perf] dwg-build annotative=%.1fms\n", elapsed_ms(annotative_start));
  }
  {
    // Extended data is decoded with each record in pass 2; what is left of
    // the step is the R13 and R14 viewports, which take their settings from
    // their MVIEW data and their numbers and on flags from the VX table
    // (before the repair numbers the viewports that still have none).
    const std::uint64_t eed_start = monotonic_ns();
    // A file without application ids decodes no extended data, and its R13/R14
    // viewports are left as read with it.
    if (input.reader.version_class() == 1 && !builder.names.app_ids.empty()) complete_legacy_viewports(document);
    if (builder.perf) std::fprintf(stderr, "[perf] dwg-build eed=%.1fms\n", elapsed_ms(eed_start));
  }
  {
    const std::uint64_t acis_start = monotonic_ns();
    record_acis_entity_order(document);
    if (builder.perf) std::fprintf(stderr, "[perf] dwg-build acis-order=%.1fms\n", elapsed_ms(acis_start));
  }
  builder.repair();
  if (builder.perf) {
    std::fprintf(stderr, "[perf] dwg-build tail=%.1fms total=%.1fms\n", elapsed_ms(owners_done), elapsed_ms(start));
  }
  // Processed: the table records pass 1 kept and the records pass 2 and the
  // post pass committed.
  builder.outcome.records_processed = vorn::saturating_add(builder.tables_kept, builder.processed);
  builder.outcome.records_skipped =
      vorn::saturating_add(vorn::saturating_add(builder.table_skipped, builder.catalog_failures), builder.decode_skipped);
  return std::move(builder.outcome);
}

}  // namespace kestrand
