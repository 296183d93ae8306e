// Layout of the DWG classes section per release.
#include "document/classes_section.h"

namespace kestrand {

// Maps a DWG release to the settings its classes section is written with: a version class, the
// version handed to the writer and two flags. A value without a case gets the same layout as
// Unknown, so the lookup cannot fail.
ClassSectionLayout class_section_layout(DwgVersion version) {
  switch (version) {
    case DwgVersion::Unknown: return {2, DwgVersion::Unknown, false, false};
    case DwgVersion::AC1009: return {0, version, false, false};
    case DwgVersion::AC1012:
    case DwgVersion::AC1014: return {1, version, false, false};
    case DwgVersion::AC1015: return {2, version, false, false};
    case DwgVersion::AC1018: return {3, version, true, false};
    case DwgVersion::AC1021: return {4, version, true, true};
    case DwgVersion::AC1024:
    case DwgVersion::AC1027:
    case DwgVersion::AC1032: return {5, version, true, true};
  }
  return {2, DwgVersion::Unknown, false, false};
}

}  // namespace kestrand
