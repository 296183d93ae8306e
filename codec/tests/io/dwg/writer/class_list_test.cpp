// The classes section of a written file, read back through the DWG reader: a
// file of the document's own release lists every class the document holds;
// for another release the list keeps the supported classes and those of the
// records present, proxies and unmodelled objects included, and a proxy's
// class id follows its class to its new number.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "document/cad_document.h"
#include "io/dwg/dwg_reader.h"
#include "io/dwg/dwg_writer.h"
#include "io/dwg/dwg_writer/class_preparation.h"
#include "io/dwg/version_info.h"
#include "kestrand/io/dwg/dwg_stream_readers/object_reader.h"

namespace kestrand {
namespace {

DxfClass object_class_entry(std::string dxf_name, std::string cpp_name) {
  DxfClass entry = DxfClass::make(std::move(dxf_name), std::move(cpp_name));
  entry.item_class_id = 499;
  entry.class_number = 0;
  return entry;
}

std::uint64_t insert_owned_object(CadDocument& document, CadObject object) {
  const std::uint64_t handle = document.take_handle();
  object.set_handle(handle);
  object.set_owner(document.header.named_objects_dictionary_handle);
  document.objects.insert(handle, std::move(object));
  return handle;
}

struct ProxyClassDocument {
  CadDocument document;
  std::uint64_t proxy = 0;
  std::uint64_t unmodelled = 0;
};

// Classes in this order: an unused one the writer does not support, the
// proxy's, the unmodelled object's, then the supported SCALE class unused.
// The unmodelled object holds bits read from another release (its record is
// written from them, not copied), so it is there only when the source is a
// release other than the target.
ProxyClassDocument proxy_class_document(std::uint8_t source_version, bool with_unmodelled) {
  ProxyClassDocument out{new_document()};
  CadDocument& document = out.document;
  document.source_version = source_version;
  insert_class(document.classes, object_class_entry("VORN_UNUSED", "VornUnused"));
  insert_class(document.classes, object_class_entry("VORN_GADGET", "VornGadget"));
  insert_class(document.classes, object_class_entry("VORN_RAWTHING", "VornRawThing"));
  insert_class(document.classes, object_class_entry("SCALE", "AcDbScale"));
  ProxyObject proxy;
  proxy.class_number = find_class(document.classes, "VORN_GADGET")->class_number;
  proxy.data = {0xA5};
  proxy.data_bits = 8;
  out.proxy = insert_owned_object(document, CadObject(proxy));
  if (with_unmodelled) {
    CustomObject custom;
    custom.class_name = "VORN_RAWTHING";
    custom.raw_data = {0xC3, 0x3C};
    out.unmodelled = insert_owned_object(document, CadObject(custom));
  }
  return out;
}

std::vector<std::string> class_names_of(const ClassCollection& classes) {
  std::vector<std::string> names;
  for (const DxfClass& entry : classes.classes) names.push_back(entry.dxf_name);
  return names;
}

CadDocument write_then_read_dwg(CadDocument document, DwgVersion target) {
  document.version = target;
  auto written = write_dwg_file(document);
  EXPECT_TRUE(written.ok()) << written.error().message();
  if (!written.ok()) return {};
  DwgReadOptions options;
  options.input = written.value();
  auto read = read_dwg_file_entry(options);
  EXPECT_TRUE(read.ok()) << read.error().message();
  return read.ok() ? std::move(read.value().document) : CadDocument{};
}

// The class a read record is known by: an unmodelled object's own, or the
// name a record kept whole was filed under.
std::string record_class_name(const CadObject& object) {
  if (const CustomObject* custom = object.as<CustomObject>()) return custom->class_name;
  if (const PreservedRecord* kept = object.as<PreservedRecord>()) return kept->record_name;
  return {};
}

bool lists_class(const std::vector<std::string>& names, std::string_view name) {
  for (const std::string& entry : names) {
    if (entry == name) return true;
  }
  return false;
}

TEST(WrittenClassList, OwnReleaseKeepsEveryClassOfTheDocument) {
  for (const DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1024}) {
    SCOPED_TRACE(dwg_version_name(target));
    const ProxyClassDocument source = proxy_class_document(static_cast<std::uint8_t>(target), false);
    const CadDocument back = write_then_read_dwg(source.document, target);
    EXPECT_EQ(class_names_of(back.classes), class_names_of(source.document.classes));
  }
}

TEST(WrittenClassList, OtherReleaseKeepsTheClassesOfProxiesAndUnmodelledObjects) {
  struct Case {
    DwgVersion target;
    std::uint8_t source;  // 255: built in memory or read from DXF
  };
  const Case cases[] = {{DwgVersion::AC1015, 255},
                        {DwgVersion::AC1018, 255},
                        {DwgVersion::AC1015, static_cast<std::uint8_t>(DwgVersion::AC1024)},
                        {DwgVersion::AC1018, static_cast<std::uint8_t>(DwgVersion::AC1032)},
                        {DwgVersion::AC1024, static_cast<std::uint8_t>(DwgVersion::AC1015)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(dwg_version_name(c.target)) + " from " + std::to_string(c.source));
    const bool with_unmodelled = c.source != 255;
    const ProxyClassDocument source = proxy_class_document(c.source, with_unmodelled);
    const CadDocument back = write_then_read_dwg(source.document, c.target);
    const std::vector<std::string> names = class_names_of(back.classes);
    EXPECT_FALSE(lists_class(names, "VORN_UNUSED"));  // neither supported nor used
    EXPECT_TRUE(lists_class(names, "SCALE"));
    ASSERT_TRUE(lists_class(names, "VORN_GADGET"));
    if (!with_unmodelled) continue;
    ASSERT_TRUE(lists_class(names, "VORN_RAWTHING"));
    // The record goes out under its class's number, so the reader names it by its class.
    const CadObject* unmodelled = back.objects.find(source.unmodelled);
    ASSERT_NE(unmodelled, nullptr);
    EXPECT_EQ(record_class_name(*unmodelled), "VORN_RAWTHING");
  }
}

// The proxy's class id follows its class to the number the rebuilt list gives
// it (the supported classes come first, renumbered from 500).
TEST(WrittenClassList, RebuiltListRenumbersTheProxysClassId) {
  for (const DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1024}) {
    SCOPED_TRACE(dwg_version_name(target));
    ProxyClassDocument source = proxy_class_document(255, false);
    CadDocument& document = source.document;
    document.version = target;
    const std::int16_t before = find_class(document.classes, "VORN_GADGET")->class_number;
    rebuild_classes_for_release(document);
    const DxfClass* gadget = find_class(document.classes, "VORN_GADGET");
    ASSERT_NE(gadget, nullptr);
    EXPECT_NE(gadget->class_number, before);
    EXPECT_EQ(document.objects.find_as<ProxyObject>(source.proxy)->class_number, gadget->class_number);
  }
}

}  // namespace
// A surface read from DXF keeps its kind when written for a release its
// source was not: the rebuilt class list keeps the kind's own class.
TEST(WrittenClassList, OtherReleaseKeepsTheClassesOfSurfaceKinds) {
  for (const DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1024}) {
    SCOPED_TRACE(dwg_version_name(target));
    CadDocument document = new_document();
    document.source_version = 255;
    auto added = document.add_entity(CadEntity(Surface::default_of_kind(2)));
    ASSERT_TRUE(added.ok());
    const CadDocument back = write_then_read_dwg(std::move(document), target);
    EXPECT_TRUE(lists_class(class_names_of(back.classes), "EXTRUDEDSURFACE"));
    // An entity class: item class id 498 and the entity flag.
    const DxfClass* surface_class = find_class(back.classes, "EXTRUDEDSURFACE");
    ASSERT_NE(surface_class, nullptr);
    EXPECT_EQ(surface_class->item_class_id, 498);
    EXPECT_TRUE(surface_class->is_an_entity);
    const CadEntity* read = back.entity(added.value());
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->get_if<Surface>(), nullptr);
    EXPECT_EQ(read->get_if<Surface>()->data.index(), 2u);
  }
}


namespace {

// The document's classes without those of the given names.
ClassCollection classes_without(const ClassCollection& classes, std::initializer_list<std::string_view> names) {
  ClassCollection kept;
  for (const DxfClass& entry : classes.classes) {
    bool dropped = false;
    for (std::string_view name : names) dropped = dropped || entry.dxf_name == name;
    if (!dropped) kept.push_class(entry);
  }
  return kept;
}

// A class-based entity kind whose class the document lacks goes out under a
// built-in class for every release, so it reads back as its own kind.
TEST(WrittenClassList, EntityKindsWithoutAClassGetTheBuiltInOne) {
  ExtendedPositionMarker marker;
  marker.position = {1, 2, 3};
  marker.notes = "Survey point";
  ExtendedCoordinationModel model;
  model.unit_factor = 0.001;
  struct Case {
    const char* name;
    ExtendedEntityKind payload;
  };
  const Case cases[] = {{"POSITIONMARKER", marker}, {"COORDINATION_MODEL", model}, {"CAMERA", ExtendedCamera{0}}};
  for (const DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                                  DwgVersion::AC1027, DwgVersion::AC1032}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(dwg_version_name(target)) + " " + c.name);
      CadDocument document = new_document();
      document.classes = classes_without(document.classes, {c.name});
      ExtendedEntity entity;
      entity.payload = c.payload;
      auto added = document.add_entity(CadEntity(entity));
      ASSERT_TRUE(added.ok());
      const CadDocument back = write_then_read_dwg(document, target);
      EXPECT_TRUE(lists_class(class_names_of(back.classes), c.name));
      const CadEntity* read = back.entity(added.value());
      ASSERT_NE(read, nullptr);
      const ExtendedEntity* extended = read->get_if<ExtendedEntity>();
      ASSERT_NE(extended, nullptr) << entity_type_name(*read);
      EXPECT_EQ(extended->payload.index(), entity.payload.index());
    }
  }
}

// A proxy entity's class id follows its class to the number the rebuilt
// list gives it, as a proxy object's does.
TEST(WrittenClassList, RebuiltListRenumbersTheProxyEntitysClassId) {
  for (const DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1024}) {
    SCOPED_TRACE(dwg_version_name(target));
    CadDocument document = new_document();
    document.source_version = 255;
    insert_class(document.classes, object_class_entry("VORN_UNUSED", "VornUnused"));
    DxfClass widget = DxfClass::make("VORN_WIDGET", "VornWidget");
    widget.item_class_id = 498;
    widget.is_an_entity = true;
    widget.class_number = 0;
    insert_class(document.classes, widget);
    const std::int16_t before = find_class(document.classes, "VORN_WIDGET")->class_number;
    ExtendedProxyEntity proxy;
    proxy.application_class_id = before;
    proxy.drawing_version = 0x1F;
    proxy.entity_data = split_binary_chunks(std::vector<std::uint8_t>{0xA5}, 8, 1);
    ExtendedEntity entity;
    entity.payload = proxy;
    auto added = document.add_entity(CadEntity(entity));
    ASSERT_TRUE(added.ok());
    const CadDocument back = write_then_read_dwg(document, target);
    const DxfClass* written = find_class(back.classes, "VORN_WIDGET");
    ASSERT_NE(written, nullptr);
    EXPECT_NE(written->class_number, before);
    const CadEntity* read = back.entity(added.value());
    ASSERT_NE(read, nullptr);
    const ExtendedEntity* extended = read->get_if<ExtendedEntity>();
    ASSERT_NE(extended, nullptr);
    const auto* read_proxy = std::get_if<ExtendedProxyEntity>(&extended->payload);
    ASSERT_NE(read_proxy, nullptr);
    EXPECT_EQ(read_proxy->application_class_id, written->class_number);
  }
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

// The rebuilt list takes the classes of the records' own type names first (the
// entities', then the objects'), and only then the further names such as a
// proxy entity's class, which it names by number alone.
TEST(WrittenClassList, RecordTypeNamesComeBeforeFurtherNames) {
  CadDocument document = new_document();
  document.source_version = 255;
  document.version = DwgVersion::AC1018;
  insert_class(document.classes, object_class_entry("VORN_PROXYENT", "VornProxyEntity"));
  insert_class(document.classes, object_class_entry("VORN_CUSTOM", "VornCustom"));
  ExtendedProxyEntity payload;
  payload.application_class_id = find_class(document.classes, "VORN_PROXYENT")->class_number;
  ExtendedEntity entity;
  entity.payload = payload;
  ASSERT_TRUE(document.add_entity(CadEntity(entity)).ok());
  CustomObject custom;  // no raw bits: written under its own type name
  custom.class_name = "VORN_CUSTOM";
  insert_owned_object(document, CadObject(custom));
  rebuild_classes_for_release(document);
  const std::vector<std::string> names = class_names_of(document.classes);
  const auto custom_at = std::find(names.begin(), names.end(), "VORN_CUSTOM");
  const auto proxy_at = std::find(names.begin(), names.end(), "VORN_PROXYENT");
  ASSERT_NE(custom_at, names.end());
  ASSERT_NE(proxy_at, names.end());
  EXPECT_LT(custom_at - names.begin(), proxy_at - names.begin());
}

// FIELD and FIELDLIST join the rebuilt list for AC1018 and later targets only.
TEST(WrittenClassList, FieldClassesJoinTheRebuiltListFromAc1018) {
  for (const auto& [version, kept] : {std::pair{DwgVersion::AC1015, false}, {DwgVersion::AC1018, true},
                                      {DwgVersion::AC1024, true}}) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = new_document();
    document.source_version = 255;
    document.version = version;
    insert_class(document.classes, object_class_entry("FIELD", "AcDbField"));
    insert_class(document.classes, object_class_entry("FIELDLIST", "AcDbFieldList"));
    rebuild_classes_for_release(document);
    const std::vector<std::string> names = class_names_of(document.classes);
    const auto field = std::find(names.begin(), names.end(), "FIELD");
    const auto list = std::find(names.begin(), names.end(), "FIELDLIST");
    EXPECT_EQ(field != names.end(), kept);
    EXPECT_EQ(list != names.end(), kept);
  }
}

// A drawing with many application classes, each named by number by a proxy
// object and a proxy entity: every class goes into the rebuilt list once, in
// the order the records name them, and every proxy follows its class to its
// new number; rebuilding the list stays linear in records and classes.
TEST(WrittenClassList, ManyProxyClassesAreRebuiltInLinearTime) {
  constexpr int kClasses = 30'000;
  CadDocument document = new_document();
  document.source_version = 255;
  document.version = DwgVersion::AC1018;
  std::vector<DxfClass> classes;
  for (int i = 0; i < kClasses; ++i) classes.push_back(object_class_entry(fmt::format("VORN_C{}", i), "VornC"));
  document.classes.insert_all(std::move(classes));
  // Proxies name the classes from the last one back, so a search of the list
  // from its start walks most of it for each.
  std::vector<std::uint64_t> proxies;
  for (int i = kClasses - 1; i >= 0; --i) {
    ProxyObject proxy;
    proxy.class_number = find_class(document.classes, fmt::format("VORN_C{}", i))->class_number;
    proxies.push_back(insert_owned_object(document, CadObject(proxy)));
    ExtendedProxyEntity payload;
    payload.application_class_id = proxy.class_number;
    ExtendedEntity entity;
    entity.payload = payload;
    ASSERT_TRUE(document.add_entity(CadEntity(entity)).ok());
  }
  const auto start = std::chrono::steady_clock::now();
  rebuild_classes_for_release(document);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::vector<int> order;
  std::set<std::int16_t> numbers;
  for (const DxfClass& entry : document.classes.classes) {
    numbers.insert(entry.class_number);
    if (entry.dxf_name.starts_with("VORN_C")) order.push_back(std::stoi(entry.dxf_name.substr(6)));
  }
  EXPECT_EQ(numbers.size(), document.classes.size());
  ASSERT_EQ(order.size(), static_cast<std::size_t>(kClasses));
  for (int i = 0; i < kClasses; ++i) ASSERT_EQ(order[static_cast<std::size_t>(i)], kClasses - 1 - i);
  for (int i = 0; i < kClasses; ++i) {
    const std::int16_t number = find_class(document.classes, fmt::format("VORN_C{}", kClasses - 1 - i))->class_number;
    ASSERT_EQ(document.objects.find_as<ProxyObject>(proxies[static_cast<std::size_t>(i)])->class_number, number);
  }
  std::map<std::int16_t, std::string> name_of;
  for (const DxfClass& entry : document.classes.classes) name_of[entry.class_number] = entry.dxf_name;
  std::size_t at = 0;
  for (const SharedEntity& entity : document.entities) {
    const ExtendedEntity* extended = entity->get_if<ExtendedEntity>();
    const auto* proxy = extended != nullptr ? std::get_if<ExtendedProxyEntity>(&extended->payload) : nullptr;
    if (proxy == nullptr) continue;
    ASSERT_EQ(name_of[proxy->application_class_id], fmt::format("VORN_C{}", kClasses - 1 - static_cast<int>(at)));
    ++at;
  }
  EXPECT_EQ(at, static_cast<std::size_t>(kClasses));
  EXPECT_LT(seconds, 2.0);
}

// A class in use goes into the rebuilt list under its DXF name as the
// document holds it, and only once when two records name it in different
// cases.
TEST(WrittenClassList, RebuiltListTakesUsedClassesUnderTheirStoredNames) {
  CadDocument document = new_document();
  document.source_version = 255;
  document.version = DwgVersion::AC1018;
  insert_class(document.classes, object_class_entry("Vorn_Custom", "VornCustom"));
  for (const char* name : {"vorn_custom", "VORN_CUSTOM"}) {
    CustomObject custom;
    custom.class_name = name;
    insert_owned_object(document, CadObject(custom));
  }
  rebuild_classes_for_release(document);
  const std::vector<std::string> names = class_names_of(document.classes);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Vorn_Custom"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "VORN_CUSTOM"), 0);
}

// The surface-class step names each kind's class, the NURBS and the plain
// kind included, once however many surfaces share it, also for surfaces that
// come after other entities; a hatch kept as an MPOLYGON takes the built-in
// MPOLYGON entity class.
TEST(WrittenClassList, SurfaceKindsAndMPolygonGetTheirClasses) {
  CadDocument document = new_document();
  document.classes = classes_without(document.classes, {"PLANESURFACE", "EXTRUDEDSURFACE", "LOFTEDSURFACE",
                                                        "REVOLVEDSURFACE", "SWEPTSURFACE", "NURBSURFACE", "SURFACE",
                                                        "MPOLYGON"});
  ASSERT_TRUE(document.add_entity(CadEntity(Line{})).ok());
  for (const std::size_t kind : {6u, 0u, 0u, 1u, 2u, 3u, 4u, 5u}) {
    ASSERT_TRUE(document.add_entity(CadEntity(Surface::default_of_kind(kind))).ok());
  }
  Hatch hatch;
  hatch.is_mpolygon = true;
  ASSERT_TRUE(document.add_entity(CadEntity(hatch)).ok());
  ExportView view(document);
  add_surface_classes(view);
  add_builtin_entity_classes(view);
  ASSERT_TRUE(view.copied());
  const std::vector<std::string> names = class_names_of(view.get().classes);
  for (const auto& [dxf_name, cpp_name] :
       {std::pair{"NURBSURFACE", "AcDbNurbSurface"}, {"SURFACE", "AcDbSurface"}, {"MPOLYGON", "AcDbMPolygon"},
        {"PLANESURFACE", "AcDbPlaneSurface"}, {"EXTRUDEDSURFACE", "AcDbExtrudedSurface"},
        {"LOFTEDSURFACE", "AcDbLoftedSurface"}, {"REVOLVEDSURFACE", "AcDbRevolvedSurface"},
        {"SWEPTSURFACE", "AcDbSweptSurface"}}) {
    SCOPED_TRACE(dxf_name);
    EXPECT_EQ(std::count(names.begin(), names.end(), dxf_name), 1);
    const DxfClass* entry = find_class(view.get().classes, dxf_name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->cpp_class_name, cpp_name);
    EXPECT_TRUE(entry->is_an_entity);
    EXPECT_EQ(entry->item_class_id, 498);
  }
}

// Up to AC1015, objects whose class is missing take the built-in one, once,
// numbered after the classes already there.
TEST(WrittenClassList, ObjectsWithoutAClassGetTheBuiltInOne) {
  CadDocument document = new_document();
  document.classes = classes_without(document.classes, {"MATERIAL"});
  std::int16_t highest = 0;
  for (const DxfClass& entry : document.classes.classes) highest = std::max(highest, entry.class_number);
  for (const char* name : {"Wood", "Stone"}) {
    Material material;
    material.name = name;
    insert_owned_object(document, CadObject(material));
  }
  const std::size_t before = document.classes.size();
  add_builtin_object_classes(document);
  ASSERT_EQ(document.classes.size(), before + 1);
  const DxfClass* material = find_class(document.classes, "MATERIAL");
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->cpp_class_name, "AcDbMaterial");
  EXPECT_EQ(material->class_number, highest + 1);
  // A second run finds the class and adds nothing.
  add_builtin_object_classes(document);
  EXPECT_EQ(document.classes.size(), before + 1);
}

// The written file of an AC1015 target, the last release that gets built-in
// object classes, lists the class its objects need.
TEST(WrittenClassList, Ac1015FilesGetTheBuiltInObjectClasses) {
  CadDocument document = new_document();
  document.classes = classes_without(document.classes, {"MATERIAL"});
  Material material;
  material.name = "Wood";
  insert_owned_object(document, CadObject(material));
  const CadDocument back = write_then_read_dwg(document, DwgVersion::AC1015);
  EXPECT_TRUE(lists_class(class_names_of(back.classes), "MATERIAL"));
}

}  // namespace
}  // namespace kestrand
