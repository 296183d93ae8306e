// What the sample sweeps compare between two readings of one drawing: entity
// counts per DXF type, object counts per kind, the handles of both, the record
// names of every table and the layout names; and the sample DXF files to read.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "kestrand/document/cad_document.h"
#include "kestrand/io/dxf/dxf_reader.h"
#include "kestrand/io/dxf/pair_stream.h"
#include "vorn/base/file.h"

namespace kestrand::sweep {

// Reduces a document to counts, handles and names, and turns two such summaries into a text that
// is empty when they agree. A sweep finds and loads a sample, reads it with read_text, summarizes
// it, drops the block framing where that would disturb the comparison, and then compares. The
// tests hold the resulting text against tables of expected differences, so the wording, order and
// punctuation produced here are part of those tables. Apart from this, section_pairs gives the raw
// groups of a text, for checks below the level of the document.
struct DocumentSummary {
  std::map<std::string, std::size_t> entities_by_type;
  std::map<int, std::size_t> objects_by_kind;
  std::set<std::uint64_t> entity_handles;
  std::set<std::uint64_t> object_handles;
  std::map<std::string, std::vector<std::string>> table_names;
  std::set<std::string> layout_names;
};

template <class Record>
std::vector<std::string> names_of(const Table<Record>& table) {
  std::vector<std::string> names;
  // The name comes from the record and not from the table's key, and the order of the entries is
  // kept.
  for (const auto& entry : table.entries()) names.push_back(entry.second.name);
  return names;
}

inline DocumentSummary summarize(const CadDocument& document) {
  DocumentSummary out;
  for (const SharedEntity& entity : document.entities) {
    ++out.entities_by_type[std::string(entity_type_name(*entity))];
    // Handle 0 stands for no handle, so such an entity is counted by type but adds no handle.
    // Entities sharing a handle collapse into one member of the set, and losing one of them shows
    // in the type counts alone.
    if (entity->common().handle != 0) out.entity_handles.insert(entity->common().handle);
  }
  for (const auto& [handle, object] : document.objects) {
    ++out.objects_by_kind[static_cast<int>(object.kind())];
    out.object_handles.insert(handle);
    // as() gives null for an object of another kind, so only layouts add a name.
    if (const Layout* layout = object.as<Layout>()) out.layout_names.insert(layout->name);
  }
  // All nine tables are entered even when empty. Callers can therefore use at(), and an empty
  // table compares equal to another empty one.
  out.table_names["LAYER"] = names_of(document.layers);
  out.table_names["LTYPE"] = names_of(document.line_types);
  out.table_names["STYLE"] = names_of(document.text_styles);
  out.table_names["BLOCK_RECORD"] = names_of(document.block_records);
  out.table_names["DIMSTYLE"] = names_of(document.dim_styles);
  out.table_names["APPID"] = names_of(document.app_ids);
  out.table_names["VIEW"] = names_of(document.views);
  out.table_names["VPORT"] = names_of(document.vports);
  out.table_names["UCS"] = names_of(document.ucss);
  return out;
}

template <class Key, class Value>
void differ_maps(std::ostringstream& out, const char* what, const std::map<Key, Value>& a,
                 const std::map<Key, Value>& b) {
  // Collects the keys of both maps, so that an entry missing on either side is reported. The set
  // also sorts them, which fixes the order of the output.
  std::set<Key> keys;
  for (const auto& [key, value] : a) keys.insert(key);
  for (const auto& [key, value] : b) keys.insert(key);
  for (const Key& key : keys) {
    const auto ia = a.find(key);
    const auto ib = b.find(key);
    const bool in_a = ia != a.end();
    const bool in_b = ib != b.end();
    if (in_a && in_b && ia->second == ib->second) continue;
    out << what << " " << key << ": ";
    // Counts are printed as they are, with "-" for a missing key: "entities TEXT: 19 vs 13; ". For
    // name lists only the sizes are printed, so one renamed layer among three gives "table LAYER:
    // 3 names vs 3; ". The choice is made at compile time because std::to_string does not accept a
    // vector.
    if constexpr (std::is_integral_v<Value>) {
      out << (in_a ? std::to_string(ia->second) : "-") << " vs " << (in_b ? std::to_string(ib->second) : "-");
    } else {
      out << (in_a ? ia->second.size() : 0) << " names vs " << (in_b ? ib->second.size() : 0);
    }
    out << "; ";
  }
}

template <class T>
void differ_sets(std::ostringstream& out, const char* what, const std::set<T>& a, const std::set<T>& b) {
  std::vector<T> only_a, only_b;
  // set_difference needs both ranges sorted by the same order, which std::set provides. The
  // example printed for each side is therefore its smallest member, as in "0 only in the first, 2
  // only in the second (e.g. Layout1)".
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only_a));
  std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(only_b));
  if (only_a.empty() && only_b.empty()) return;
  out << what << ": " << only_a.size() << " only in the first";
  if (!only_a.empty()) out << " (e.g. " << only_a.front() << ")";
  out << ", " << only_b.size() << " only in the second";
  if (!only_b.empty()) out << " (e.g. " << only_b.front() << ")";
  out << "; ";
}

// The summary without the BLOCK and ENDBLK records that frame block
// definitions: the writer adds them to blocks that were read without them.
inline DocumentSummary without_block_framing(DocumentSummary summary, const CadDocument& document) {
  // The summary is taken by value, so the caller's copy keeps its counts. Erasing a type that is
  // not there does nothing.
  summary.entities_by_type.erase("BLOCK");
  summary.entities_by_type.erase("ENDBLK");
  for (const SharedEntity& entity : document.entities) {
    const std::string_view type = entity_type_name(*entity);
    // The summary does not record which handle belongs to which type, so the document it was made
    // from is needed to find the handles to remove.
    if (type == "BLOCK" || type == "ENDBLK") summary.entity_handles.erase(entity->common().handle);
  }
  return summary;
}

// The pairs of every section of a DXF text by section name, as the pair
// stream reads them; empty when the text does not open as DXF.
inline std::map<std::string, std::vector<std::pair<std::int32_t, std::string>>> section_pairs(const std::string& text) {
  std::map<std::string, std::vector<std::pair<std::int32_t, std::string>>> sections;
  auto stream = open_dxf_pair_stream(text);
  if (!stream.ok()) return sections;
  // Points at the pair list of the open section and is null between sections, where pairs are
  // dropped. Map nodes do not move on insertion, so the pointer stays valid as further sections
  // are added.
  std::vector<std::pair<std::int32_t, std::string>>* current = nullptr;
  bool name_next = false;
  while (true) {
    PairResult pair = stream.value()->next_group_pair();
    // Both a read error and the end of the stream stop the loop; the pairs gathered up to then are
    // returned.
    if (!pair.ok() || !pair.value()) break;
    const DxfPair& p = *pair.value();
    // The pair right after SECTION is taken as the name, whatever its code, and is not stored
    // among the pairs. A name that comes up twice continues the same list.
    if (name_next) {
      current = &sections[p.text];
      name_next = false;
    } else if (p.code == 0 && p.text == "SECTION") {
      name_next = true;
    } else if (p.code == 0 && p.text == "ENDSEC") {
      current = nullptr;
    } else if (current) {
      current->emplace_back(p.code, p.text);
    }
  }
  return sections;
}

// Empty when the summaries agree, else what differs.
inline std::string differences(const DocumentSummary& a, const DocumentSummary& b) {
  std::ostringstream out;
  differ_maps(out, "entities", a.entities_by_type, b.entities_by_type);
  differ_maps(out, "objects of kind", a.objects_by_kind, b.objects_by_kind);
  differ_sets(out, "entity handles", a.entity_handles, b.entity_handles);
  differ_sets(out, "object handles", a.object_handles, b.object_handles);
  differ_maps(out, "table", a.table_names, b.table_names);
  differ_sets(out, "layouts", a.layout_names, b.layout_names);
  return out.str();
}

// The DXF text at the path, read strictly: none when it does not read.
inline CadResult<CadDocument> read_text(const std::string& text, bool recover = false) {
  auto stream = open_dxf_pair_stream(text);
  // A text that does not open as pairs and one that opens but does not read as a drawing both come
  // back as an error in the same result type, so callers check one value.
  if (!stream.ok()) return std::move(stream).error();
  DxfReadRequest request;
  request.recover = recover;
  request.stream = std::move(stream).value();
  return read_dxf_document(std::move(request));
}

// The sample DXF files up to `max_bytes` (ASCII or binary, .dxf or .dxfb), in
// path order.
inline std::vector<std::filesystem::path> sample_dxf_files(const std::filesystem::path& root,
                                                           std::uintmax_t max_bytes) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::string extension = it->path().extension().string();
    // Lower-casing the extension lets names such as POLI-ALL210_12.DXF through. The cast to
    // unsigned char is needed because tolower is undefined for negative char values.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!it->is_regular_file() || (extension != ".dxf" && extension != ".dxfb")) continue;
    // A separate error code keeps a failed size query from ending the walk: the loop condition
    // tests ec, so storing the error there would drop all the files still to come.
    std::error_code size_ec;
    const std::uintmax_t size = std::filesystem::file_size(it->path(), size_ec);
    // The limit is inclusive: with 100 * 1024, a file of 102400 bytes is taken and one of 102401
    // is not.
    if (size_ec || size > max_bytes) continue;
    files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

inline std::optional<std::string> file_text(const std::filesystem::path& path) {
  // The limit is 256 shifted left by 20 bits, 268435456 bytes or 256 MiB. Any failure to read
  // becomes an empty optional without its reason, and the sweeps skip such a file.
  auto bytes = vorn::read_file_bounded(path, 256u << 20);
  if (!bytes.ok()) return std::nullopt;
  return std::move(*bytes);
}

}  // namespace kestrand::sweep
