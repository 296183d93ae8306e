// The class list brought in line with the records before a DWG write: classes
// for the surface kinds and other class-based entity kinds present, the list rebuilt for a release other than the
// source one, and built-in classes for objects whose class is missing.
#pragma once

#include "document/cad_document.h"
#include "document/export_view.h"

namespace kestrand {

// Every release: a class for each surface kind present that has none.
void add_surface_classes(ExportView& view);
// Every release: the built-in class of each class-based entity kind present
// that has none, so no entity record goes out under a fallback type code.
void add_builtin_entity_classes(ExportView& view);
// Targets up to AC1024 read from another release: the supported classes
// renumbered from 500, then the classes of the records present.
void rebuild_classes_for_release(CadDocument& document);
// Targets up to AC1015: built-in classes for objects whose class is missing.
void add_builtin_object_classes(CadDocument& document);

}  // namespace kestrand
