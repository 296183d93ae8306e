// Readers still to be written: they keep nothing but the handle.
#include "io/dxf/reader/section_reader/object_kept_pairs.h"
#include "io/dxf/reader/section_reader/object_readers.h"
#include "io/dxf/reader/section_reader/object_sub_readers.h"

namespace kestrand {
namespace {
// Takes one object's pairs through collect_object_pairs and returns a default-built record of the
// requested type with only the handle filled in. The two context readers store that record under
// its handle and return no value, while the other four hand it back to their caller.
template <typename T>
CadResult<T> pending_record(DxfPairStream& stream) {
  // An error while collecting leaves here, before a record exists, so the context readers store
  // nothing in that case.
  GenericObjectData data = KESTRAND_TRY(collect_object_pairs(stream, ""));
  T record;
  record.common.handle = data.handle;
  return record;
}
}  // namespace

// The text argument is unnamed because the result does not depend on it.
CadResult<void> read_object_context_data(std::string_view, ObjectReadContext& context) {
  ObjectContextData d = KESTRAND_TRY(pending_record<ObjectContextData>(context.stream()));
  store_object(context, d.common.handle, d);
  return {};
}
CadResult<void> read_generic_object(std::string_view, ObjectReadContext& context) {
  MiscObject d = KESTRAND_TRY(pending_record<MiscObject>(context.stream()));
  store_object(context, d.common.handle, d);
  return {};
}
CadResult<TableStyle> read_tablestyle_object(DxfPairStream& s) { return pending_record<TableStyle>(s); }
CadResult<TableContent> read_table_content(DxfPairStream& s) { return pending_record<TableContent>(s); }
CadResult<GeoData> read_geodata_object(DxfPairStream& s) { return pending_record<GeoData>(s); }
CadResult<Material> read_material_object(DxfSectionReader& r) { return pending_record<Material>(r.stream); }

}  // namespace kestrand
