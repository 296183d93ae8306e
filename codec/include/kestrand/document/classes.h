// The document's DXF class list: the object and entity types outside the
// fixed set of the DWG format, each with its DXF name, C++ class name,
// application and class number (500 and up).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrand {

struct DxfClass {
  std::string dxf_name;
  std::string cpp_class_name;
  std::string application_name = "ObjectDBX Classes";
  int32_t instance_count = 0;
  int32_t dwg_version = 0;
  int32_t maintenance_version = 0;
  int32_t extra_word_1 = 0;
  int32_t extra_word_2 = 0;
  uint16_t proxy_flags = 0;
  int16_t class_number = 0;
  uint16_t item_class_id = 499;
  bool was_a_proxy = false;
  bool is_an_entity = false;

  // The two names, "ObjectDBX Classes", numbers 0, item class 499, flags false
  // (named make because new is a C++ keyword).
  static DxfClass make(std::string dxf_name, std::string cpp_class_name);

  friend bool operator==(const DxfClass&, const DxfClass&) = default;
};

// Class numbers in use while classes are inserted (classes.cpp).
class ClassNumberUse;

class ClassCollection {
 public:
  // Classes in file order; the CLASSES section is written in this order.
  std::vector<DxfClass> classes;

  const DxfClass* find(std::string_view name) const;
  bool contains(std::string_view name) const;
  // Adds the class, or only copies its instance count into the class of the
  // same name. A number below 500 is replaced by the next free one.
  void insert(DxfClass dxf_class);
  // Inserts each class of the batch in order, as insert does one by one.
  void insert_all(std::vector<DxfClass> batch);
  // Appends unchanged and indexes it (a later class of the same name wins).
  void push_class(DxfClass dxf_class);
  // Keeps only the classes the DWG writer knows, numbered from 500.
  void reindex();

  size_t size() const { return classes.size(); }

 private:
  void insert_numbered(DxfClass dxf_class, ClassNumberUse& use);

  std::unordered_map<std::string, size_t> m_index;
};

inline const DxfClass* find_class(const ClassCollection& collection, std::string_view name) {
  return collection.find(name);
}
inline void insert_class(ClassCollection& collection, DxfClass dxf_class) { collection.insert(std::move(dxf_class)); }

// Inserts every class of the 260-entry standard list that is not present yet.
void register_standard_classes(ClassCollection& collection);

// The standard class list, as classes in list order.
std::vector<DxfClass> build_class_list();

}  // namespace kestrand
