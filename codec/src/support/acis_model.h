// Reading and editing a parsed ACIS model: single-token accessors, the placement
// transform, reference points of a solid, transform records, record order for
// output, and the DXF text form of SAT data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/matrix4.h"
#include "core/vector3.h"
#include "entities/acis_data.h"

namespace kestrand {

// Token accessors.
std::optional<std::int64_t> sab_value_as_integer(const AcisToken& token);
std::optional<double> sab_value_is_numeric(const AcisToken& token);
std::optional<std::string_view> sab_value_as_str(const AcisToken& token);
// True for a true or false token and for a token whose text (a word, an
// enumeration word, a SAB brace or counted text) is exactly F, I or T.
bool acis_token_is_logical(const AcisToken& token);
// The SAT text of a raw SAB value (numbers, texts, braces, or "<sab:TT:n>").
std::string sab_value_text(const AcisToken& token);

AcisTransform read_acis_transform(const AcisModel& model);
std::optional<AcisModel> parse_acis_data_for_transform(const AcisData& acis);
// The translation of the placement transform, when the model has a "transform" record.
std::optional<Vector3> load_acis_model(const AcisData& acis);
// The centre of the model's vertex points, placed by its transform.
std::optional<Vector3> load_acis_model_checked(const AcisData& acis);
// Rewrites SAB written by this codec; any other data comes back unchanged.
std::vector<std::uint8_t> normalize_own_sab(const AcisData& acis);

// Record edits before output.
void add_acis_transform_record(AcisModel& model, const std::array<double, 9>& a, const Vector3& t, double s);
bool keep_acis_record_for_write(const AcisRecord& record);
void prepare_acis_model_for_write(AcisModel& model);
std::optional<std::vector<AcisToken>> acis_trailing_tokens(const AcisRecord& record);
// A completed and possibly reordered copy, or none when the model is written as it is.
std::optional<AcisModel> reorder_acis_records(const AcisModel& model);
// The token as the SAB record writer copies it: "in" becomes false, "out" true.
AcisToken copy_token_for_sab(const AcisToken& token);

// SAT text as AcisData keeps it: LF line ends, the end-marker line and all
// after it left out.
std::string sat_text_body(std::string_view text);
std::string encode_dxf_acis_text(std::string_view text, bool caret);
std::string decode_dxf_acis_text(std::string_view text, bool caret);

// Composes the matrix into the payload's placement transform and writes the
// payload back in its current form; empty or unparsable data stays unchanged.
void transform_acis_data(AcisData& acis, const Matrix4& m);

}  // namespace kestrand
