// The object dispatch of the DWG object writer (which objects are written,
// which are copied from their preserved records, which writer and type code
// each kind takes), the test whether a referenced handle gets a record, and
// the writers of the objects every drawing has: dictionaries, groups,
// placeholders, XRECORDs, layouts, multiline styles, scales, named colours
// and field lists.
#include <algorithm>
#include <cstring>
#include <limits>

#include "entities/dwg_writer_lookups.h"
#include "io/dwg/dwg_stream_writers/object_writer/assoc_field_writer.h"
#include "io/dwg/dwg_stream_writers/object_writer/entity_writers.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_record_writers.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"
#include "io/dwg/dwg_stream_writers/object_writer/table_cell_style_writer.h"
#include "io/dwg/xrecord_angles.h"
#include "objects/advanced_material.h"
#include "vorn/base/text.h"
#include "vorn/base/utf8.h"

namespace kestrand {

// The number of a class-based object is not fixed: it is the one the drawing's own class list
// gives to the name. The fallback is used when the list has no such class, so a drawing that
// numbers SCALE as 503 yields 503 and one without it yields 126 from write_scale.
std::int16_t class_type_code(const CadDocument& document, std::string_view name, std::int16_t fallback) {
  if (const DxfClass* found = find_class(document.classes, name)) return found->class_number;
  return fallback;
}

// Three conditions must hold together: the output is AC1027 or later, it is the same release the
// document was read from, and the handle was noted as having such data. A conversion between
// releases therefore gives false even for a noted handle.
bool has_binary_data_for_entity(const DwgObjectWriter& writer, std::uint64_t handle) {
  return version_at_least(writer.version, DwgVersion::AC1027) &&
         writer.document->source_version == static_cast<std::uint8_t>(writer.version) &&
         writer.document->objects_with_ds_data.count(handle) != 0;
}

// Both has_output_record and write_object_record start with this test, so an object dropped for
// want of its class is also seen as missing by whatever refers to it. The two must keep using the
// same test, or references would point at records that do not exist.
bool is_unregistered_class_object(const CadDocument& document, const CadObject& object) {
  const ObjectKind kind = object.kind();
  // The range test relies on the declaration order of ObjectKind. A kind inserted between these
  // two enumerators becomes subject to the class test without any change here, and moving either
  // end changes which kinds are tested.
  const bool tested = kind == ObjectKind::ObjectContextData ||
                      (static_cast<int>(kind) >= static_cast<int>(ObjectKind::BlockEvaluationObject) &&
                       static_cast<int>(kind) <= static_cast<int>(ObjectKind::LinetypeStyleObject));
  if (!tested) return false;
  const std::vector<std::string> names = object_type_name(object);
  // An object that yields no class name cannot be looked up, so it counts as registered and is not
  // dropped.
  if (names.empty()) return false;
  // A kind may go by several class names; one registered name is enough to keep the object.
  return std::none_of(names.begin(), names.end(),
                      [&](const std::string& name) { return document.classes.contains(name); });
}

namespace {

// Versions 0 and 255 match every output release; any other value must equal the output's own.
// Bytes are bound to a release because the record layout differs between releases and the bytes
// are copied without being decoded.
bool raw_version_suits(std::uint8_t version, DwgVersion output) {
  return version == 0 || version == 255 || version == static_cast<std::uint8_t>(output);
}

bool preserved_record_writable(const PreservedRecord& record, DwgVersion output) {
  // With a start position of 0, rfind finds the text only at the very beginning, so this is a
  // prefix test: DWG_OBJ_105 and DWG_OBJ_1052 both match, while X_DWG_OBJ_105 does not.
  if (record.record_name.rfind("DWG_OBJ_105", 0) == 0 || record.record_name.rfind("DWG_OBJ_106", 0) == 0) {
    return false;
  }
  return !record.dwg_data.empty() && raw_version_suits(record.dwg_version, output);
}

}  // namespace

namespace {
// Declared ahead because object_record_is_written calls it before its definition. Reopening the
// unnamed namespace further down names the same function.
bool copyable_from_preserved_record(const DwgObjectWriter& writer, const CadObject& object);
bool custom_object_raw_bytes_suit(const DwgObjectWriter& writer, const CustomObject& custom);
}  // namespace

// Whether the dispatch below writes a record for the object at all: kinds
// without a writer of their own are written only from preserved bytes.
bool object_record_is_written(const DwgObjectWriter& writer, const CadObject& object) {
  // This list has to stay in step with the switch in write_object_record. If a kind is reported as
  // written but gets no record, dictionaries keep entries that lead nowhere; if it is reported as
  // unwritten, its entries are dropped although the record may exist.
  switch (object.kind()) {
    case ObjectKind::Material:
    case ObjectKind::MLeaderStyle:
    case ObjectKind::PlotSettings:
    case ObjectKind::BlockVisibilityParameter:
    case ObjectKind::LinetypeStyleObject:
    case ObjectKind::GeoData:
    case ObjectKind::ObjectContextData:
    case ObjectKind::TableStyle:
    case ObjectKind::VisualStyle:
    case ObjectKind::ImageDefinition:
    case ObjectKind::ImageDefinitionReactor:
    case ObjectKind::RasterVariables:
    case ObjectKind::WipeoutVariables:
    case ObjectKind::SpatialFilter:
    case ObjectKind::UnderlayDefinition:
    case ObjectKind::DictionaryVariable:
    case ObjectKind::SortEntsTable:
    case ObjectKind::DictionaryWithDefault:
    case ObjectKind::Dictionary:
    case ObjectKind::Layout:
    case ObjectKind::XRecord:
    case ObjectKind::Group:
    case ObjectKind::MLineStyle:
    case ObjectKind::Scale:
    case ObjectKind::DbColor:
    case ObjectKind::PlaceHolder:
    case ObjectKind::Field:
    case ObjectKind::FieldList: return true;
    // These two kinds have two ways out, tried in the same order as in the dispatch: the bytes as
    // read, or a record built from the typed data. The object counts as written when either way is
    // open.
    case ObjectKind::BlockEvaluationObject:
      return copyable_from_preserved_record(writer, object) ||
             has_typed_block_record(writer, *object.as<BlockEvaluationObject>());
    case ObjectKind::AssociativeObject:
      return copyable_from_preserved_record(writer, object) ||
             assoc_object_is_writable(writer, *object.as<AssociativeObject>());
    case ObjectKind::ProxyObject:
    case ObjectKind::CustomObject: return true;
    // Table content is an optional part of the object; without it there is nothing to write and
    // references to the object are dropped.
    case ObjectKind::TableContent: return object.as<TableContent>()->content.has_value();
    case ObjectKind::ExtendedObject:
      // The macro project is stored from AC1015 on.
      return object.as<ExtendedObject>()->sub_kind != 4 || writer.version_class >= 2;
    case ObjectKind::MiscObject: return true;
    case ObjectKind::PreservedRecord:
      return preserved_record_writable(*object.as<PreservedRecord>(), writer.version);
    // A newly added kind ends up here until it is listed above, and has_output_record then refuses
    // its handle.
    default: return false;
  }
}

// Answers for a handle before the target is written, so that a referring record can leave it out
// and count correctly. Objects are looked up first, then entities; a handle found in neither gives
// false. The tests narrow in steps: class registered, kind written, then conditions particular to
// the kind.
bool has_output_record(const DwgObjectWriter& writer, std::uint64_t handle) {
  const CadDocument& document = *writer.document;
  if (const CadObject* object = document.objects.find(handle)) {
    if (is_unregistered_class_object(document, *object)) return false;
    if (!object_record_is_written(writer, *object)) return false;
    switch (object->kind()) {
      case ObjectKind::TableStyle: return document.classes.contains("TABLESTYLE");
      case ObjectKind::VisualStyle:
      case ObjectKind::Material: {
        // For output up to version class 3, visual styles and materials are kept only when the
        // document was read from that same release. From class 4 on the source does not matter,
        // and the class registration alone decides.
        if (writer.version_class <= 3 && document.source_version != static_cast<std::uint8_t>(writer.version)) {
          return false;
        }
        return document.classes.contains(object->kind() == ObjectKind::VisualStyle ? "VISUALSTYLE" : "MATERIAL");
      }
      case ObjectKind::PreservedRecord:
        return preserved_record_writable(*object->as<PreservedRecord>(), writer.version);
      default: return true;
    }
  }
  if (const CadEntity* entity = document.entity(handle)) {
    // An entity of unknown type has no fields to build a record from, so it depends on its raw
    // bytes being present and on their release suiting the output.
    if (const UnknownEntity* unknown = entity->get_if<UnknownEntity>()) {
      return unknown->raw_dwg_record.has_value() && raw_version_suits(unknown->source_version, writer.version);
    }
    // BLOCK and ENDBLK records are written with their block records.
    if (entity->is<Block>() || entity->is<BlockEnd>()) return true;
    return entity_record_is_written(writer, *entity);
  }
  return false;
}

namespace {

void write_raw_object(DwgObjectWriter& writer, std::uint64_t handle, const std::vector<std::uint8_t>& bytes,
                      std::int64_t handle_stream_bits) {
  // The bit count is signed in the objects but unsigned in the record writer. Clamping first keeps
  // a negative count from wrapping: -1 goes out as 0 and not as 18446744073709551615.
  write_raw_record(writer, handle, bytes, static_cast<std::uint64_t>(std::max<std::int64_t>(0, handle_stream_bits)));
}

// A dynamic-block or associative object read from DWG and left as it was
// goes back as its preserved record.
bool copyable_from_preserved_record(const DwgObjectWriter& writer, const CadObject& object) {
  const CadDocument& document = *writer.document;
  const std::uint64_t handle = object.handle();
  // The object is compared with the copy kept from reading. Any field that differs makes the old
  // bytes stale, so the record must then be built from the typed data. The kinds are compared
  // first, before the full comparison.
  const CadObject* as_read = document.raw_record_objects.find(handle);
  if (as_read == nullptr || as_read->kind() != object.kind() || !(*as_read == object)) return false;
  // The call returns a pointer to an optional, so two things are tested: that the kind has such a
  // field at all, and that it is filled in.
  const std::optional<std::uint64_t>* own = object.extension_dictionary();
  if (!(own && *own)) {
    // The object names no extension dictionary, but one may still be found for its handle. When
    // that dictionary is in the document the copy is refused, because the old bytes go out
    // unchanged and the object itself knows nothing of the link.
    if (auto inferred = find_extension_dictionary(document, writer.extension_dictionaries.get(), handle)) {
      if (document.objects.contains(*inferred)) return false;
    }
  }
  auto it = document.raw_records.find(handle);
  // The release must match exactly here. Unlike raw_version_suits, a stored version of 0 or 255 is
  // not accepted as a match for everything.
  if (it == document.raw_records.end() || !it->second.record ||
      it->second.record->version != static_cast<std::uint8_t>(writer.version)) {
    return false;
  }
  return true;
}

// Returns false without having written anything, so the caller can go straight on to the typed
// writer. On true the record is complete, and the caller must not write a second one under the
// same handle.
bool copied_from_preserved_record(DwgObjectWriter& writer, const CadObject& object) {
  if (!copyable_from_preserved_record(writer, object)) return false;
  // The check above has already established that the entry and its record exist, so neither at()
  // nor the dereference can fail here.
  const SourceRecord& record = *writer.document->raw_records.at(object.handle()).record;
  write_raw_record(writer, object.handle(), record.data, record.handle_stream_bits);
  return true;
}

// An XRECORD read from DWG and not changed since goes back as the record it
// was read as, when that record suits the output release and is not on the
// raw-record exclusion list; the objects it refers to are queued so that
// they still follow it.
bool xrecord_copied_raw(DwgObjectWriter& writer, const XRecord& xrecord) {
  const std::uint64_t handle = xrecord.common.handle;
  const SourceRecord* stored = xrecord.stored_record.get();
  // The null test has to stay ahead of the version test, which reads through the pointer. A false
  // result leaves the queue untouched, and write_xrecord then queues the references itself.
  if (xrecord.modified || writer.is_excluded_from_raw(handle) || stored == nullptr ||
      !raw_version_suits(stored->version, writer.version)) {
    return false;
  }
  const CadDocument& document = *writer.document;
  // Copied bytes do not pass through write_xrecord, which would otherwise queue each referenced
  // object. References to anything outside the object table, such as entities, are not queued.
  for (std::uint64_t reference : xrecord.references) {
    if (document.objects.contains(reference)) writer.object_queue.push_back(reference);
  }
  // The extension dictionary is kept with the common data and not in the reference list, so it is
  // queued separately.
  if (xrecord.common.extension_dictionary && document.objects.contains(*xrecord.common.extension_dictionary)) {
    writer.object_queue.push_back(*xrecord.common.extension_dictionary);
  }
  write_raw_record(writer, handle, stored->data, stored->handle_stream_bits);
  return true;
}

// The object keeps no release of its own bytes: they come from the preserved
// record of the handle, else from the document's source.
bool custom_object_raw_bytes_suit(const DwgObjectWriter& writer, const CustomObject& custom) {
  const CadDocument& document = *writer.document;
  auto it = document.raw_records.find(custom.common.handle);
  const bool preserved = it != document.raw_records.end() && it->second.record;
  // The preserved record's release wins over the document's. For a document read as AC1015 whose
  // record is marked AC1018, the bytes suit AC1018 output and not AC1015.
  const std::uint8_t source = preserved ? it->second.record->version : document.source_version;
  // A payload with its own bit count (a raw class record) is never a whole record.
  return custom.items.empty() && !custom.raw_data.empty() && custom.raw_data_bits == 0 &&
         !writer.is_excluded_from_raw(custom.common.handle) &&
         (source == 255 || source == static_cast<std::uint8_t>(writer.version));
}

// Common data of an object kind that holds reactors and an extension
// dictionary of its own.
void write_common_of(DwgObjectWriter& writer, std::int16_t type_code, const ObjectCommonRx& common) {
  write_common_object_data(writer, type_code, common.handle, common.owner, common.reactors, common.reactors.size(),
                           common.extension_dictionary.has_value(), common.extension_dictionary, {}, false);
}

// Kinds with the plain common data keep neither reactors nor an extension dictionary, so the
// record states zero reactors and no dictionary.
void write_common_of(DwgObjectWriter& writer, std::int16_t type_code, const ObjectCommon& common) {
  write_common_object_data(writer, type_code, common.handle, common.owner, {}, 0, false, std::nullopt, {}, false);
}

// -- DICTIONARY, GROUP, ACDBPLACEHOLDER -------------------------------------------------

// With the name filter, the six dictionaries the writer builds itself go too.
bool keep_dictionary_entry(const DwgObjectWriter& writer, const DictionaryEntry& entry, bool filter_by_name) {
  // Both ways end in has_output_record; the name filter additionally judges the entry by its name.
  if (filter_by_name) {
    return object_kind_filter(entry.name, entry.handle,
                              [&writer](std::uint64_t handle) { return has_output_record(writer, handle); });
  }
  return entry.handle != 0 && has_output_record(writer, entry.handle);
}

void write_dictionary(DwgObjectWriter& writer, const Dictionary& dictionary) {
  const bool same_source = writer.document->source_version == static_cast<std::uint8_t>(writer.version);
  // The name filter applies only when saving down to a release before AC1015 from a different one.
  // An AC1015 drawing saved as AC1014 is filtered, while an AC1014 drawing saved as AC1014 keeps
  // its entries by handle alone.
  const bool filter_by_name = writer.version_class < 2 && !same_source;
  // The entries are gathered before anything is written because their count comes ahead of them.
  // With five entries of which two lead to unwritten objects, the count must be 3; writing 5 would
  // make a reader take the following data for names and handles.
  std::vector<const DictionaryEntry*> kept;
  for (const DictionaryEntry& entry : dictionary.entries) {
    if (keep_dictionary_entry(writer, entry, filter_by_name)) kept.push_back(&entry);
  }
  write_common_of(writer, 42, dictionary.common);
  BitWriter& m = writer.main();
  m.write_bit_long(static_cast<std::int32_t>(kept.size()));
  // Only AC1014 has this byte between the count and the entries. Leaving it out, or writing it for
  // another release, shifts everything read after it.
  if (writer.version == DwgVersion::AC1014) m.write_raw_char(0);
  if (writer.version_class >= 2) {
    m.write_bit_short(dictionary.cloning);
    m.write_raw_char(dictionary.hard_owner);
  }
  // Names go to the text stream and handles to the handle stream, and a reader pairs them by
  // position. The n-th name must therefore belong to the n-th handle, which is why both are
  // written in one loop over the same list.
  for (const DictionaryEntry* entry : kept) {
    writer.text().write_variable_text(entry->name);
    // Reference code 2 marks soft ownership.
    writer.handles().write_handle_reference(2, entry->handle);
    // Queueing the target makes its own record follow, so the object tree is written by walking
    // from the dictionaries downwards.
    writer.object_queue.push_back(entry->handle);
  }
  finish_object_record(writer, dictionary.common.handle);
}

void write_group(DwgObjectWriter& writer, const Group& group) {
  write_common_of(writer, 72, group.common);
  BitWriter& m = writer.main();
  writer.text().write_variable_text(group.description);
  // The two flags are stored as bit shorts and not as single bits; write_bit here would misalign
  // the rest of the record.
  m.write_bit_short(group.unnamed ? 1 : 0);
  m.write_bit_short(group.selectable ? 1 : 0);
  // The count in the main stream tells a reader how many handles to take from the handle stream,
  // so it must come from the same list as the loop below. Members are hard pointers, code 5.
  m.write_bit_long(static_cast<std::int32_t>(group.entities.size()));
  for (std::uint64_t entity : group.entities) writer.handles().write_handle_reference(5, entity);
  finish_object_record(writer, group.common.handle);
}

// A placeholder has no data of its own: the record consists of the common data and is finished at
// once. Type code 80 is fixed and needs no class lookup.
void write_placeholder(DwgObjectWriter& writer, std::uint64_t handle, std::uint64_t owner) {
  write_common_object_data(writer, 80, handle, owner, {}, 0, false, std::nullopt, {}, false);
  finish_object_record(writer, handle);
}

// -- XRECORD -----------------------------------------------------------------------------

template <class T>
void append_le(std::vector<std::uint8_t>& out, T value) {
  std::uint8_t raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  out.insert(out.end(), raw, raw + sizeof(T));
}

// Each item is its group code in two bytes followed by the value, with no type tag and no item
// count. A reader derives the value's form from the group code, so the stored type has to fit the
// code; a wrong width shifts every item after it.
std::vector<std::uint8_t> encode_xrecord_entries(const std::vector<DataItem>& items, bool utf16, CodePage code_page,
                                                 std::uint8_t code_page_number) {
  std::vector<std::uint8_t> out;
  for (const DataItem& item : items) {
    append_le(out, static_cast<std::uint16_t>(item.code));
    std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, std::string>) {
            if (utf16) {
              std::u16string units = vorn::utf8_to_u16(value);
              // The length field has 16 bits, so the text is cut to what it can state. It counts
              // UTF-16 units and not bytes: "Layer" is written as length 5 followed by ten bytes.
              if (units.size() > 0xFFFF) units.resize(0xFFFF);
              append_le(out, static_cast<std::uint16_t>(units.size()));
              for (char16_t unit : units) append_le(out, static_cast<std::uint16_t>(unit));
            } else {
              // Outside the UTF-16 form the length counts encoded bytes, and the code page number
              // stands between length and text so that a reader knows how to decode it. The cut
              // must come after encoding, as one character may take more than one byte.
              std::vector<std::uint8_t> bytes = encode_code_page_text(value, code_page);
              if (bytes.size() > 0xFFFF) bytes.resize(0xFFFF);
              append_le(out, static_cast<std::uint16_t>(bytes.size()));
              out.push_back(code_page_number);
              out.insert(out.end(), bytes.begin(), bytes.end());
            }
          } else if constexpr (std::is_same_v<T, bool>) {
            out.push_back(value ? 1 : 0);
          } else if constexpr (std::is_same_v<T, HandleValue>) {
            // The handle is stored here as plain data. For codes 330 to 369 write_xrecord also
            // writes it to the handle stream as a real reference.
            append_le(out, value.value);
          } else if constexpr (std::is_same_v<T, Vector3>) {
            append_le(out, value.x);
            append_le(out, value.y);
            append_le(out, value.z);
          } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
            // Binary chunks have a one-byte length. A chunk of 300 bytes is written as 255
            // followed by its first 255 bytes; the remaining 45 are dropped.
            const std::size_t n = std::min<std::size_t>(value.size(), 255);
            out.push_back(static_cast<std::uint8_t>(n));
            out.insert(out.end(), value.begin(), value.begin() + static_cast<std::ptrdiff_t>(n));
          } else {
            // Numbers go out in the width of their own type, so a 16-bit integer takes two bytes
            // and a double eight.
            append_le(out, value);
          }
        },
        item.value);
  }
  return out;
}

// Turns a DXF group code into a reference code: 4 soft pointer, 5 hard pointer, 2 soft owner, 3
// hard owner. Code 342 gives 5 and code 360 gives 3. The caller passes codes from 330 to 369, so
// in practice the last line stands for 360 to 369.
std::uint8_t xrecord_reference_code(std::int32_t group) {
  if (group >= 330 && group <= 339) return 4;
  if (group >= 340 && group <= 349) return 5;
  if (group >= 350 && group <= 359) return 2;
  return 3;
}

// The code of the i-th stored reference from its kind (1 soft owner to
// 4 hard pointer), or `fallback` when the record keeps no kind for it.
std::uint8_t xrecord_stored_reference_code(const XRecord& xrecord, std::size_t i, std::uint8_t fallback) {
  // The list of kinds may be shorter than the list of references, so both bounds are tested.
  if (i >= xrecord.references.size() || i >= xrecord.reference_kinds.size()) return fallback;
  const std::uint8_t kind = xrecord.reference_kinds[i];
  // Reference codes start one higher than the kinds: kind 1 becomes code 2 and kind 4 becomes code
  // 5. A kind of 0 or above 4 says nothing usable, and the fallback is taken.
  return kind >= 1 && kind <= 4 ? static_cast<std::uint8_t>(kind + 1) : fallback;
}

// The record has two parts that must agree: the encoded items in the main stream and the
// references in the handle stream. Items come first, preceded by their total size, and then the
// references in item order.
void write_xrecord(DwgObjectWriter& writer, const XRecord& xrecord) {
  // In version class 1 the XRECORD is a class-based object numbered by the drawing's class list;
  // in the other releases its type code is 79.
  const std::int16_t type_code =
      writer.version_class == 1 ? class_type_code(*writer.document, "XRECORD", 79) : std::int16_t{79};
  write_common_of(writer, type_code, xrecord.common);
  // The code page number takes one byte in each string, hence the limit of 255. The limited number
  // also selects the encoder below, so the text is encoded in the very code page its label names.
  const std::uint16_t number = std::min<std::uint16_t>(writer.code_page_number, 255);
  // The advanced settings of a material go out in its ADVMATERIAL record as
  // the material holds them now; a material that never took its settings
  // from the record (read from a DWG file) leaves the record as it is.
  const Material* material = writer.advanced_materials ? writer.advanced_materials->material_of(xrecord)
                                                       : advanced_material_of(*writer.document, xrecord);
  if (material != nullptr && !material->has_advanced_settings) material = nullptr;
  // The document keeps angles (codes 50 to 58) in degrees; the record holds
  // radians.
  const std::vector<std::uint8_t> data = encode_xrecord_entries(
      xrecord_angles_to_radians(material ? advanced_material_xrecord_values(xrecord.items, *material)
                                         : xrecord.items),
      writer.version_class >= 4, code_page_from_number(number), static_cast<std::uint8_t>(number));
  BitWriter& m = writer.main();
  // The size in bytes is the only thing that tells a reader where the items end, which is why they
  // are encoded into a buffer before anything is written.
  m.write_bit_long(static_cast<std::int32_t>(data.size()));
  m.write_raw_bytes(data);
  if (writer.version_class >= 2) m.write_bit_short(xrecord.record_flag);
  const CadDocument& document = *writer.document;
  // The reference is written in any case, but the target is queued only when it is in the object
  // table. The handle stream thus keeps its positions even for entities and null handles.
  auto write_reference = [&](std::uint8_t code, std::uint64_t handle) {
    writer.handles().write_handle_reference(code, handle);
    if (document.objects.contains(handle)) writer.object_queue.push_back(handle);
  };
  // Counts the items that stand for references, not all items, and so matches the item to the
  // stored reference and kind at the same position. With items 1, 330, 40, 340 the indices are 0
  // for code 330 and 1 for code 340.
  std::size_t index = 0;
  for (const DataItem& item : xrecord.items) {
    if (item.code < 330 || item.code > 369) continue;
    std::uint64_t handle = 0;
    // The handle in the item has priority; the stored reference fills in when the item's value is
    // of another type. If neither gives one, a null handle is written, so that the following
    // references keep their places.
    if (const HandleValue* value = std::get_if<HandleValue>(&item.value)) {
      handle = value->value;
    } else if (index < xrecord.references.size()) {
      handle = xrecord.references[index];
    }
    write_reference(xrecord_stored_reference_code(xrecord, index, xrecord_reference_code(item.code)), handle);
    ++index;
  }
  // Stored references beyond those matched to items still go out, as hard pointers when no kind is
  // kept for them. With two matching items and three references, this loop writes the third.
  for (std::size_t i = index; i < xrecord.references.size(); ++i) {
    write_reference(xrecord_stored_reference_code(xrecord, i, 5), xrecord.references[i]);
  }
  finish_object_record(writer, xrecord.common.handle);
}

// -- LAYOUT ------------------------------------------------------------------------------

void write_plot_settings_part(DwgObjectWriter& writer, const PlotSettingsData& plot, std::int16_t flags) {
  BitWriter& m = writer.main();
  BitWriter& t = writer.text();
  const DwgVersionClass family = writer.version_class;
  t.write_variable_text(plot.page_setup_name);
  t.write_variable_text(plot.printer_name);
  m.write_bit_short(flags);
  for (double margin : plot.margins) m.write_bit_double(margin);
  m.write_bit_double(plot.paper_width);
  m.write_bit_double(plot.paper_height);
  t.write_variable_text(plot.paper_size);
  m.write_bit_double(plot.origin_x);
  m.write_bit_double(plot.origin_y);
  m.write_bit_short(plot.paper_units);
  m.write_bit_short(plot.rotation);
  m.write_bit_short(plot.plot_type);
  for (double corner : plot.window) m.write_bit_double(corner);
  // Up to version class 2 the plotted view is given by name at this place; from class 3 it is
  // given by the handle written further down. A release gets one or the other.
  if (family <= 2) t.write_variable_text(plot.plot_view_name);
  m.write_bit_double(plot.scale_numerator);
  m.write_bit_double(plot.scale_denominator);
  t.write_variable_text(plot.style_sheet);
  m.write_bit_short(plot.standard_scale_type);
  m.write_bit_double(plot.scale_factor);
  m.write_bit_double(plot.image_origin_x);
  m.write_bit_double(plot.image_origin_y);
  if (family >= 3) {
    m.write_bit_short(plot.shade_plot_mode);
    m.write_bit_short(plot.shade_plot_resolution);
    m.write_bit_short(plot.shade_plot_custom_dpi);
    std::uint64_t view = plot.plot_view_handle;
    // Data that only knows the view by name is resolved through the view table. When no view has
    // that name the handle stays 0, and a null reference is written, since the reader expects one
    // at this place.
    if (view == 0) {
      if (const ViewRecord* named = writer.document->views.get(plot.plot_view_name)) view = named->handle;
    }
    writer.handles().write_handle_reference(5, view);
  }
  if (family >= 4) writer.handles().write_handle_reference(4, plot.shade_plot_handle);
}

void write_layout(DwgObjectWriter& writer, const Layout& layout) {
  // Up to version class 2 the layout is numbered through the drawing's class list, with 82 as
  // fallback; later releases use 82 directly.
  const std::int16_t type_code =
      writer.version_class <= 2 ? class_type_code(*writer.document, "LAYOUT", 82) : std::int16_t{82};
  write_common_of(writer, type_code, layout.common);
  std::int16_t flags = layout.plot.layout_flags;
  // The bit is set in the local copy and the layout stays as it is. The comparison is exact, so
  // "MODEL" does not match. Flags of 688 become 1712, and flags that already hold the bit do not
  // change.
  if (layout.name == "Model") flags = static_cast<std::int16_t>(flags | 1024);
  write_plot_settings_part(writer, layout.plot, flags);
  BitWriter& m = writer.main();
  BitWriter& refs = writer.handles();
  auto point = [&](const Vector3& p) { m.write_bd_point(p.x, p.y, p.z); };
  writer.text().write_variable_text(layout.name);
  m.write_bit_short(layout.tab_order);
  m.write_bit_short(layout.flags);
  point(layout.ucs_origin);
  // The limits are raw doubles of eight bytes each, unlike the bit doubles around them, which
  // shorten 0.0 and 1.0. Exchanging the two encodings would misalign the rest of the record.
  m.write_raw_double(layout.limits_min.x);
  m.write_raw_double(layout.limits_min.y);
  m.write_raw_double(layout.limits_max.x);
  m.write_raw_double(layout.limits_max.y);
  point(layout.insertion_base);
  point(layout.ucs_x_axis);
  point(layout.ucs_y_axis);
  m.write_bit_double(layout.elevation);
  m.write_bit_short(layout.ucs_orthographic_type);
  point(layout.extents_min);
  point(layout.extents_max);
  // This count and the viewport handles at the end of the record depend on the same version test.
  // Changing one without the other leaves a reader with handles it does not expect, or waiting for
  // some that are not there.
  if (writer.version_class >= 3) m.write_bit_long(static_cast<std::int32_t>(layout.viewports.size()));
  // References are told apart by their position alone, so this order is fixed: block record, last
  // active viewport, base UCS, named UCS, then the viewports. An unset one is still written as a
  // null handle to hold its place.
  refs.write_handle_reference(4, layout.block_record);
  refs.write_handle_reference(4, layout.last_active_viewport);
  refs.write_handle_reference(5, layout.base_ucs);
  refs.write_handle_reference(5, layout.named_ucs);
  if (writer.version_class >= 3) {
    for (std::uint64_t viewport : layout.viewports) refs.write_handle_reference(4, viewport);
  }
  finish_object_record(writer, layout.common.handle);
}

// -- MLINESTYLE --------------------------------------------------------------------------

void write_color_number_or_cmc(DwgObjectWriter& writer, CadColor color) {
  if (writer.version_class >= 3) {
    writer.main().write_cmc_color(color);
  } else {
    writer.main().write_bit_short(cad_color_to_number(color));
  }
}

// Gives the position of a line type among the document's line types, with ByLayer and ByBlock left
// out of the count. For a table of ByBlock, ByLayer, Continuous and Dashed, the name "dashed"
// gives 1. An empty name, ByLayer and an unknown name give 32767.
std::int16_t mline_linetype_index(const CadDocument& document, std::string_view name) {
  if (name.empty() || vorn::equals_ignoring_ascii_case(name, "BYLAYER")) return 32767;
  std::int16_t position = 0;
  for (const auto& [key, record] : document.line_types) {
    if (vorn::equals_ignoring_ascii_case(record.name, "BYLAYER") ||
        vorn::equals_ignoring_ascii_case(record.name, "BYBLOCK")) {
      // Skipping before the counter is raised is what keeps these two names out of the numbering.
      continue;
    }
    if (vorn::equals_ignoring_ascii_case(record.name, name)) return position;
    ++position;
  }
  return 32767;
}

// The elements are written one after another, each with offset, colour and line type, and the line
// type takes a different form depending on the release.
void write_mlinestyle(DwgObjectWriter& writer, const MLineStyle& style) {
  write_common_of(writer, 73, style.common);
  BitWriter& m = writer.main();
  writer.text().write_variable_text(style.name);
  writer.text().write_variable_text(style.description);
  m.write_bit_short(style.flags);
  write_color_number_or_cmc(writer, style.fill_color);
  m.write_bit_double(style.start_angle);
  m.write_bit_double(style.end_angle);
  // The element count is one byte: a longer list is cut to 255 elements.
  const std::size_t count = std::min<std::size_t>(style.elements.size(), 255);
  m.write_raw_char(static_cast<std::uint8_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    const MLineStyleElement& element = style.elements[i];
    m.write_bit_double(element.offset);
    write_color_number_or_cmc(writer, element.color);
    // In AC1032 the line type is a handle in the handle stream, null when the name is not in the
    // table; earlier releases store its index in the main stream. The element is thus shorter in
    // the main stream for AC1032.
    if (writer.version == DwgVersion::AC1032) {
      const LineTypeRecord* linetype = writer.document->line_types.get(element.line_type);
      writer.handles().write_handle_reference(5, linetype ? linetype->handle : 0);
    } else {
      m.write_bit_short(mline_linetype_index(*writer.document, element.line_type));
    }
  }
  finish_object_record(writer, style.common.handle);
}

// -- SCALE, DBCOLOR, FIELDLIST ----------------------------------------------------------------

void write_scale(DwgObjectWriter& writer, const Scale& scale) {
  write_common_of(writer, class_type_code(*writer.document, "SCALE", 126), scale.common);
  BitWriter& m = writer.main();
  // The record opens with a short that is written as 0 ahead of the name.
  m.write_bit_short(0);
  writer.text().write_variable_text(scale.name);
  // Both sides of the ratio are stored and not their quotient: 1:50 goes out as 1 and 50.
  m.write_bit_double(scale.paper_units);
  m.write_bit_double(scale.drawing_units);
  m.write_bit(scale.unit_scale);
  finish_object_record(writer, scale.common.handle);
}

void write_dbcolor(DwgObjectWriter& writer, const DbColor& color) {
  write_common_of(writer, class_type_code(*writer.document, "DBCOLOR", 129), color.common);
  BitWriter& m = writer.main();
  // Below version class 3 only the colour number fits, so the colour and book names are not
  // stored.
  if (writer.version_class < 3) {
    m.write_bit_short(cad_color_to_number(color.color));
  } else {
    m.write_bit_short(0);
    m.write_bit_long(static_cast<std::int32_t>(dwg_color_method_word(color.color)));
    // The byte announces which names follow: 1 for the colour name, 2 for the book name, 3 for
    // both, 0 for none. The two lines below must use the same tests, or a reader would look for a
    // text that was not written.
    m.write_raw_char(static_cast<std::uint8_t>((color.color_name.empty() ? 0 : 1) | (color.book_name.empty() ? 0 : 2)));
    if (!color.color_name.empty()) writer.text().write_variable_text(color.color_name);
    if (!color.book_name.empty()) writer.text().write_variable_text(color.book_name);
  }
  finish_object_record(writer, color.common.handle);
}

// A field's value as the table data value its record holds: integers as
// integer values, points as 2D points, object references as handles.
CellValue field_cell_value(const TypedValue& value) {
  CellValue cell;
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, double>) {
          cell.data_kind = 2;
          cell.number = v;
        } else if constexpr (std::is_same_v<T, Point2Value>) {
          cell.data_kind = 16;
          cell.point = {v.x, v.y, 0.0};
        } else if constexpr (std::is_same_v<T, std::string>) {
          cell.data_kind = 4;
          cell.text = v;
        } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int16_t>) {
          cell.data_kind = 1;
          // A double holds every 32-bit integer exactly, so nothing is lost by keeping integers in
          // the same member as reals; the data kind tells them apart.
          cell.number = static_cast<double>(v);
        } else if constexpr (std::is_same_v<T, HandleValue>) {
          cell.data_kind = 64;
          cell.object_handle = v.value;
        }
      },
      value);
  return cell;
}

// The format is set after the conversion because the value itself carries none. The child values
// of a field are written without one.
void write_field_value(DwgObjectWriter& writer, const TypedValue& value, const std::string& format = {}) {
  CellValue cell = field_cell_value(value);
  cell.format = format;
  write_table_cell_value(writer, cell, writer.version_class >= 4);
}

// The field's own extended data goes out with its common data; groups of an
// application the drawing does not register are left out.
void write_field(DwgObjectWriter& writer, const Field& field) {
  // The extended data is encoded first because it forms part of the common data, which opens the
  // record. A record that cannot be encoded yields nothing and is skipped.
  RawEedBlocks own;
  for (const ExtendedDataRecord& record : field.extended_data.records) {
    if (auto block = encode_extended_data_record(writer, record)) own.push_back(std::move(*block));
  }
  // The blocks are moved into the call, so they must not be used after it.
  write_common_object_data(writer, class_type_code(*writer.document, "FIELD", 500), field.common.handle,
                           field.common.owner, {}, 0, false, std::nullopt, std::move(own), false);
  BitWriter& m = writer.main();
  BitWriter& t = writer.text();
  // Counts are stored as signed 32-bit numbers, so a larger size is cut to the greatest one. The
  // loops below run to the cut count and not to the list's size, which keeps the stated number and
  // the written items equal.
  const auto count = [](std::size_t size) {
    return static_cast<std::int32_t>(std::min<std::size_t>(size, std::numeric_limits<std::int32_t>::max()));
  };
  const std::int32_t children = count(field.child_handles.size());
  const std::int32_t objects = count(field.object_handles.size());
  t.write_variable_text(field.evaluator_id);
  t.write_variable_text(field.field_code);
  // Both counts stand near the start of the record, while the handles follow at the end, children
  // before objects. A reader divides the one run of handles by these two numbers: with 2 and 3,
  // the first two are children.
  m.write_bit_long(children);
  m.write_bit_long(objects);
  // Before version class 4 the format is a text of its own at this place; the format is also
  // handed to the value writer below.
  if (writer.version_class < 4) t.write_variable_text(field.format);
  m.write_bit_long(field.evaluation_option);
  m.write_bit_long(field.filing_option);
  m.write_bit_long(field.field_state);
  m.write_bit_long(field.evaluation_status);
  m.write_bit_long(field.error_code);
  t.write_variable_text(field.error_message);
  write_field_value(writer, field.value, field.value_format);
  t.write_variable_text(field.value_string);
  m.write_bit_long(field.value_string_length);
  const std::int32_t values = count(field.child_values.size());
  m.write_bit_long(values);
  // Key and value are written in pairs, so a reader must consume one whole value before the next
  // key.
  for (std::int32_t i = 0; i < values; ++i) {
    const auto& [key, value] = field.child_values[static_cast<std::size_t>(i)];
    t.write_variable_text(key);
    write_field_value(writer, value);
  }
  for (std::int32_t i = 0; i < children; ++i) {
    // Child fields are owned by this field and get code 3, hard owner; the objects it refers to
    // get code 5, hard pointer.
    writer.handles().write_handle_reference(3, field.child_handles[static_cast<std::size_t>(i)]);
  }
  for (std::int32_t i = 0; i < objects; ++i) {
    writer.handles().write_handle_reference(5, field.object_handles[static_cast<std::size_t>(i)]);
  }
  finish_object_record(writer, field.common.handle);
}

void write_field_list(DwgObjectWriter& writer, const FieldList& list) {
  write_common_of(writer, class_type_code(*writer.document, "FIELDLIST", 500), list.common);
  // The count precedes the flag, and the fields follow as soft pointers, code 4: the list refers
  // to them but does not own them.
  writer.main().write_bit_long(static_cast<std::int32_t>(list.field_handles.size()));
  writer.main().write_bit(list.flag);
  for (std::uint64_t handle : list.field_handles) writer.handles().write_handle_reference(4, handle);
  finish_object_record(writer, list.common.handle);
}

}  // namespace

// The helpers above have internal linkage. This function and the three after it make them callable
// from the other object writers, so that common data, colours and plot settings are laid out in
// one place.
void write_object_common(DwgObjectWriter& writer, std::int16_t type_code, const ObjectCommonRx& common) {
  write_common_of(writer, type_code, common);
}

void write_object_common(DwgObjectWriter& writer, std::int16_t type_code, const ObjectCommon& common) {
  write_common_of(writer, type_code, common);
}

void write_object_color(DwgObjectWriter& writer, CadColor color) { write_color_number_or_cmc(writer, color); }

void write_plot_settings_fields(DwgObjectWriter& writer, const PlotSettingsData& plot, std::int16_t flags) {
  write_plot_settings_part(writer, plot, flags);
}

// Writes at most one record for the object, chosen by its kind. Several kinds first try to reuse
// the bytes they were read from and build a record only when that fails; those branches return
// early to avoid a second record with the same handle.
void write_object_record(DwgObjectWriter& writer, const CadObject& object) {
  const CadDocument& document = *writer.document;
  if (is_unregistered_class_object(document, object)) return;
  switch (object.kind()) {
    case ObjectKind::Dictionary: return write_dictionary(writer, *object.as<Dictionary>());
    case ObjectKind::Layout: return write_layout(writer, *object.as<Layout>());
    case ObjectKind::XRecord: {
      const XRecord& xrecord = *object.as<XRecord>();
      // The copy is tried first: it keeps the record exactly as read and has already queued the
      // references when it returns true.
      if (xrecord_copied_raw(writer, xrecord)) return;
      return write_xrecord(writer, xrecord);
    }
    case ObjectKind::Group: return write_group(writer, *object.as<Group>());
    case ObjectKind::MLineStyle: return write_mlinestyle(writer, *object.as<MLineStyle>());
    case ObjectKind::Scale: return write_scale(writer, *object.as<Scale>());
    case ObjectKind::DbColor: return write_dbcolor(writer, *object.as<DbColor>());
    case ObjectKind::PlaceHolder: {
      const PlaceHolder& placeholder = *object.as<PlaceHolder>();
      return write_placeholder(writer, placeholder.common.handle, placeholder.common.owner);
    }
    case ObjectKind::Field: return write_field(writer, *object.as<Field>());
    case ObjectKind::FieldList: return write_field_list(writer, *object.as<FieldList>());
    case ObjectKind::Material: return write_material(writer, *object.as<Material>());
    case ObjectKind::MLeaderStyle: return write_mleader_style_record(writer, *object.as<MLeaderStyle>());
    case ObjectKind::PlotSettings: return write_plot_settings_record(writer, *object.as<PlotSettings>());
    case ObjectKind::BlockVisibilityParameter:
      return write_block_visibility_parameter_record(writer, *object.as<BlockVisibilityParameter>());
    case ObjectKind::LinetypeStyleObject:
      return write_linetype_style_record(writer, object);
    case ObjectKind::GeoData: return write_geodata(writer, *object.as<GeoData>());
    case ObjectKind::ObjectContextData: return write_object_context_data_record(writer, object);
    case ObjectKind::TableStyle: return write_table_style_record(writer, *object.as<CadTableStyle>());
    case ObjectKind::VisualStyle: return write_visual_style_record(writer, *object.as<VisualStyle>());
    case ObjectKind::ImageDefinition: return write_image_def_record(writer, *object.as<ImageDefinition>());
    case ObjectKind::ImageDefinitionReactor:
      return write_image_def_reactor_record(writer, *object.as<ImageDefinitionReactor>());
    case ObjectKind::RasterVariables: return write_raster_variables_record(writer, *object.as<RasterVariables>());
    case ObjectKind::WipeoutVariables: return write_wipeout_variables_record(writer, *object.as<WipeoutVariables>());
    case ObjectKind::SpatialFilter: return write_spatial_filter_record(writer, *object.as<SpatialFilter>());
    case ObjectKind::UnderlayDefinition:
      return write_underlay_definition_record(writer, *object.as<UnderlayDefinition>());
    case ObjectKind::DictionaryVariable:
      return write_dictionary_var_record(writer, *object.as<DictionaryVariable>());
    case ObjectKind::SortEntsTable: return write_sortents_table_record(writer, *object.as<SortEntsTable>());
    case ObjectKind::DictionaryWithDefault:
      return write_dictionary_with_default_record(writer, *object.as<DictionaryWithDefault>());
    case ObjectKind::BlockEvaluationObject:
      // The typed writer is reached only when the object was changed, the release differs or no
      // bytes were kept, which are the cases where the copy is refused.
      if (copied_from_preserved_record(writer, object)) return;
      return write_dynamic_block_record(writer, *object.as<BlockEvaluationObject>());
    case ObjectKind::AssociativeObject:
      if (copied_from_preserved_record(writer, object)) return;
      return write_assoc_object(writer, *object.as<AssociativeObject>());
    case ObjectKind::CustomObject: {
      const CustomObject& custom = *object.as<CustomObject>();
      // A raw class record read from DWG goes back as its own bytes into the
      // release they came from; into another one its payload is written anew.
      if (!custom.dwg_data.empty()) {
        if (raw_version_suits(custom.dwg_version, writer.version) && !writer.is_excluded_from_raw(custom.common.handle)) {
          return write_raw_object(writer, custom.common.handle, custom.dwg_data, custom.handle_stream_bits);
        }
        return write_unmodelled_object_record(writer, custom);
      }
      if (custom_object_raw_bytes_suit(writer, custom)) {
        auto it = document.raw_records.find(custom.common.handle);
        const bool preserved = it != document.raw_records.end() && it->second.record;
        // Without a preserved record the bytes were accepted on the strength of the document's
        // release, and no size of the handle part is known, so 0 is passed.
        const std::int64_t bits = preserved ? static_cast<std::int64_t>(it->second.record->handle_stream_bits) : 0;
        return write_raw_object(writer, custom.common.handle, custom.raw_data, bits);
      }
      return write_unmodelled_object_record(writer, custom);
    }
    case ObjectKind::ProxyObject: return write_proxy_object_record(writer, *object.as<ProxyObject>());
    case ObjectKind::TableContent: return write_table_content_record(writer, *object.as<TableContent>());
    case ObjectKind::ExtendedObject: {
      const ExtendedObject& extended = *object.as<ExtendedObject>();
      if (extended_object_copied_raw(writer, extended)) return;
      return write_extended_object(writer, extended);
    }
    case ObjectKind::MiscObject: return write_auxiliary_object(writer, *object.as<MiscObject>());
    case ObjectKind::PreservedRecord: {
      const PreservedRecord& record = *object.as<PreservedRecord>();
      // A preserved record has no typed data to fall back on. If its bytes are missing or belong
      // to another release, nothing is written for the handle.
      if (!record.dwg_data.empty() && raw_version_suits(record.dwg_version, writer.version)) {
        write_raw_object(writer, record.common.handle, record.dwg_data, record.handle_stream_bits);
      }
      return;
    }
    default: return write_other_object_record(writer, object);
  }
}

}  // namespace kestrand
