// The DWG object body readers on arbitrary bytes. The first byte picks the
// release; the next two give the sizes of the text and handle streams cut
// from the end of the rest, which is the main stream. Every reader runs on a
// fresh reader over the same streams, the class-name readers once per name.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/section_object_readers.h"
#include "objects/assoc_records.h"
#include "io/dwg/entity_decoders.h"
#include "io/dwg/object_decoders.h"

namespace {

using kestrand::DwgVersion;
using kestrand::MergedReader;

// The first input byte modulo the array length picks the release: 13 % 8 is 5, which is AC1024.
constexpr DwgVersion kVersions[] = {DwgVersion::AC1012, DwgVersion::AC1014, DwgVersion::AC1015,
                                    DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                                    DwgVersion::AC1027, DwgVersion::AC1032};

// Each name is passed to read_dynamic_block_object on a fresh reader over the same bytes. Some
// classes are listed under a plain and a prefixed spelling, such as EVALUATION_GRAPH and
// ACAD_EVALUATION_GRAPH, so that both strings are tried. The final UNKNOWNCLASS offers a name
// unlike the rest.
constexpr std::string_view kDynamicBlockNames[] = {
    "BLOCKREPRESENTATION", "ACDB_BLOCKREPRESENTATION_DATA", "DYNAMICBLOCKPURGEPREVENTER",
    "ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION", "DYNAMICBLOCKPROXYNODE", "ACDB_DYNAMICBLOCKPROXYNODE",
    "BLOCKGRIPLOCATIONCOMPONENT", "BLOCKALIGNMENTGRIP", "BLOCKFLIPGRIP", "BLOCKLINEARGRIP", "BLOCKLOOKUPGRIP",
    "BLOCKPOLARGRIP", "BLOCKROTATIONGRIP", "BLOCKVISIBILITYGRIP", "BLOCKXYGRIP", "BLOCKPROPERTIESTABLEGRIP",
    "BLOCKALIGNMENTPARAMETER", "BLOCKBASEPOINTPARAMETER", "BLOCKFLIPPARAMETER", "BLOCKLINEARPARAMETER",
    "BLOCKLOOKUPPARAMETER", "BLOCKPOINTPARAMETER", "BLOCKPOLARPARAMETER", "BLOCKROTATIONPARAMETER",
    "BLOCKUSERPARAMETER", "BLOCKXYPARAMETER", "BLOCKANGULARCONSTRAINTPARAMETER",
    "BLOCKDIAMETRICCONSTRAINTPARAMETER", "BLOCKRADIALCONSTRAINTPARAMETER", "BLOCKALIGNEDCONSTRAINTPARAMETER",
    "BLOCKLINEARCONSTRAINTPARAMETER", "BLOCKHORIZONTALCONSTRAINTPARAMETER", "BLOCKVERTICALCONSTRAINTPARAMETER",
    "BLOCKPARAMDEPENDENCYBODY", "ACDBBLOCKPARAMDEPENDENCYBODY", "BLOCKMOVEACTION", "BLOCKFLIPACTION",
    "BLOCKROTATEACTION", "BLOCKSCALEACTION", "BLOCKARRAYACTION", "BLOCKLOOKUPACTION", "BLOCKSTRETCHACTION",
    "BLOCKPOLARSTRETCHACTION", "BLOCKANGULARCONSTRAINTPARAMETERENTITY", "EVALUATION_GRAPH",
    "ACAD_EVALUATION_GRAPH", "UNKNOWNCLASS"};

// Names for read_solid_history_object, which also receives the release and its class, so what one
// name reads may vary with the first input byte.
constexpr std::string_view kSolidHistoryNames[] = {
    "ACSH_HISTORY_CLASS", "ACSH_BOX_CLASS",   "ACSH_WEDGE_CLASS",   "ACSH_SPHERE_CLASS",   "ACSH_CYLINDER_CLASS",
    "ACSH_CONE_CLASS",    "ACSH_PYRAMID_CLASS", "ACSH_TORUS_CLASS", "ACSH_BOOLEAN_CLASS",  "ACSH_BREP_CLASS",
    "ACSH_FILLET_CLASS",  "ACSH_CHAMFER_CLASS", "ACSH_SWEEP_CLASS", "ACSH_EXTRUSION_CLASS", "ACSH_LOFT_CLASS",
    "ACSH_REVOLVE_CLASS"};

// Goes to read_object_by_class, the same entry point that takes kExtendedMemberNames further down.
// A name needs to be in only one of the two lists.
constexpr std::string_view kExtendedObjectNames[] = {"MOTIONPATH", "ACDBCURVEPATH", "POINTPATH", "DATATABLE",
                                                     "DATALINK", "SPATIAL_INDEX", "SUNSTUDY"};

// The reader for these names gets no release argument of its own; the release reaches it only
// through the streams it reads.
constexpr std::string_view kLinetypeNames[] = {"LSDEFINITION", "LSSYMBOLCOMPONENT", "LSPOINTCOMPONENT",
                                               "LSINTERNALCOMPONENT", "LSSTROKEPATTERNCOMPONENT",
                                               "LSCOMPOUNDCOMPONENT"};

// Names for read_assoc_object. PERSUBENTMGR is also in kExtendedMemberNames on purpose of
// coverage: the two lists go to different readers, so neither entry replaces the other.
constexpr std::string_view kAssocNames[] = {
    "DIMASSOC", "ASSOCACTION", "ASSOCNETWORK", "PERSUBENTMGR", "ASSOCVARIABLE", "ASSOCDEPENDENCY",
    "ASSOCACTIONPARAM", "ASSOCGEOMDEPENDENCY", "ASSOCVALUEDEPENDENCY", "ASSOCEDGEACTIONPARAM",
    "ASSOCPATHACTIONPARAM", "ASSOCFACEACTIONPARAM", "ASSOCARRAYACTIONBODY", "ASSOCRESTOREENTITYSTATEACTIONBODY",
    "ASSOCMLEADERACTIONBODY", "ASSOC3POINTANGULARDIMACTIONBODY", "ASSOCROTATEDDIMACTIONBODY",
    "ASSOCPERSSUBENTMANAGER", "ASSOC2DCONSTRAINTGROUP", "ASSOCOBJECTACTIONPARAM", "ASSOCDIMDEPENDENCYBODY",
    "ASSOCVERTEXACTIONPARAM", "ASSOCVIEWREPACTIONBODY", "ASSOCASMBODYACTIONPARAM", "ASSOCVIEWREPACTIONPARAM",
    "ASSOCCOMPOUNDACTIONPARAM", "ASSOCPOINTREFACTIONPARAM", "ASSOCARRAYPATHPARAMETERS", "ACDBCENTERMARKACTIONBODY",
    "ASSOCVIEWREPHATCHMANAGER", "ASSOCFILLETSURFACEACTIONBODY", "ASSOCBLENDSURFACEACTIONBODY",
    "ASSOCTRIMSURFACEACTIONBODY", "ASSOCEXTENDSURFACEACTIONBODY", "ASSOCVIEWLABELACTIONPARAM",
    "ASSOCARRAYMODIFYACTIONBODY", "ASSOCVIEWREPHATCHACTIONPARAM", "ASSOCOSNAPPOINTREFACTIONPARAM"};

// The second list for read_object_by_class. It runs in a separate loop after the association
// names, with the same arguments as the first.
constexpr std::string_view kExtendedMemberNames[] = {
    "LAYERFILTER", "PARTIAL_VIEWING_INDEX", "VBA_PROJECT", "SECTION_MANAGER", "SECTION_SETTINGS", "RENDERSETTINGS",
    "MENTALRAYRENDERSETTINGS", "RAPIDRTRENDERSETTINGS", "RENDERENTRY", "RENDERENVIRONMENT", "RENDERGLOBAL",
    "TVDEVICEPROPERTIES", "POINTCLOUDDEF", "POINTCLOUDDEFEX", "POINTCLOUDDEF_REACTOR", "POINTCLOUDCOLORMAP",
    "NAVISWORKSMODELDEF", "CONTEXTDATAMANAGER", "PERSUBENTMGR", "GEOMAPIMAGE", "DETAILVIEWSTYLE",
    "SECTIONVIEWSTYLE", "ACMESCOPE", "CSACDOCUMENTOPTIONS", "ACDBVIEWREPSOURCEMGR", "ACDBVIEWREPSTANDARD",
    "ACDBVIEWREPORIENTATION", "ACDBVIEWREPSECTIONDEFINITION", "ACDBSYMODELSPACEVIEWSELSET", "ACDBVIEWREP",
    "ACDBVIEWREPMODELSPACESOURCE"};
// The object-context data layouts the record decoder reads inline.
constexpr std::string_view kContextDataNames[] = {
    "ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS", "ACDB_BLKREFOBJECTCONTEXTDATA_CLASS",
    "ACDB_TEXTOBJECTCONTEXTDATA_CLASS",      "ACDB_MTEXTOBJECTCONTEXTDATA_CLASS",
    "ACDB_ALDIMOBJECTCONTEXTDATA_CLASS",     "ACDB_DMDIMOBJECTCONTEXTDATA_CLASS",
    "ACDB_LEADEROBJECTCONTEXTDATA_CLASS",    "ACDB_FCFOBJECTCONTEXTDATA_CLASS",
    "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS",   "ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS",
    "ACDB_HATCHSCALECONTEXTDATA_CLASS",      "ACDB_HATCHVIEWCONTEXTDATA_CLASS"};

// Keeps the cut input as plain bytes, apart from any read position, so that one split can serve
// all the readers. The default release applies only when the input is too short to name one.
struct Streams {
  DwgVersion version = DwgVersion::AC1015;
  std::vector<std::uint8_t> main;
  std::vector<std::uint8_t> text;
  std::vector<std::uint8_t> handles;

  // Builds a new reader at the start of the stored bytes. It is const, so opening and reading
  // leave the vectors as they were and the next call starts from identical data.
  MergedReader open() const {
    kestrand::BitReader main_stream(kestrand::make_dwg_bytes(main), version);
    std::optional<kestrand::BitReader> text_stream;
    // Below version class 4 the reader gets no text stream, and the bytes that split() put into
    // text are not read by anything.
    if (kestrand::dwg_version_class(version) >= 4) text_stream = kestrand::BitReader(kestrand::make_dwg_bytes(text), version);
    // The handle stream is present for every release, even when it holds no bytes. An empty stream
    // is a different case from an absent one.
    std::optional<kestrand::BitReader> handle_stream = kestrand::BitReader(kestrand::make_dwg_bytes(handles), version);
    MergedReader r(std::move(main_stream), std::move(text_stream), std::move(handle_stream));
    // A fixed, non-zero owner. The raw class payload run passes it on as an argument, so it must
    // be set before the reader is handed out.
    r.owner_handle = 0x100;
    return r;
  }
};

// Cuts from the back: handles are the last bytes, text lies before them and main keeps the
// remainder. Ten bytes with sizes 4 for text and 2 for handles leave 7 after the control bytes:
// the last 2 go to handles, the 4 before them to text and 1 to main. Each size is a single byte,
// so text and handles hold at most 255 bytes each and longer inputs only lengthen main.
Streams split(std::span<const std::uint8_t> bytes) {
  Streams s;
  // Without all three control bytes nothing is interpreted: the whole input, possibly empty,
  // becomes the main stream, and text and handles stay empty.
  if (bytes.size() < 3) {
    s.main.assign(bytes.begin(), bytes.end());
    return s;
  }
  s.version = kVersions[bytes[0] % std::size(kVersions)];
  std::size_t text_size = bytes[1];
  std::size_t handle_size = bytes[2];
  std::span<const std::uint8_t> rest = bytes.subspan(3);
  // Clamped before the cut, or the subtraction below would wrap around for a size larger than the
  // rest.
  handle_size = std::min(handle_size, rest.size());
  s.handles.assign(rest.end() - static_cast<std::ptrdiff_t>(handle_size), rest.end());
  rest = rest.first(rest.size() - handle_size);
  // Clamped against what the handles left, not against the full rest. With 5 bytes after the
  // control bytes and sizes of 200 for text and 5 for handles, the handles take all 5, and text
  // and main are empty.
  text_size = std::min(text_size, rest.size());
  s.text.assign(rest.end() - static_cast<std::ptrdiff_t>(text_size), rest.end());
  rest = rest.first(rest.size() - text_size);
  s.main.assign(rest.begin(), rest.end());
  return s;
}

// Gives each callback a reader of its own, so a failure or a read position left by one body reader
// cannot affect the next. Asking for the first stream error afterwards also exercises the error
// path; the answer is ignored, because failing on arbitrary bytes is an expected outcome.
template <typename Fn>
void run(const Streams& s, Fn&& read) {
  MergedReader r = s.open();
  read(r);
  (void)r.first_stream_error();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using R = kestrand::DwgObjectReader;
  // There is no size check before this call, since split() accepts any length, including zero.
  const Streams s = split(std::span<const std::uint8_t>(data, size));
  const kestrand::DwgVersionClass c = kestrand::dwg_version_class(s.version);
  const DwgVersion v = s.version;

  // From here on each call declares its output inside the callback, so no reader sees fields
  // filled in by an earlier one. The version class and release are passed only to readers that
  // take them.
  run(s, [&](MergedReader& r) { kestrand::DictionaryBody out; R::read_dictionary(out, r, c); });
  run(s, [&](MergedReader& r) { kestrand::DictionaryWithDefaultBody out; R::read_dictionary_with_default(out, r); });
  run(s, [&](MergedReader& r) { kestrand::DictionaryVarBody out; R::read_dictionary_var(out, r); });
  run(s, [&](MergedReader& r) { kestrand::XrecordBody out; R::read_xrecord(out, r); });
  run(s, [&](MergedReader& r) { kestrand::PlotSettingsBody out; R::read_plot_settings(out, r, c); });
  run(s, [&](MergedReader& r) { kestrand::LayoutBody out; R::read_layout(out, r, c); });
  run(s, [&](MergedReader& r) { kestrand::GroupBody out; R::read_group(out, r); });
  run(s, [&](MergedReader& r) { kestrand::SortEntsTableBody out; R::read_sortents_table(out, r); });
  run(s, [&](MergedReader& r) { kestrand::ScaleBody out; R::read_scale(out, r); });
  run(s, [&](MergedReader& r) { kestrand::MLineStyleBody out; R::read_mlinestyle(out, r, c, v); });
  run(s, [&](MergedReader& r) { kestrand::TableStyleBody out; R::read_table_style(out, r, c); });
  run(s, [&](MergedReader& r) { (void)R::read_table_cell_style(r); });
  run(s, [&](MergedReader& r) { kestrand::MLeaderStyleBody out; R::read_mleader_style(out, r, c, v); });
  run(s, [&](MergedReader& r) { kestrand::ImageDefBody out; R::read_image_def(out, r); });
  run(s, [&](MergedReader& r) { kestrand::RasterVariablesBody out; R::read_raster_variables(out, r); });
  run(s, [&](MergedReader& r) { (void)R::read_wipeout_variables(r); });
  run(s, [&](MergedReader& r) { kestrand::UnderlayDefinitionBody out; R::read_underlay_definition(out, r); });
  // Run with the flag both ways on every input, so neither form depends on a control byte. The
  // table content data reader below is treated likewise.
  run(s, [&](MergedReader& r) { (void)R::read_mleader_context_data(r, c, true); });
  run(s, [&](MergedReader& r) { (void)R::read_mleader_context_data(r, c, false); });
  run(s, [&](MergedReader& r) { (void)R::read_table_content(r, c); });
  run(s, [&](MergedReader& r) { kestrand::VisibilityParameter out; R::read_block_visibility_parameter(out, r); });
  run(s, [&](MergedReader& r) { kestrand::SpatialFilterBody out; R::read_spatial_filter(out, r); });
  run(s, [&](MergedReader& r) { kestrand::MaterialBody out; R::read_material(out, r, c); });
  run(s, [&](MergedReader& r) { kestrand::VisualStyleBody out; R::read_visual_style(out, r, c, v); });
  run(s, [&](MergedReader& r) { kestrand::DbColorBody out; R::read_dbcolor(out, r); });
  run(s, [&](MergedReader& r) { kestrand::GeoDataBody out; R::read_geodata(out, r); });
  // The flag follows the release and is true only for AC1032, that is, when the first input byte
  // modulo 8 is 7.
  run(s, [&](MergedReader& r) { (void)kestrand::read_section_view_style_summary(r, v == DwgVersion::AC1032); });
  run(s, [&](MergedReader& r) { (void)kestrand::read_section_symbol(r); });
  run(s, [&](MergedReader& r) { (void)kestrand::read_raw_class_payload(r, r.owner_handle); });
  // In the loops by name a single input runs through every name, so an input that matters for one
  // class need not encode which class it is. The cost is that each name added lengthens every
  // execution.
  for (const std::string_view name : kLinetypeNames) {
    run(s, [&](MergedReader& r) { kestrand::LinetypeStyleBody out; R::read_dwg_linetype_style(out, r, name); });
  }
  for (const std::string_view name : kDynamicBlockNames) {
    run(s, [&](MergedReader& r) {
      // Starts empty for each name, so a record produced for one name cannot be taken for the
      // result of the next.
      std::optional<kestrand::AuxiliaryObjectBody> out;
      R::read_dynamic_block_object(out, r, name);
    });
  }
  for (const std::string_view name : kExtendedObjectNames) {
    run(s, [&](MergedReader& r) {
      std::optional<kestrand::ExtendedObjectBody> out;
      R::read_object_by_class(out, r, name, c, v);
    });
  }
  for (const std::string_view name : kSolidHistoryNames) {
    run(s, [&](MergedReader& r) {
      std::optional<kestrand::SolidHistoryRecord> out;
      R::read_solid_history_object(out, r, name, c, v);
    });
  }
  run(s, [&](MergedReader& r) { (void)R::read_table_content_data(r, c, true); });
  run(s, [&](MergedReader& r) { (void)R::read_table_content_data(r, c, false); });
  run(s, [&](MergedReader& r) { (void)R::read_table_format(r); });
  run(s, [&](MergedReader& r) { kestrand::AcadTableRecord out; R::read_acad_table(out, r, c, v); });
  run(s, [&](MergedReader& r) { kestrand::SectionObjectRecord out; R::read_section_object(out, r); });
  run(s, [&](MergedReader& r) {
    kestrand::CoordinationModelRecord out;
    R::read_coordination_model(out, r);
  });
  run(s, [&](MergedReader& r) {
    kestrand::PositionMarkerRecord out;
    R::read_position_marker(out, r, c, v);
  });
  run(s, [&](MergedReader& r) {
    kestrand::LayoutPrintConfigRecord out;
    R::read_layout_print_config(out, r);
  });
  for (const std::string_view name : kAssocNames) {
    run(s, [&](MergedReader& r) {
      std::optional<kestrand::AssocRecord> out;
      R::read_assoc_object(out, r, name, c, v);
    });
  }
  for (const std::string_view name : kExtendedMemberNames) {
    run(s, [&](MergedReader& r) {
      std::optional<kestrand::ExtendedObjectBody> out;
      R::read_object_by_class(out, r, name, c, v);
    });
  }
  // These layouts are read by a free function that returns its result, which is dropped, so no
  // output object is prepared.
  for (const std::string_view name : kContextDataNames) {
    run(s, [&](MergedReader& r) { (void)kestrand::read_object_context_data(r, name, c, s.version); });
  }
  // No decoded value is compared with anything. An input counts as a failure only through a crash,
  // a hang or a sanitizer report.
  return 0;
}
