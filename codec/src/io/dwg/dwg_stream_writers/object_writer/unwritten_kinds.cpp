// The entity and object kinds the DWG object writer has no record writer for
// yet: nothing is written for them, references to them stay as they are, and
// each one is counted under its type name so that the caller can tell what
// the file leaves out.
#include "io/dwg/dwg_stream_writers/object_writer/entity_writers.h"

namespace kestrand {

namespace {

std::string unwritten_object_name(const CadObject& object) {
  if (const ExtendedObject* extended = object.as<ExtendedObject>()) {
    return kExtendedObjectNames[extended->sub_kind < kExtendedObjectNames.size() ? extended->sub_kind : 0];
  }
  if (const MiscObject* misc = object.as<MiscObject>()) {
    return kMiscObjectNames[static_cast<std::size_t>(misc->kind) % kMiscObjectNames.size()];
  }
  if (object.kind() == ObjectKind::Field) return "FIELD";
  std::vector<std::string> names = object_type_name(object);
  return names.empty() ? std::string("OBJECT") : std::move(names.front());
}

}  // namespace

void count_unwritten_record(DwgObjectWriter& writer, std::string_view type_name) {
  std::uint64_t& count = writer.unwritten_records[std::string(type_name)];
  if (count != std::numeric_limits<std::uint64_t>::max()) ++count;
}

void write_other_entity_record(DwgObjectWriter& writer, const CadEntity& entity) {
  count_unwritten_record(writer, entity_type_name(entity));
}

void write_other_object_record(DwgObjectWriter& writer, const CadObject& object) {
  count_unwritten_record(writer, unwritten_object_name(object));
}

}  // namespace kestrand
