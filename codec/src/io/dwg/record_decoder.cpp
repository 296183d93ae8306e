/*
 * Turns the DWG records of a list of work items into one DecodedChunk of entities, objects and
 * side lists. For each item, decode_record_chunk frames the record at its offset, notes the sizes
 * of the chunk's lists and calls decode_object, which picks the entity or the object path by
 * dispatch code. Both paths read the common data first and check its handle against the work item,
 * then try the body reader and keep the raw bytes when there is none for the type. A stream error
 * or an exception rolls the chunk back to the noted sizes, so one bad record costs only itself,
 * and some class-based objects are then framed again and kept raw. The remaining functions map
 * class names, extended data and line weight indexes to stored values.
 */
#include "io/dwg/record_decoder.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <exception>

#include "io/dwg/entity_decoders.h"
#include "io/dwg/object_decoders.h"
#include "io/dwg/record_names.h"
#include "objects/assoc_class_names.h"
#include "support/class_names.h"
#include "support/eed_codec.h"
#include "tables/name_key.h"

namespace kestrand {

namespace {

// One row of the name table: an upper-case class name and the dispatch code it stands for.
struct ClassCode {
  std::string_view name;
  std::int16_t code;
};

// Class numbers from 500 up vary from file to file, so known names get a code that does not: a
// negative one or a fixed one below 500. Spellings of one class share a code, as ACDBFIELD and
// FIELD share 138. Names must be upper case, since the search compares them with an upper-cased
// key, and a new negative code must also fall in the range that is_entity_code tests.
constexpr std::array<ClassCode, 73> kClassCodes = {{
    {"IMAGE", -1},
    {"MESH", -2},
    {"MULTILEADER", -3},
    {"WIPEOUT", -4},
    {"SURFACE", -5},
    {"PLANESURFACE", -6},
    {"EXTRUDEDSURFACE", -7},
    {"LOFTEDSURFACE", -8},
    {"REVOLVEDSURFACE", -9},
    {"SWEPTSURFACE", -10},
    {"NURBSURFACE", -11},
    {"PDFUNDERLAY", -12},
    {"DWFUNDERLAY", -13},
    {"DGNUNDERLAY", -14},
    {"HELIX", -15},
    {"ACAD_TABLE", -16},
    {"LIGHT", -17},
    {"ARC_DIMENSION", -18},
    {"LARGE_RADIAL_DIMENSION", -19},
    {"CAMERA", -20},
    {"SECTIONOBJECT", -21},
    {"ARCALIGNEDTEXT", -22},
    {"RTEXT", -23},
    {"GEOPOSITIONMARKER", -24},
    {"POSITIONMARKER", -24},
    {"COORDINATION_MODEL", -25},
    {"NAVISWORKSMODEL", -25},
    {"ACDBPOINTCLOUD", -26},
    {"POINTCLOUD", -26},
    {"ACDBPOINTCLOUDEX", -27},
    {"POINTCLOUDEX", -27},
    {"MPOLYGON", -28},
    {"ACDBVIEWREPBLOCKREFERENCE", 7},
    {"ACIDBLOCKREFERENCE", 7},
    {"OLE2FRAME", 74},
    {"LONG_TRANSACTION", 76},
    {"LWPOLYLINE", 77},
    {"HATCH", 78},
    {"XRECORD", 79},
    {"ACDBPLACEHOLDER", 80},
    {"LAYOUT", 82},
    {"TABLECONTENT", 105},
    {"TABLESTYLE", 106},
    {"ACDBDICTIONARYWDFLT", 120},
    {"DICTIONARYVAR", 121},
    {"PLOTSETTINGS", 122},
    {"MLEADERSTYLE", 123},
    {"IMAGEDEF", 124},
    {"IMAGEDEF_REACTOR", 125},
    {"SCALE", 126},
    {"SORTENTSTABLE", 127},
    {"RASTERVARIABLES", 128},
    {"DBCOLOR", 129},
    {"WIPEOUTVARIABLES", 130},
    {"ACDBGEODATA", 131},
    {"GEODATA", 131},
    {"BLOCKVISIBILITYPARAMETER", 132},
    {"ACDB_BLOCKREPRESENTATION_DATA", 133},
    {"BLOCKREPRESENTATION", 133},
    {"SPATIALFILTER", 134},
    {"SPATIAL_FILTER", 134},
    {"PDFDEFINITION", 135},
    {"DWFDEFINITION", 136},
    {"DGNDEFINITION", 137},
    {"ACDBFIELD", 138},
    {"FIELD", 138},
    {"ACDBFIELDLIST", 139},
    {"FIELDLIST", 139},
    {"VISUALSTYLE", 140},
    {"MATERIAL", 141},
    {"OBJECT_PTR", 142},
    {"ACAD_PROXY_ENTITY", 498},
    {"ACAD_PROXY_OBJECT", 499},
}};

// Changes only the letters a to z; all other bytes, those of multi-byte characters included, pass
// through and the result does not depend on the locale.
std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// A handle of 0 or one the map does not hold gives the fallback, so a dangling reference still
// yields a usable name.
std::string name_or(const std::unordered_map<std::uint64_t, std::string>& map, std::uint64_t handle,
                    std::string_view fallback) {
  const auto it = map.find(handle);
  return it == map.end() ? std::string(fallback) : it->second;
}

// Copies the record bytes into a block of its own. A record without main data gives a source
// record with empty data but with its handle stream size and version set.
std::shared_ptr<const SourceRecord> make_source_record(const MergedReader& record) {
  auto source = std::make_shared<SourceRecord>();
  if (record.main().data()) source->data = *record.main().data();
  source->handle_stream_bits = record.handle_stream_size;
  source->version = static_cast<std::uint8_t>(record.version());
  return source;
}

// From AC1021 on, DWG strings are stored as 16-bit Unicode; earlier versions use code page bytes.
// The extended data reader has to be told which.
bool wide_text(const DecodeContext& context) { return context.reader->version() >= DwgVersion::AC1021; }

// The common entity data turned into the entity's common record; the extended
// data groups move into it, decoded and as read. Decoding here rather than in
// a pass after the build gives the same records: the application and layer
// maps are complete once the tables are read, and the entity's list is empty.
CadEntityCommon entity_common(const DecodeContext& context, EntityCommonData& data, const MergedReader& record) {
  CadEntityCommon common;
  common.handle = data.handle_and_eed.handle;
  if (!data.handle_and_eed.eed.empty()) {
    // The groups must be decoded before the loop below, which moves their bytes out. Groups that
    // cannot be decoded are absent from the records but still present in the raw blocks, so the
    // two lists may differ in length.
    common.extended_data.records = decode_extended_data(*context.names, data.handle_and_eed.eed, wide_text(context));
    common.extended_data.raw_blocks.reserve(data.handle_and_eed.eed.size());
    for (EedGroup& group : data.handle_and_eed.eed) {
      common.extended_data.raw_blocks.push_back({group.application, std::move(group.bytes)});
    }
  }
  // The handle is set only when the record names a layer, while the name is set either way: layer
  // handle 0 or an unknown one gives the name "0".
  if (data.layer != 0) common.set_layer_handle(data.layer);
  common.layer = name_or(context.names->layers, data.layer, "0");
  // Flag 3 alone means that the linetype is named by handle. Flags 1 and 2 stand for fixed names,
  // and any other value leaves the linetype that a new common record starts with.
  switch (data.linetype_flags) {
    case 1: common.linetype = "ByBlock"; break;
    case 2: common.linetype = "Continuous"; break;
    case 3: common.linetype = name_or(context.names->line_types, data.linetype, ""); break;
    default: break;
  }
  if (data.linetype != 0) common.set_linetype_handle(data.linetype);
  // R13/R14 entities store no line weight: they all draw by their layer's.
  common.line_weight = context.reader->version() < DwgVersion::AC1015 ? LineWeight::by_layer()
                                                                      : line_weight_from_index(data.lineweight);
  // Modes 1 and 2 imply the owner, paper or model space, so it comes from the context; in other
  // modes the owner handle read from the record is used.
  switch (data.entity_mode) {
    case 1: common.owner_handle = context.paper_space_handle; break;
    case 2: common.owner_handle = context.model_space_handle; break;
    default: common.owner_handle = data.owner; break;
  }
  common.entity_mode = data.entity_mode;
  common.reactors = data.reactors;
  if (data.has_extension_dictionary) common.extension_dictionary = data.extension_dictionary;
  // The flags are kept as read, but the handle counts only with flag 3, the value for an explicit
  // plot style handle. The material below follows the same rule.
  if (data.plot_style_flags == 3 && data.plot_style != 0) common.set_plot_style_handle(data.plot_style);
  common.plot_style_flags = data.plot_style_flags;
  common.material_flags = data.material_flags;
  if (data.material_flags == 3 && data.material != 0) common.set_material_handle(data.material);
  common.shadow_flags = data.shadow_flags;
  common.color = data.color;
  common.transparency = data.transparency;
  common.set_color_handle(data.color_book);
  common.linetype_scale = data.linetype_scale;
  common.invisible = data.invisible;
  // Bit 0: the record keeps part of its data in the data-storage section.
  common.reserved_flag = data.has_binary_data ? 1 : 0;
  common.set_proxy_graphics(data.graphics);
  common.raw_record = make_source_record(record);
  return common;
}

// An entity whose type has no reader yet: kept whole as raw record bytes.
void keep_entity_raw(const DecodeContext& context, const DecodeWorkItem& item, CadEntityCommon common,
                     const MergedReader& record, DecodedChunk& chunk) {
  // Only dispatch codes from 500 up take the class's DXF name. A known class that was given a code
  // from the name table is named by that code instead: -24 becomes "DWG_TYPE_-24", and a class
  // code without a usable name, say 612, becomes "DWG_TYPE_612".
  std::string name;
  if (const DxfClass* found = context.reader->find_class(static_cast<std::uint16_t>(item.dispatch_code));
      item.dispatch_code >= 500 && found && !found->dxf_name.empty()) {
    name = found->dxf_name;
  } else {
    name = fmt::format("DWG_TYPE_{}", item.dispatch_code);
  }
  UnknownEntity unknown = UnknownEntity::from_class_name(std::move(name));
  unknown.common = std::move(common);
  if (record.main().data()) unknown.raw_dwg_record = *record.main().data();
  unknown.dwg_object_type = item.stored_type;
  unknown.handle_stream_bits = record.handle_stream_size;
  unknown.source_version = static_cast<std::uint8_t>(record.version());
  chunk.entities.push_back(allocate_entity(chunk.arena, std::move(unknown)));
  // Counted by dispatch code, not stored type, so classes that share a code are counted together.
  // ChunkMark holds a copy of this map to undo the count if the record fails after all.
  ++chunk.kept_raw_by_type[item.dispatch_code];
}

// Failures are not returned: they stay in the record's streams, where decode_record_chunk looks
// for them after the call. An early return here therefore still ends in a rollback and a
// diagnostic.
void decode_entity(const DecodeContext& context, const DecodeWorkItem& item, MergedReader& record,
                   DecodedChunk& chunk) {
  const DwgObjectReader& reader = *context.reader;
  EntityCommonData data = read_entity_common_data(reader, record, static_cast<std::uint16_t>(item.stored_type));
  // A handle that differs from the handle map's means the offset leads to another record. The test
  // on the main stream keeps an earlier read error there from being followed by this one.
  if (data.handle_and_eed.handle != item.handle && !record.main().failed()) {
    record.main().record_error("DWG entity handle disagrees with handle map");
  }
  if (record.any_failed()) return;
  // These versions chain entities by next links. An entity without stored links is followed by the
  // next handle, so 0x1F links to 0x20; the highest handle links to itself, since adding 1 would
  // wrap to 0.
  if (reader.version_class() <= 2) {
    const std::uint64_t next = data.has_links ? data.next_entity
                                              : (item.handle == UINT64_MAX ? UINT64_MAX : item.handle + 1);
    chunk.next_entity_links.emplace_back(item.handle, next);
  }
  CadEntityCommon common = entity_common(context, data, record);
  // Types whose body reader does not exist yet are kept raw.
  if (!decode_entity_body(context, item, record, common, chunk)) {
    keep_entity_raw(context, item, std::move(common), record, chunk);
  }
}

// The object's decodable extended data, filed for the builder. It is decoded
// here, with the record, for the reason given at `entity_common`.
void stage_object_eed(const DecodeContext& context, std::uint64_t handle, const std::vector<EedGroup>& groups,
                      DecodedChunk& chunk) {
  // An object with no groups, or with none that decode, adds no entry, so an entry in the list has
  // at least one record.
  if (groups.empty()) return;
  ExtendedData decoded;
  decoded.records = decode_extended_data(*context.names, groups, wide_text(context));
  if (!decoded.records.empty()) chunk.object_eed.emplace_back(handle, std::move(decoded));
}

// An object whose type has no reader yet: kept whole as raw record bytes.
void keep_object_raw(const DecodeContext& context, const DecodeWorkItem& item, const ObjectCommonData& data,
                     const MergedReader& record, DecodedChunk& chunk) {
  PreservedRecord preserved;
  preserved.common.handle = item.handle;
  preserved.common.owner = data.owner;
  // Named by the raw type code in the class list, fixed codes too: "DWG_OBJ_90"
  // for a code without a class, the name the DWG writer tests for.
  preserved.record_name = lookup_class_name(context.reader->classes(), item.stored_type);
  if (record.main().data()) preserved.dwg_data = *record.main().data();
  preserved.dwg_version = static_cast<std::uint8_t>(record.version());
  preserved.handle_stream_bits = static_cast<std::int64_t>(record.handle_stream_size);
  // The record's own bytes, version and handle stream size travel together, since the bit size is
  // what tells where the handle stream lies within the bytes.
  chunk.objects.emplace_back(item.handle, CadObject(std::move(preserved)));
  ++chunk.kept_raw_by_type[item.dispatch_code];
}

// The extension dictionary, reactors and extended data go into side lists keyed by handle, not
// into the object. They are filed before the body is read, so a body that fails afterwards leaves
// them to roll_back.
void decode_nongraphical(const DecodeContext& context, const DecodeWorkItem& item, MergedReader& record,
                         DecodedChunk& chunk) {
  const DwgObjectReader& reader = *context.reader;
  ObjectCommonData data = read_object_common_data(reader, record, static_cast<std::uint16_t>(item.stored_type));
  // The record keeps its first error: a stream that failed earlier names the failure.
  if (data.handle_and_eed.handle != item.handle && !record.any_failed()) {
    record.main().record_error("DWG object handle disagrees with handle map");
  }
  if (record.any_failed()) return;
  stage_object_eed(context, item.handle, data.handle_and_eed.eed, chunk);
  if (data.has_extension_dictionary) chunk.object_xdictionaries.emplace_back(item.handle, data.extension_dictionary);
  if (!data.reactors.empty()) chunk.object_reactors.emplace_back(item.handle, data.reactors);
  if (data.has_binary_data) chunk.objects_with_ds_data.push_back(item.handle);
  // Types whose body reader is not called yet are kept raw.
  if (!decode_object_record(context, item, data, record, chunk)) keep_object_raw(context, item, data, record, chunk);
}

// Takes back everything a failed record added to the chunk, its diagnostics
// included: a record that fails leaves only the note of its failure.
struct ChunkMark {
  std::size_t entities, objects, eed, xdictionaries, reactors, links, raw, attributes, visibility, diagnostics,
      mesh_events;
  std::size_t ds_data, scales, representations, fields, ls_components, ls_lists, view_reps, section_owners;
  std::map<std::int16_t, std::uint64_t> kept;
  PolylineStaging::Mark polylines;
  std::optional<SectionViewStyleSummary> section_view_style;
};

// The values fill ChunkMark by position, in the order of its members. Most are plain sizes, so two
// swapped entries would compile and cut the wrong lists. A new list in DecodedChunk that decoding
// appends to needs a member there, a value here and a resize in roll_back.
ChunkMark mark(const DecodedChunk& chunk) {
  return {chunk.entities.size(), chunk.objects.size(),     chunk.object_eed.size(),  chunk.object_xdictionaries.size(),
          chunk.object_reactors.size(), chunk.next_entity_links.size(), chunk.raw_records.size(), chunk.attributes_by_owner.size(),
          chunk.visibility_parameters.size(), chunk.diagnostics.size(), chunk.mesh_budget_events.size(),
          chunk.objects_with_ds_data.size(),
          chunk.context_data_scales.size(), chunk.representation_blocks.size(), chunk.field_side_table.size(),
          chunk.linetype_style_components.size(), chunk.linetype_style_handle_lists.size(),
          chunk.view_rep_handle_lists.size(), chunk.section_definition_owners.size(), chunk.kept_raw_by_type,
          chunk.polylines.mark(), chunk.section_view_style};
}

// Works because decoding only appends to these lists: cutting each one to its noted size drops
// just what the failed record added. The count map and the section view style can change in place,
// so they are restored from copies. The mark is used up, as its map is moved out.
void roll_back(DecodedChunk& chunk, ChunkMark& at, std::uint64_t handle) {
  chunk.objects_with_ds_data.resize(at.ds_data);
  chunk.context_data_scales.resize(at.scales);
  chunk.representation_blocks.resize(at.representations);
  chunk.field_side_table.resize(at.fields);
  chunk.linetype_style_components.resize(at.ls_components);
  chunk.linetype_style_handle_lists.resize(at.ls_lists);
  chunk.view_rep_handle_lists.resize(at.view_reps);
  chunk.section_view_style = at.section_view_style;
  std::vector<std::uint64_t>& owners = chunk.section_definition_owners;
  // The index entries of the added owners must go before the list is cut, because the list is what
  // names them. With 3 owners noted and 5 present, the entries of positions 3 and 4 are erased and
  // the list shrinks to 3.
  for (std::size_t i = at.section_owners; i < owners.size(); ++i) chunk.section_definition_owner_at.erase(owners[i]);
  owners.resize(at.section_owners);
  // The failed record's own handle leaves the list: its slot keeps a 0, so
  // the positions of the others stay as they are.
  if (const auto listed = chunk.section_definition_owner_at.find(handle);
      listed != chunk.section_definition_owner_at.end()) {
    // This handle was listed by an earlier record, so its position lies below the noted size.
    // Erasing the element would shift the later ones and make their stored positions wrong.
    owners[listed->second] = 0;
    chunk.section_definition_owner_at.erase(listed);
  }
  chunk.entities.resize(at.entities);
  chunk.objects.resize(at.objects);
  chunk.object_eed.resize(at.eed);
  chunk.object_xdictionaries.resize(at.xdictionaries);
  chunk.object_reactors.resize(at.reactors);
  chunk.next_entity_links.resize(at.links);
  chunk.raw_records.resize(at.raw);
  chunk.attributes_by_owner.resize(at.attributes);
  chunk.visibility_parameters.resize(at.visibility);
  chunk.diagnostics.resize(at.diagnostics);
  chunk.mesh_budget_events.resize(at.mesh_events);
  chunk.kept_raw_by_type = std::move(at.kept);
  chunk.polylines.roll_back(at.polylines);
}

// The class is looked up by the stored type first and by the dispatch code only when that finds
// nothing. Without a class, or with a class that has no name, the answer is false. The names in
// the list must be upper case, because the class name is upper-cased before the search.
bool is_auxiliary_record_class(const DwgClassMap& classes, std::int16_t stored_type, std::int16_t dispatch_code) {
  const DxfClass* found = nullptr;
  if (const auto it = classes.find(static_cast<std::uint16_t>(stored_type)); it != classes.end()) {
    found = &it->second;
  } else if (const auto again = classes.find(static_cast<std::uint16_t>(dispatch_code)); again != classes.end()) {
    found = &again->second;
  }
  if (!found || found->dxf_name.empty()) return false;
  static constexpr std::array<std::string_view, 10> kNames = {
      "LSDEFINITION",           "LSSTROKEPATTERNCOMPONENT", "ASSOCGEOMDEPENDENCY",
      "ACDBASSOCGEOMDEPENDENCY", "ASSOCEDGEACTIONPARAM",     "ACDBASSOCEDGEACTIONPARAM",
      "ACDBASSOCARRAYACTIONBODY", "ASSOC2DCONSTRAINTGROUP",  "ACDBASSOC2DCONSTRAINTGROUP",
      "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS"};
  const std::string upper = ascii_upper(found->dxf_name);
  return std::find(kNames.begin(), kNames.end(), upper) != kNames.end();
}

// A failed class-based object record framed again and kept as raw data.
bool preserve_failed_object(const DecodeContext& context, const DecodeWorkItem& item, DecodedChunk& chunk) {
  // The record is framed anew because the failed decode has already moved, and perhaps failed, the
  // first reader's streams. The returns with false all come before the first change to the chunk,
  // so a refusal leaves it as roll_back left it.
  const DwgObjectReader& reader = *context.reader;
  auto framed = read_object_record_at(reader, static_cast<std::uint64_t>(item.offset));
  if (!framed.ok() || framed.value().type_code != static_cast<std::uint16_t>(item.stored_type)) return false;
  MergedReader& record = framed.value().reader;
  ObjectCommonData data = read_object_common_data(reader, record, static_cast<std::uint16_t>(item.stored_type));
  if (data.handle_and_eed.handle != item.handle || record.any_failed()) return false;
  PreservedRecord preserved;
  preserved.common.handle = item.handle;
  preserved.common.owner = data.owner;
  preserved.record_name = lookup_class_name(reader.classes(), item.stored_type);
  if (record.main().data()) preserved.dwg_data = *record.main().data();
  preserved.dwg_version = static_cast<std::uint8_t>(reader.version());
  preserved.handle_stream_bits = static_cast<std::int64_t>(record.handle_stream_size);
  // The rollback removed the side data that the first decode had filed, so it is filed again here
  // from the fresh read.
  stage_object_eed(context, item.handle, data.handle_and_eed.eed, chunk);
  if (data.has_extension_dictionary) chunk.object_xdictionaries.emplace_back(item.handle, data.extension_dictionary);
  if (!data.reactors.empty()) chunk.object_reactors.emplace_back(item.handle, data.reactors);
  if (data.has_binary_data) chunk.objects_with_ds_data.push_back(item.handle);
  // A multileader context record keeps its annotation scale even so.
  if (const DxfClass* found = reader.find_class(static_cast<std::uint16_t>(item.stored_type));
      found && found->dxf_name == "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS") {
    // The handle is taken from where the common data reading stopped, so nothing may read from the
    // record in between. A reference of 0 or a failed read only leaves the scale out; the object
    // is still preserved.
    const std::uint64_t scale = record.read_handle_reference();
    if (scale != 0 && !record.any_failed()) chunk.context_data_scales.emplace_back(item.handle, scale);
  }
  chunk.objects.emplace_back(item.handle, CadObject(std::move(preserved)));
  return true;
}

}  // namespace

// Gives nothing for an unknown name; that is an ordinary result, not an error.
std::optional<std::int16_t> dwg_type_code_for_class(std::string_view name) {
  // Full Unicode upper-casing, as the class list keys names (a long s, U+017F, is S).
  const std::string upper = name_key(name);
  // The known names are 4 to 29 characters long.
  if (upper.size() < 4 || upper.size() > 29) return std::nullopt;
  // The length test above spares most foreign names this linear search.
  for (const ClassCode& entry : kClassCodes) {
    if (entry.name == upper) return entry.code;
  }
  return std::nullopt;
}

// The map is keyed by unsigned numbers, so the signed code is cast back: -1 looks up 65535. A
// class that is found gives its name even when that is empty; only a number without a class gets
// the made-up name.
std::string lookup_class_name(const DwgClassMap& classes, std::int16_t number) {
  const auto it = classes.find(static_cast<std::uint16_t>(number));
  if (it != classes.end()) return it->second.dxf_name;
  return fmt::format("DWG_OBJ_{}", number);
}

// Groups that do not decode are skipped without a note, and the order of the others is kept. With
// no application names known no group could decode, so the list comes back empty at once.
std::vector<ExtendedDataRecord> decode_extended_data(const TableNameMaps& names, const std::vector<EedGroup>& groups,
                                                     bool unicode) {
  std::vector<ExtendedDataRecord> records;
  if (names.app_ids.empty()) return records;
  for (const EedGroup& group : groups) {
    std::optional<ExtendedDataRecord> record = decode_raw_eed_entry(names, group, unicode);
    if (!record) continue;
    if (records.empty()) records.reserve(groups.size());
    records.push_back(std::move(*record));
  }
  return records;
}

// Gives nothing when the group's application handle is not in the table or when its bytes cannot
// be read as extended data. A group is taken whole or not at all.
std::optional<ExtendedDataRecord> decode_raw_eed_entry(const TableNameMaps& names, const EedGroup& group, bool unicode) {
  const auto application = names.app_ids.find(group.application);
  if (application == names.app_ids.end()) return std::nullopt;
  std::optional<std::vector<ExtendedDataItem>> items = read_eed(group.bytes, unicode, names.layer_table_names);
  if (!items) return std::nullopt;
  return ExtendedDataRecord(application->second, std::move(*items));
}

// Above 499 the code is a class number and only the file's class list can tell, so the caller
// passes the numbers of the entity classes. Below that the ranges are fixed: 42 and 48 to 73 are
// not entities, and -28 to -1 are the entity classes of the name table.
bool is_entity_code(std::int16_t code, const std::unordered_set<std::int16_t>& entity_class_numbers) {
  if (code > 499) return entity_class_numbers.count(code) != 0;
  return (code >= 1 && code <= 41) || (code >= 43 && code <= 47) || code == 74 || code == 77 || code == 78 ||
         code == 498 || (code >= -28 && code <= -1);
}

LineWeight line_weight_from_index(std::uint8_t index) {
  static constexpr std::array<std::int16_t, 24> kValues = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                                           53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  if (index < 24) return LineWeight::of(kValues[index]);
  if (index == 28 || index == 29) return LineWeight::by_layer();
  if (index == 30) return LineWeight::by_block();
  return LineWeight::by_default();
}

// Table codes 48 to 71 return without adding anything or reporting an error.
void decode_object(const DecodeContext& context, const DecodeWorkItem& item, MergedReader& record,
                   DecodedChunk& chunk) {
  if (is_entity_code(item.dispatch_code, *context.entity_class_numbers)) {
    decode_entity(context, item, record, chunk);
    return;
  }
  // Symbol-table controls and records are read by the builder's first pass.
  if (item.dispatch_code >= 48 && item.dispatch_code <= 71) return;
  decode_nongraphical(context, item, record, chunk);
}

// Items are handled in the order given, and a failed item never ends the loop: it becomes a
// diagnostic and the next one follows.
DecodedChunk decode_record_chunk(const DecodeContext& context, std::span<const DecodeWorkItem> items) {
  const DwgObjectReader& reader = *context.reader;
  DecodedChunk chunk;
  chunk.entities.reserve(items.size());
  chunk.objects.reserve(items.size() / 8);
  chunk.model_space_handle = context.model_space_handle;
  chunk.paper_space_handle = context.paper_space_handle;
  chunk.version = reader.version();
  for (const DecodeWorkItem& item : items) {
    auto framed = read_object_record_at(reader, static_cast<std::uint64_t>(item.offset));
    // Nothing has been added for this item yet, so no rollback is needed before going on.
    if (!framed.ok()) {
      chunk.diagnostics.push_back(
          {fmt::format("Could not read record at handle {}, type_code={}: {}", alternate_upper_hex(item.handle),
                       item.dispatch_code, framed.error().message()),
           "record-read-failed", item.handle, static_cast<std::uint64_t>(item.offset), item.dispatch_code, 0});
      continue;
    }
    MergedReader& record = framed.value().reader;
    const auto found = reader.classes().find(static_cast<std::uint16_t>(item.stored_type));
    const bool has_class = found != reader.classes().end();
    const std::string_view class_name = has_class ? std::string_view(found->second.dxf_name) : std::string_view();
    // Records of the classes the writer can only copy are kept as raw bytes
    // whatever their decode gives.
    const bool raw_copy = context.raw_all ||
                          (has_class && (class_name == "DIMASSOC" || class_name == "ACSH_EXTRUSION_CLASS" ||
                                         is_assoc_class_name(class_name) || is_auxiliary_object_class(class_name)));
    if (raw_copy) {
      // Copied before the mark is taken, so the noted size includes this entry. With 4 copies
      // present the push makes 5, a rollback returns to 5, and the pop_back after it brings the
      // list back to 4.
      chunk.raw_records.push_back({record.copy_record_bytes(), item.handle, item.stored_type, record.handle_stream_size});
    }
    ChunkMark before = mark(chunk);
    std::optional<std::string> failure;
    try {
      decode_object(context, item, record, chunk);
    } catch (...) {
      failure = decoder_failure_message(std::current_exception());
    }
    // Stream errors are checked even when no exception was thrown, since the decoders just return
    // on a failed stream. When both happened, the stream's message replaces the exception's.
    if (auto error = record.first_stream_error()) failure = error->message();
    if (!failure) continue;
    roll_back(chunk, before, item.handle);
    // The raw copy made before the decode goes too: a failed record leaves
    // nothing but its note (and a preserved object, which holds its bytes).
    if (raw_copy) chunk.raw_records.pop_back();
    // A class-based object record whose own data reads is kept raw when its
    // body does not: in failsafe reading any such record, otherwise those of
    // the auxiliary classes.
    const bool candidate = item.stored_type > 499 && context.entity_class_numbers->count(item.stored_type) == 0 &&
                           !is_entity_code(item.dispatch_code, {}) &&
                           (context.failsafe ||
                            is_auxiliary_record_class(reader.classes(), item.stored_type, item.dispatch_code));
    // Reached only after the rollback, so what gets filed now stands alone for this handle. Entity
    // classes never qualify: stored type 512 dispatched as -3 is ruled out by the fixed ranges,
    // and one dispatched by its own number by the entity class list.
    if (candidate && preserve_failed_object(context, item, chunk)) {
      chunk.diagnostics.push_back(
          {fmt::format("Preserved auxiliary object {} at handle {}, type_code={} as raw DWG data after decode "
                       "failure: {}",
                       lookup_class_name(reader.classes(), item.stored_type), alternate_upper_hex(item.handle),
                       item.stored_type, *failure),
           "auxiliary-object-preserved", item.handle, static_cast<std::uint64_t>(item.offset), item.dispatch_code, 1});
      continue;
    }
    // The failure note is added after the rollback, which would otherwise have cut it off with the
    // record's own diagnostics.
    chunk.diagnostics.push_back({fmt::format("Invalid record at handle {}, type_code={}: {}",
                                             alternate_upper_hex(item.handle), item.dispatch_code, *failure),
                                 "record-decode-failed", item.handle, static_cast<std::uint64_t>(item.offset),
                                 item.dispatch_code, 0});
  }
  return chunk;
}

}  // namespace kestrand
