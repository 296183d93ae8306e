// The DWG entity body readers on arbitrary bytes. The first byte picks the
// reader, the second the release, the next two where the bytes are cut into
// the main, text and handle streams of the record's MergedReader.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/hatch_paths.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/proxy_entity.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/surface_records.h"

namespace {

using namespace kestrand;

// The second input byte is reduced modulo the length of this array, so entries can be added or
// removed without touching the selection. Reordering them changes which release a stored input
// selects.
constexpr DwgVersion kVersions[] = {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1018,
                                    DwgVersion::AC1021, DwgVersion::AC1024, DwgVersion::AC1027,
                                    DwgVersion::AC1032};

// Copies the slice into a vector of its own. Each stream then ends at its own last byte, and a
// read past that end cannot quietly continue into the bytes of the neighbouring stream.
BitReader stream_over(std::span<const std::uint8_t> bytes, DwgVersion version) {
  return BitReader(make_dwg_bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end())), version);
}

// Runs one reader per input, chosen by which % 59; 200, for example, gives 23 and so read_attdef.
// Results are dropped, since only the reading itself is under test. The whole byte is passed in,
// not the remainder, because several cases take further arguments from its top bit or its full
// value. Adding a case means raising the modulus, or the new case is never reached.
void run_reader(std::uint8_t which, MergedReader& r, DwgVersionClass c, DwgVersion v) {
  switch (which % 59) {
    case 0: { Line o; DwgObjectReader::read_line(o, r, c); break; }
    case 1: { Arc o; DwgObjectReader::read_arc(o, r); break; }
    case 2: { Circle o; DwgObjectReader::read_circle(o, r); break; }
    case 3: { Point o; DwgObjectReader::read_point(o, r); break; }
    case 4: { Ellipse o; DwgObjectReader::read_ellipse(o, r); break; }
    case 5: { Solid o; DwgObjectReader::read_solid(o, r); break; }
    case 6: { Face3D o; DwgObjectReader::read_3dface(o, r, c); break; }
    case 7: { Shape o; DwgObjectReader::read_shape(o, r); break; }
    case 8: { Vertex2DRecord o; DwgObjectReader::read_vertex_2d(o, r, c); break; }
    case 9: { Vertex3DRecord o; DwgObjectReader::read_vertex_3d(o, r); break; }
    case 10: { PfaceFaceRecord o; DwgObjectReader::read_pface_face(o, r); break; }
    case 11: { Polyline2DRecord o; DwgObjectReader::read_polyline_2d(o, r, c); break; }
    case 12: (void)DwgObjectReader::read_polyline_3d(r, c); break;
    case 13: (void)DwgObjectReader::read_polyline_pface(r, c); break;
    case 14: { PolylineMeshRecord o; DwgObjectReader::read_polyline_mesh(o, r, c); break; }
    // This reader and the hatch reader take a flag that gets a case number for each value, so both
    // forms are reached without using the top bit.
    case 15: { LwPolylineRecord o; DwgObjectReader::read_lwpolyline(o, r, c, false); break; }
    case 16: { LwPolylineRecord o; DwgObjectReader::read_lwpolyline(o, r, c, true); break; }
    case 17: { InsertRecord o; DwgObjectReader::read_insert(o, r, c); break; }
    case 18: { MInsertRecord o; DwgObjectReader::read_minsert(o, r, c); break; }
    case 19: { MTextRecord o; DwgObjectReader::read_mtext(o, r, c, v); break; }
    case 20: { MTextRecord o; DwgObjectReader::read_embedded_mtext(o, r, v); break; }
    case 21: { TextDataRecord o; DwgObjectReader::read_text(o, r, c); break; }
    case 22: { AttributeRecord o; DwgObjectReader::read_attrib(o, r, c, v); break; }
    case 23: { AttributeRecord o; DwgObjectReader::read_attdef(o, r, c, v); break; }
    case 24: { DimensionOrdinateRecord o; DwgObjectReader::read_dimension_ordinate(o, r, c); break; }
    case 25: { DimensionLinearRecord o; DwgObjectReader::read_dimension_linear(o, r, c); break; }
    case 26: { DimensionAlignedRecord o; DwgObjectReader::read_dimension_aligned(o, r, c); break; }
    case 27: { DimensionAngular3PointRecord o; DwgObjectReader::read_dimension_angular_3point(o, r, c); break; }
    case 28: { DimensionAngular2LineRecord o; DwgObjectReader::read_dimension_angular_2line(o, r, c); break; }
    case 29: { DimensionRadialRecord o; DwgObjectReader::read_dimension_radial(o, r, c); break; }
    case 30: { ArcDimensionRecord o; DwgObjectReader::read_arc_dimension(o, r, c); break; }
    case 31: { LargeRadialDimensionRecord o; DwgObjectReader::read_large_radial_dimension(o, r, c); break; }
    case 32: { ViewportRecord o; DwgObjectReader::read_viewport(o, r, c); break; }
    case 33: { HatchBody o; DwgObjectReader::read_hatch(o, r, c, false); break; }
    case 34: { HatchBody o; DwgObjectReader::read_hatch(o, r, c, true); break; }
    // Four byte values lead here: 35, 94, 153 and 212. The last two have the top bit set and pass
    // true, so both values of the flag can be reached. The other cases that test 0x80 work the
    // same way.
    case 35: (void)read_mpolygon_loop(r, (which & 0x80) != 0); break;
    case 36: { SplineRecord o; DwgObjectReader::read_spline(o, r, c, v); break; }
    case 37: { LeaderRecord o; DwgObjectReader::read_leader(o, r, c, v); break; }
    case 38: { ToleranceRecord o; DwgObjectReader::read_tolerance(o, r, c); break; }
    case 39: { RasterBody o; DwgObjectReader::read_raster_entity(o, r, c); break; }
    case 40: { UnderlayBody o; DwgObjectReader::read_underlay(o, r); break; }
    case 41: { MLineRecord o; DwgObjectReader::read_mline(o, r); break; }
    case 42: { MeshBody o; DwgObjectReader::read_mesh(o, r, 1000, 100000); break; }
    case 43: { LightBody o; DwgObjectReader::read_light(o, r, (which & 0x80) != 0); break; }
    case 44: { Ole2FrameBody o; DwgObjectReader::read_ole2frame(o, r, c); break; }
    case 45: { OleFrameRecord o; DwgObjectReader::read_oleframe(o, r, c); break; }
    case 46: {
      ProxyEntityResult o;
      // The owner handle is the fixed one set on the reader before the dispatch, not a value taken
      // from the input.
      DwgObjectReader::read_proxy_entity(o, r, c, v, {1, 2, 3}, r.owner_handle);
      break;
    }
    // The end limit lies 4096 bits, or 512 bytes, past the current position whatever the stream's
    // length, so with a short main stream it points beyond the data.
    case 47: (void)DwgObjectReader::read_acis_data(r, which & 0x80 ? 1 : 0, r.main().bit_position() + 4096); break;
    case 48: (void)DwgObjectReader::read_modeler_geometry(r, c, v, (which & 0x80) != 0); break;
    // The last argument grows with the selecting byte: 49, 108, 167 and 226 give 3136, 6912, 10688
    // and 14464.
    case 49: (void)DwgObjectReader::read_embedded_modeler_payload(r, c, v, static_cast<std::int64_t>(which) * 64); break;
    case 50: (void)DwgObjectReader::read_history_modeler_payload(r, c, v); break;
    case 51: (void)read_hatch_boundary_path(r, c, which & 0x80 ? 2 : 0, true); break;
    case 52: { MultiLeaderRecord o; DwgObjectReader::read_multileader(o, r, c, v); break; }
    // The four bytes that select this case, 53, 112, 171 and 230, give 4, 0, 3 and 6 for the last
    // argument, with the flag set for the last two.
    case 53: (void)DwgObjectReader::read_surface(r, c, v, (which & 0x80) != 0, static_cast<std::uint8_t>(which % 7)); break;
    case 54: { ExtendedRText o; DwgObjectReader::read_rtext(o, r); break; }
    case 55: { ExtendedArcAlignedText o; DwgObjectReader::read_arc_aligned_text(o, r); break; }
    case 56: (void)DwgObjectReader::read_surface_profile(r, c, v); break;
    case 57: { PointCloudRecord o; DwgObjectReader::read_pointcloud(o, r, c, v); break; }
    // Only remainder 58 arrives here, as 0 to 57 have cases of their own.
    default: { PointCloudExRecord o; DwgObjectReader::read_pointcloud_ex(o, r); break; }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Four control bytes are needed. An input of exactly four is accepted and gives an empty body,
  // so the reader starts on empty streams.
  if (size < 4) return 0;
  const std::uint8_t which = data[0];
  const DwgVersion version = kVersions[data[1] % std::size(kVersions)];
  const std::span<const std::uint8_t> body(data + 4, size - 4);
  // Cut points as fractions (of 255) of the body.
  const std::size_t main_end = body.size() * data[2] / 255;
  // Taken as a fraction of what main leaves over, so text_end can neither fall before main_end nor
  // pass the end of the body, and the slices below stay in range. A body of 100 bytes with control
  // bytes 128 and 51 gives main_end 50 and text_end 50 + 50 * 51 / 255 = 60, which leaves 40 bytes
  // for handles.
  const std::size_t text_end = main_end + (body.size() - main_end) * data[3] / 255;
  std::optional<BitReader> text;
  // Releases before AC1021 get no text stream. The bytes between main_end and text_end then go to
  // no stream at all; they are not added to main or handles.
  if (version_at_least(version, DwgVersion::AC1021)) text = stream_over(body.subspan(main_end, text_end - main_end), version);
  MergedReader reader(stream_over(body.first(main_end), version), std::move(text),
                      stream_over(body.subspan(text_end), version));
  // Set before the dispatch because the proxy entity case reads it back from the reader.
  reader.owner_handle = 0x100;
  run_reader(which, reader, dwg_version_class(version), version);
  return 0;
}
