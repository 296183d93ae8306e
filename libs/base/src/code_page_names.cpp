// The table of code-page names.
#include "vorn/base/code_page_names.h"

namespace vorn {

namespace {

using K = NamedCodePageKind;
using E = TextEncoding;

// Names both readers know, then the codec's own labels, then the tag reader's.
constexpr NamedCodePage kNamedCodePages[] = {
    {"ansi_1252", K::Encoding, E::Windows1252, 0, true, true},
    {"iso8859-1", K::Encoding, E::Windows1252, 0, true, true},
    {"iso_8859-1", K::Encoding, E::Windows1252, 0, true, true},
    {"ansi_874", K::Encoding, E::Windows874, 0, true, true},
    {"ansi_1250", K::Encoding, E::Windows1250, 0, true, true},
    {"ansi_1251", K::Encoding, E::Windows1251, 0, true, true},
    {"ansi_1253", K::Encoding, E::Windows1253, 0, true, true},
    {"ansi_1254", K::Encoding, E::Windows1254, 0, true, true},
    {"iso8859-9", K::Encoding, E::Windows1254, 0, true, true},
    {"iso_8859-9", K::Encoding, E::Windows1254, 0, true, true},
    {"ansi_1255", K::Encoding, E::Windows1255, 0, true, true},
    {"ansi_1256", K::Encoding, E::Windows1256, 0, true, true},
    {"ansi_1257", K::Encoding, E::Windows1257, 0, true, true},
    {"ansi_1258", K::Encoding, E::Windows1258, 0, true, true},
    {"iso8859-2", K::Encoding, E::Iso8859_2, 0, true, true},
    {"iso_8859-2", K::Encoding, E::Iso8859_2, 0, true, true},
    {"iso8859-3", K::Encoding, E::Iso8859_3, 0, true, true},
    {"iso_8859-3", K::Encoding, E::Iso8859_3, 0, true, true},
    {"iso8859-4", K::Encoding, E::Iso8859_4, 0, true, true},
    {"iso_8859-4", K::Encoding, E::Iso8859_4, 0, true, true},
    {"iso8859-5", K::Encoding, E::Iso8859_5, 0, true, true},
    {"iso_8859-5", K::Encoding, E::Iso8859_5, 0, true, true},
    {"iso8859-6", K::Encoding, E::Iso8859_6, 0, true, true},
    {"iso_8859-6", K::Encoding, E::Iso8859_6, 0, true, true},
    {"iso8859-7", K::Encoding, E::Iso8859_7, 0, true, true},
    {"iso_8859-7", K::Encoding, E::Iso8859_7, 0, true, true},
    {"iso8859-8", K::Encoding, E::Iso8859_8, 0, true, true},
    {"iso_8859-8", K::Encoding, E::Iso8859_8, 0, true, true},
    {"iso8859-15", K::Encoding, E::Iso8859_15, 0, true, true},
    {"iso_8859-15", K::Encoding, E::Iso8859_15, 0, true, true},
    {"mac-roman", K::Encoding, E::Macintosh, 0, true, true},
    {"dos866", K::Encoding, E::Ibm866, 0, true, true},
    {"dos932", K::Encoding, E::ShiftJis, 0, true, true},
    {"ansi_932", K::Encoding, E::ShiftJis, 0, true, true},
    {"gb2312", K::Encoding, E::Gbk, 0, true, true},
    {"ansi_936", K::Encoding, E::Gbk, 0, true, true},
    {"big5", K::Encoding, E::Big5, 0, true, true},
    {"ansi_950", K::Encoding, E::Big5, 0, true, true},
    {"korean", K::Encoding, E::EucKr, 0, true, true},
    {"ansi_949", K::Encoding, E::EucKr, 0, true, true},
    {"johab", K::Johab, E::Windows1252, 0, true, true},
    {"dos437", K::Oem, E::Windows1252, 437, true, true},
    {"dos850", K::Oem, E::Windows1252, 850, true, true},
    {"dos852", K::Oem, E::Windows1252, 852, true, true},
    {"dos855", K::Oem, E::Windows1252, 855, true, true},
    {"dos857", K::Oem, E::Windows1252, 857, true, true},
    {"dos860", K::Oem, E::Windows1252, 860, true, true},
    {"dos861", K::Oem, E::Windows1252, 861, true, true},
    {"dos863", K::Oem, E::Windows1252, 863, true, true},
    {"dos864", K::Oem, E::Windows1252, 864, true, true},
    {"dos865", K::Oem, E::Windows1252, 865, true, true},
    {"dos869", K::Oem, E::Windows1252, 869, true, true},
    {"dos950", K::Encoding, E::Big5, 0, true, false},
    {"koi8-r", K::Encoding, E::Koi8R, 0, true, false},
    {"koi8-u", K::Encoding, E::Koi8U, 0, true, false},
    {"iso8859-10", K::Encoding, E::Iso8859_10, 0, true, false},
    {"iso_8859-10", K::Encoding, E::Iso8859_10, 0, true, false},
    {"iso8859-13", K::Encoding, E::Iso8859_13, 0, true, false},
    {"iso_8859-13", K::Encoding, E::Iso8859_13, 0, true, false},
    {"iso8859-14", K::Encoding, E::Iso8859_14, 0, true, false},
    {"iso_8859-14", K::Encoding, E::Iso8859_14, 0, true, false},
    {"utf8", K::Utf8, E::Windows1252, 0, false, true},
    {"utf_8", K::Utf8, E::Windows1252, 0, false, true},
    {"unicode", K::Utf8, E::Windows1252, 0, false, true},
    {"ascii", K::Encoding, E::Windows1252, 0, false, true},
    {"macintosh", K::Encoding, E::Macintosh, 0, false, true},
    {"shift_jis", K::Encoding, E::ShiftJis, 0, false, true},
    {"gbk", K::Encoding, E::Gbk, 0, false, true},
    {"ksc5601", K::Encoding, E::EucKr, 0, false, true},
    {"ansi_1361", K::Johab, E::Windows1252, 0, false, true},
    {"dos720", K::Oem, E::Windows1252, 720, false, true},
    {"dos737", K::Oem, E::Windows1252, 737, false, true},
    {"dos775", K::Oem, E::Windows1252, 775, false, true},
};

}  // namespace

// The span views a constant static array, so it stays valid for the whole run and nothing is
// copied. Rows are not sorted by name, which rules out a binary search, and names are stored in
// lower case, so "ANSI_1252" matches only after folding or with a comparison that ignores case.
// Read the kind before the encoding: Johab, Oem and Utf8 rows carry Windows1252 merely as a
// filler, and "dos437" is identified by its number 437, which is 0 in rows of the other kinds.
// Several names can share one encoding, so a search by encoding meets "ansi_1252" before
// "iso8859-1".
std::span<const NamedCodePage> named_code_pages() { return kNamedCodePages; }

}  // namespace vorn
