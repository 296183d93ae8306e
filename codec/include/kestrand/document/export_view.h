// ExportView: the copy-on-write view a writer works on. Reading steps use the
// caller's document; the first step that must change it makes one full copy
// (which shares the entities), and every later step works on that copy. The
// caller's document is never changed.
#pragma once

#include <optional>
#include <utility>

#include "kestrand/document/cad_document.h"

namespace kestrand {

class ExportView {
 public:
  explicit ExportView(const CadDocument& document) : m_original(&document) {}
  // A view that starts as its own copy (one a preparation step already made).
  ExportView(std::in_place_t, CadDocument owned) : m_original(nullptr), m_copy(std::move(owned)) {}

  const CadDocument& get() const { return m_copy ? *m_copy : *m_original; }
  // The writer's own copy, made on first use.
  CadDocument& mut() {
    if (!m_copy) m_copy.emplace(*m_original);
    return *m_copy;
  }
  bool copied() const { return m_copy.has_value(); }

 private:
  const CadDocument* m_original;
  std::optional<CadDocument> m_copy;
};

// Re-keys stale tables and gives table records without a handle one, copying
// the document only when one of the two has something to do.
inline void prepare_tables_for_export(ExportView& view) {
  if (view.get().tables_need_rekey()) view.mut().rekey_tables();
  if (view.get().has_unassigned_handles()) view.mut().assign_missing_handles();
}

}  // namespace kestrand
