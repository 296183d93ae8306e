/*
 * Checks how a HEADER section is read into a document, from the frame around the section to the
 * rule that governs each value. The rule table drives three sweeps: one reads a value through the
 * rules, one changes each field and looks at the name the writer puts it under, and one compares
 * the fields pair by pair. The other cases pass short texts to read_header, which returns the
 * document, the error text and the next pair in the stream. Reading starts from a new document, so
 * a value that is not taken shows as that document's default.
 */
#include "io/dxf/reader/section_reader/header_section.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include <map>
#include <set>

#include "../writer/writer_test_support.h"
#include "io/dxf/writer/section_writer.h"
#include "reader_frame_streams.h"

namespace kestrand {
namespace {

using reader_testing::dxf_text;
using reader_testing::GroupLine;
using reader_testing::TextStream;

// The document starts as a new one, so fields that the text does not reach hold their defaults.
// The after pair has code -1 at the end of the stream and -2 on a stream error.
struct HeaderRead {
  CadDocument document = new_document();
  std::string error;
  std::pair<std::int32_t, std::string> after;
};

// Reads a HEADER section made of the groups, then notes the pair after it.
HeaderRead read_header(std::string text) {
  // The section reader works on the same stream that next() reads afterwards, so the after pair
  // shows how far the section reader went. The document is returned even after an error, which
  // lets a case check what had been stored by then.
  HeaderRead out;
  TextStream stream(std::move(text));
  DxfSectionReader reader(*stream);
  CadResult<void> result = read_header_section(reader, out.document);
  if (!result.ok()) out.error = result.error().message();
  out.after = stream.next();
  return out;
}

HeaderRead read_header(std::initializer_list<GroupLine> groups) { return read_header(dxf_text(groups)); }

// Each recognised name with a value its rule takes lands in its own field.
TEST(ReaderHeader, EveryVariableReachesItsField) {
  // The size is pinned, so adding or removing a rule fails here until the number is changed with
  // it.
  ASSERT_EQ(header_variable_rules().size(), 274u);
  for (const HeaderVariableRule& rule : header_variable_rules()) {
    const std::string name(rule.name);
    SCOPED_TRACE(name);
    // Wraps one value between its name and ENDSEC. ENDSEC is the last pair, so code -1 afterwards
    // proves that the section was read to its end without an error.
    const auto read_one = [&](std::initializer_list<GroupLine> value) {
      std::string text = dxf_text({{9, name}});
      text += dxf_text(value);
      text += dxf_text({{0, "ENDSEC"}});
      HeaderRead r = read_header(text);
      EXPECT_EQ(r.error, "");
      EXPECT_EQ(r.after.first, -1);
      return r;
    };
    // The argument is a null pointer that only carries the type T. The result points into the
    // document passed in, so the HeaderRead must stay alive while it is used. If the rule's field
    // has another type, a failure is recorded and null is returned, which is why callers test the
    // pointer first.
    const auto header_field = [&](auto* type_tag, CadDocument& document) {
      using T = std::remove_pointer_t<decltype(type_tag)>;
      // get_if gives a pointer to the member pointer held in the variant, hence the two stars when
      // it is applied to the header.
      const auto* member = std::get_if<T HeaderVariables::*>(&rule.field);
      EXPECT_NE(member, nullptr) << "field type";
      return member ? &(document.header.**member) : nullptr;
    };
    // Works as header_field does, but the view settings are optional and must have been created by
    // the read. The second test of has_value is needed because EXPECT does not stop the function,
    // and an empty optional must not be dereferenced.
    const auto view_field = [&](auto* type_tag, CadDocument& document) {
      using T = std::remove_pointer_t<decltype(type_tag)>;
      const auto* member = std::get_if<T HeaderViewSettings::*>(&rule.field);
      EXPECT_NE(member, nullptr) << "field type";
      EXPECT_TRUE(document.header.view_settings.has_value());
      return member && document.header.view_settings ? &(*document.header.view_settings.*(*member)) : nullptr;
    };
    // There is no default label, so a compiler that warns about unhandled enumerators will point
    // here when a rule is added.
    switch (rule.rule) {
      case HeaderRule::Real:
      case HeaderRule::Angle: {
        HeaderRead r = read_one({{40, "0.75"}});
        const double* value = header_field(static_cast<double*>(nullptr), r.document);
        if (value) {
          // Angles arrive in degrees and are kept in radians: 0.75 becomes about 0.01309. The
          // comparison allows for rounding, since the reader may multiply and divide in another
          // order.
          EXPECT_DOUBLE_EQ(*value, rule.rule == HeaderRule::Angle ? 0.75 * std::numbers::pi / 180 : 0.75);
        }
        break;
      }
      case HeaderRule::ClampedReal: {
        // 0.25 lies between the limits 0 and 1, so clamping must leave it alone. ValueRules covers
        // values outside them.
        HeaderRead r = read_one({{40, "0.25"}});
        if (const double* value = header_field(static_cast<double*>(nullptr), r.document)) {
          EXPECT_EQ(*value, 0.25);
        }
        break;
      }
      case HeaderRule::Int16:
      case HeaderRule::Character: {
        // 44 is an ordinary small integer and also the code of a comma, so one value serves both
        // rules, which store into the same type.
        HeaderRead r = read_one({{70, "44"}});
        if (const auto* value = header_field(static_cast<std::int16_t*>(nullptr), r.document)) {
          EXPECT_EQ(*value, 44);
        }
        break;
      }
      case HeaderRule::Int16Clamp2: {
        // 2 is the upper limit itself and must pass unchanged. ValueRules shows 5 and -3 being
        // pulled back to 2 and 0.
        HeaderRead r = read_one({{70, "2"}});
        if (const auto* value = header_field(static_cast<std::int16_t*>(nullptr), r.document)) {
          EXPECT_EQ(*value, 2);
        }
        break;
      }
      case HeaderRule::Int32: {
        HeaderRead r = read_one({{90, "100000"}});
        if (const auto* value = header_field(static_cast<std::int32_t*>(nullptr), r.document)) {
          EXPECT_EQ(*value, 100000);
        }
        break;
      }
      case HeaderRule::Int64: {
        // The value is above 2147483647, so a detour through a 32-bit integer would change it.
        HeaderRead r = read_one({{160, "5000000000"}});
        if (const auto* value = header_field(static_cast<std::int64_t*>(nullptr), r.document)) {
          EXPECT_EQ(*value, 5000000000);
        }
        break;
      }
      case HeaderRule::Text:
      case HeaderRule::CodePage:
      case HeaderRule::TextTwice: {
        // The spaces at both ends belong to the value and must survive the read.
        HeaderRead r = read_one({{1, " Some text "}});
        if (const auto* value = header_field(static_cast<std::string*>(nullptr), r.document)) {
          EXPECT_EQ(*value, " Some text ");
        }
        break;
      }
      case HeaderRule::FlagPositive: {
        // The two lighting switches keep a byte: any positive number is 1.
        HeaderRead on = read_one({{70, "2"}});
        if (const auto* value = header_field(static_cast<std::uint8_t*>(nullptr), on.document)) {
          EXPECT_EQ(*value, 1);
        }
        HeaderRead off = read_one({{70, "0"}});
        if (const auto* value = header_field(static_cast<std::uint8_t*>(nullptr), off.document)) {
          EXPECT_EQ(*value, 0);
        }
        break;
      }
      case HeaderRule::FlagIsOne:
      case HeaderRule::FlagBool:
      case HeaderRule::FlagBoolElseTrue: {
        // Only FlagIsOne is fed an integer pair here. The boolean rules need code 290, because
        // FlagBool reads an integer as false even when it is 1.
        const bool takes_int = rule.rule == HeaderRule::FlagIsOne;
        HeaderRead on = read_one({{takes_int ? 70 : 290, "1"}});
        if (const bool* value = header_field(static_cast<bool*>(nullptr), on.document)) {
          EXPECT_TRUE(*value);
        }
        HeaderRead off = read_one({{takes_int ? 70 : 290, "0"}});
        if (const bool* value = header_field(static_cast<bool*>(nullptr), off.document)) {
          EXPECT_FALSE(*value);
        }
        break;
      }
      case HeaderRule::Colour: {
        HeaderRead r = read_one({{62, "5"}});
        if (const auto* value = header_field(static_cast<CadColor*>(nullptr), r.document)) {
          EXPECT_EQ(*value, CadColor::index(5));
        }
        break;
      }
      case HeaderRule::Point2: {
        HeaderRead r = read_one({{10, "1.5"}, {20, "2.5"}});
        if (const auto* value = header_field(static_cast<HeaderPoint2*>(nullptr), r.document)) {
          EXPECT_EQ(*value, (HeaderPoint2{1.5, 2.5}));
        }
        break;
      }
      case HeaderRule::Point3: {
        HeaderRead r = read_one({{10, "1.5"}, {20, "2.5"}, {30, "3.5"}});
        if (const auto* value = header_field(static_cast<Vector3*>(nullptr), r.document)) {
          EXPECT_EQ(*value, Vector3(1.5, 2.5, 3.5));
        }
        break;
      }
      case HeaderRule::ViewReal:
      case HeaderRule::ViewAngle: {
        HeaderRead r = read_one({{40, "45"}});
        const double* value = view_field(static_cast<double*>(nullptr), r.document);
        if (value) {
          // 45 degrees is a quarter of pi for the angle rule, while the plain rule keeps 45 as it
          // stands.
          EXPECT_DOUBLE_EQ(*value, rule.rule == HeaderRule::ViewAngle ? std::numbers::pi / 4 : 45.0);
        }
        break;
      }
      case HeaderRule::ViewInt16: {
        HeaderRead r = read_one({{70, "9"}});
        if (const auto* value = view_field(static_cast<std::int16_t*>(nullptr), r.document)) {
          EXPECT_EQ(*value, 9);
        }
        break;
      }
      case HeaderRule::ViewPoint2: {
        // A third coordinate is supplied although the field has room for two. It must neither
        // disturb x and y nor stop the section from being read to its end.
        HeaderRead r = read_one({{10, "1"}, {20, "2"}, {30, "3"}});
        if (const auto* value = view_field(static_cast<HeaderPoint2*>(nullptr), r.document)) {
          EXPECT_EQ(*value, (HeaderPoint2{1, 2}));
        }
        break;
      }
      case HeaderRule::ViewPoint3: {
        // The z is left out here and must come back as 0.
        HeaderRead r = read_one({{10, "1"}, {20, "2"}});
        if (const auto* value = view_field(static_cast<Vector3*>(nullptr), r.document)) {
          EXPECT_EQ(*value, Vector3(1, 2, 0));
        }
        break;
      }
      case HeaderRule::SummaryText: {
        HeaderRead r = read_one({{1, "About"}});
        // This field is a member of the document's summary, not of the header, so neither helper
        // above can fetch it. ASSERT is allowed because the test body returns nothing.
        const auto* member = std::get_if<std::string SummaryInfo::*>(&rule.field);
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(r.document.summary_info.**member, "About");
        break;
      }
      case HeaderRule::Version:
      case HeaderRule::HandSeed:
      case HeaderRule::Ignored:
      case HeaderRule::CustomTag:
      case HeaderRule::CustomValue: break;  // their own tests below
    }
  }
}

// The on/off switches follow their own rules by name. "Equal to 1": true for a
// boolean true or the integer 1, false for any other integer. "Boolean": the
// value of a boolean, false for an integer even when it is 1.
TEST(ReaderHeader, SwitchesReadAsEqualToOneOrAsBoolean) {
  // equal_to_one tells the two readings apart: true expects the integer 1 to switch the field on,
  // false expects it to leave the field off.
  struct Case {
    const char* name;
    bool HeaderVariables::*field;
    bool equal_to_one;
  };
  const Case cases[] = {
      {"$PSLTSCALE", &HeaderVariables::psltscale, true}, {"$PLINEGEN", &HeaderVariables::plinegen, true},
      {"$FILLMODE", &HeaderVariables::fillmode, true},   {"$QTEXTMODE", &HeaderVariables::qtextmode, true},
      {"$MIRRTEXT", &HeaderVariables::mirrtext, true},   {"$ATTREQ", &HeaderVariables::attreq, true},
      {"$ATTDIA", &HeaderVariables::attdia, true},       {"$DELOBJ", &HeaderVariables::delobj, true},
      {"$LIMCHECK", &HeaderVariables::limcheck, true},   {"$ORTHOMODE", &HeaderVariables::orthomode, true},
      {"$REGENMODE", &HeaderVariables::regenmode, true}, {"$LWDISPLAY", &HeaderVariables::lwdisplay, false},
      {"$EXTNAMES", &HeaderVariables::extnames, false},  {"$XEDIT", &HeaderVariables::xedit, false},
      {"$OLESTARTUP", &HeaderVariables::olestartup, false},
      {"$WORLDVIEW", &HeaderVariables::worldview, true}, {"$VISRETAIN", &HeaderVariables::visretain, true},
      {"$BLIPMODE", &HeaderVariables::blipmode, true},   {"$SPLFRAME", &HeaderVariables::splframe, true},
      {"$DISPSILH", &HeaderVariables::dispsilh, true},   {"$SOLIDHIST", &HeaderVariables::solidhist, true},
  };
  const auto read_as = [](const char* name, std::int32_t code, const char* value) {
    HeaderRead r = read_header({{9, name}, {code, value}, {0, "ENDSEC"}});
    EXPECT_EQ(r.error, "");
    return r;
  };
  // Only the first check depends on the kind of switch, since 70 with 1 is the one input on which
  // the two readings differ. Every read starts from a new document, so a switch that ignored its
  // value would keep its default and fail either the 290 "1" or the 290 "0" check.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_as(c.name, 70, "1").document.header.*c.field, c.equal_to_one);
    EXPECT_FALSE(read_as(c.name, 70, "2").document.header.*c.field);
    EXPECT_FALSE(read_as(c.name, 70, "0").document.header.*c.field);
    EXPECT_TRUE(read_as(c.name, 290, "1").document.header.*c.field);
    EXPECT_FALSE(read_as(c.name, 290, "0").document.header.*c.field);
  }
}

// The writer names each field on its own. A field set through a name's rule
// must come out under that same name, so a name read into a neighbour's field
// (or a field no name reaches) shows.
TEST(ReaderHeader, EachNameTakesTheFieldTheWriterWritesUnderIt) {
  using Variables = std::map<std::string, std::vector<std::string>>;
  // Turns the written section into a map from variable name to its groups. The groups come as
  // "code|value" text: a 9 starts a new name, a 0 closes the current one, and the others are added
  // to the name last seen.
  const auto written = [](const CadDocument& document) {
    TextWriter writer;
    // The same arguments are used on every call, so two results can differ only through the
    // document.
    SectionWriterContext context(writer, 0x2A5, 0x2A5);
    context.version = DwgVersion::AC1032;
    EXPECT_TRUE(write_header_section(context, document).ok());
    Variables out;
    std::string current;
    for (const std::string& group : writer_test::groups_of(writer.output())) {
      if (group.starts_with("9|")) {
        current = group.substr(2);
        // The bare lookup creates the entry, so a name written without any group still counts as
        // present.
        out[current];
      } else if (group.starts_with("0|")) {
        current.clear();
      } else if (!current.empty()) {
        out[current].push_back(group);
      }
    }
    return out;
  };
  // The view settings are written only when the document holds them.
  const auto new_header = [] {
    // Without this the view variables would be missing from both outputs, and a change to one of
    // them could not be seen.
    CadDocument document = new_document();
    document.header.view_settings.emplace();
    return document;
  };
  const Variables baseline = written(new_header());
  // The names whose groups differ from those of a new document.
  const auto changed_names = [&](const CadDocument& document) {
    // Two passes are needed. The first finds names that are new or carry other groups, the second
    // finds names that were in the baseline but are no longer written.
    std::set<std::string> names;
    const Variables now = written(document);
    for (const auto& [name, groups] : now) {
      const auto before = baseline.find(name);
      if (before == baseline.end() || before->second != groups) names.insert(name);
    }
    for (const auto& [name, groups] : baseline) {
      if (!now.contains(name)) names.insert(name);
    }
    return names;
  };
  // The older name of a variable reads into the field of the newer one.
  const std::map<std::string, std::string> older_names = {{"$DIMFIT", "$DIMATFIT"}};
  // Works backwards from the usual direction: the field is changed directly through the rule's
  // member pointer, and the writer's output then tells which name belongs to it. No text is read
  // here.
  for (const HeaderVariableRule& rule : header_variable_rules()) {
    const std::string name(rule.name);
    SCOPED_TRACE(name);
    // Tries a few values of the field until one changes what is written.
    std::set<std::string> changed;
    // Each attempt starts from a new document, so the changes do not add up: an integer field
    // holding 0 is tried as 1, then -1, then 2. The loop ends at the first attempt that alters the
    // output.
    for (int attempt = 0; attempt < 3 && changed.empty(); ++attempt) {
      CadDocument document = new_header();
      HeaderVariables& h = document.header;
      const double step = attempt == 0 ? 1.625 : attempt == 1 ? -0.375 : 3.0;
      const int int_step = attempt == 0 ? 1 : attempt == 1 ? -1 : 2;
      bool settable = true;
      // The visitor is compiled once for each member type the variant can hold. The branches must
      // be if constexpr, since most of them would not compile for the other types.
      std::visit(
          [&](auto member) {
            using M = decltype(member);
            // Rules without a field hold monostate, so there is nothing to change and the attempts
            // stop.
            if constexpr (std::is_same_v<M, std::monostate>) {
              settable = false;
            } else if constexpr (std::is_same_v<M, std::string SummaryInfo::*>) {
              document.summary_info.*member += attempt == 0 ? "About" : "Other";
            } else {
              // Lists the member types that live in the view settings. A view field of a new type
              // has to be added here, or it would be applied to the header below and fail to
              // compile.
              constexpr bool kView = std::is_same_v<M, double HeaderViewSettings::*> ||
                                     std::is_same_v<M, std::int16_t HeaderViewSettings::*> ||
                                     std::is_same_v<M, Vector3 HeaderViewSettings::*> ||
                                     std::is_same_v<M, HeaderPoint2 HeaderViewSettings::*>;
              // The return type auto& is essential: with a plain auto the changes below would go
              // to a copy and the document would stay as it was.
              auto& field = [&]() -> auto& {
                if constexpr (kView) {
                  return (*h.view_settings).*member;
                } else {
                  return h.*member;
                }
              }();
              using T = std::remove_reference_t<decltype(field)>;
              if constexpr (std::is_same_v<T, double>) {
                field += step;
              } else if constexpr (std::is_same_v<T, bool>) {
                // bool and the byte flag are integral types too, so their branches must come
                // before the general integer branch. Both are flipped, which gives a different
                // value whatever the default is.
                field = !field;
              } else if constexpr (std::is_same_v<T, std::uint8_t>) {
                field = field != 0 ? 0 : 1;
              } else if constexpr (std::is_integral_v<T>) {
                // The sum is computed as int for the narrow types, hence the cast back to the
                // field's own type.
                field = static_cast<T>(field + int_step);
              } else if constexpr (std::is_same_v<T, std::string>) {
                field += attempt == 0 ? "Q" : "R7";
              } else if constexpr (std::is_same_v<T, CadColor>) {
                field = CadColor::index(static_cast<std::uint8_t>(5 + attempt));
              } else if constexpr (std::is_same_v<T, Vector3>) {
                field = Vector3(field.x + step, field.y + 2 * step, field.z + 3 * step);
              } else if constexpr (std::is_same_v<T, HeaderPoint2>) {
                field = HeaderPoint2{field.x + step, field.y + 2 * step};
              }
            }
          },
          rule.field);
      if (!settable) break;
      changed = changed_names(document);
    }
    // The break above left only the attempt loop, so rules without a field are passed over here.
    if (std::holds_alternative<std::monostate>(rule.field)) continue;
    if (changed.empty()) continue;  // a variable this writer leaves out
    const auto older = older_names.find(name);
    // Other names may change along with the expected one, so this asks only that the expected name
    // is among them. For $DIMFIT the name looked for is $DIMATFIT. The set is not empty at this
    // point, which makes begin() valid in the message.
    EXPECT_TRUE(changed.contains(older == older_names.end() ? name : older->second))
        << "written under " << *changed.begin();
  }
}

// No two names share a field, but for the older name of a variable; a name
// whose field is a neighbour's then shows even where no writer reaches it.
TEST(ReaderHeader, EveryNameHasAFieldOfItsOwn) {
  // The pair is in table order, because the loops below look at each pair once with the earlier
  // rule first. Swapping the two rules in the table means swapping them here.
  const std::set<std::pair<std::string, std::string>> sharing = {{"$DIMATFIT", "$DIMFIT"}};
  const std::span<const HeaderVariableRule> rules = header_variable_rules();
  // Every pair is compared directly because pointers to members have equality but no ordering, so
  // they cannot be sorted or kept in a std::set.
  for (std::size_t i = 0; i < rules.size(); ++i) {
    // Two monostate values compare equal and would be reported as shared. Testing one side is
    // enough, as monostate never equals a variant that holds a member.
    if (std::holds_alternative<std::monostate>(rules[i].field)) continue;
    for (std::size_t j = i + 1; j < rules.size(); ++j) {
      if (rules[i].field != rules[j].field) continue;
      EXPECT_TRUE(sharing.contains({std::string(rules[i].name), std::string(rules[j].name)}))
          << rules[i].name << " and " << rules[j].name << " share a field";
    }
  }
}

TEST(ReaderHeader, SectionFrame) {
  const HeaderVariables defaults = new_document().header;
  // ENDSEC as the first pair ends the section at once: the header stays at its defaults and the
  // name behind it is still in the stream.
  HeaderRead r = read_header({{0, "ENDSEC"}, {9, "$LTSCALE"}, {40, "3"}});
  EXPECT_EQ(r.document.header, defaults);
  EXPECT_EQ(r.after, (std::pair<std::int32_t, std::string>{9, "$LTSCALE"}));

  // A 0 pair other than ENDSEC does not end the section, and a stream that stops without ENDSEC is
  // not an error.
  r = read_header({{0, "SECTION"}, {9, "$LTSCALE"}, {40, "3"}});  // ends with the stream
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.document.header.ltscale, 3.0);

  // Unknown and lower-case names are skipped with their pairs.
  r = read_header({{9, "$acadver"}, {1, "AC1009"}, {40, "9"}, {9, "$NOT_A_VARIABLE_AT_ALL"}, {40, "7"},
                   {9, "$LTSCALE"}, {40, "2"}, {0, "ENDSEC"}});
  EXPECT_EQ(r.document.header.ltscale, 2.0);
  EXPECT_EQ(r.document.version, DwgVersion::AC1032);  // the new document's

  // Skipping an unknown variable stops at the section's end: the pair after
  // 0 ENDSEC is left for the section loop.
  r = read_header({{9, "$NOT_KNOWN"}, {40, "1"}, {0, "ENDSEC"}, {0, "SECTION"}});
  EXPECT_EQ(r.after, (std::pair<std::int32_t, std::string>{0, "SECTION"}));

  // A stream error is returned; what was read stays.
  r = read_header(dxf_text({{9, "$LTSCALE"}, {40, "4"}}) + "9\n");
  EXPECT_EQ(r.error, "Parse error: Unexpected EOF after code 9 at line 5");
  EXPECT_EQ(r.document.header.ltscale, 4.0);
}

TEST(ReaderHeader, NamePairIsNeverAValue) {
  // The second name is read as its own variable; the first keeps its value.
  HeaderRead r = read_header({{9, "$CLAYER"}, {9, "$LTSCALE"}, {40, "2"}, {0, "ENDSEC"}});
  // Had the second name been taken as the value, the layer would be "$LTSCALE" and the scale would
  // never be set.
  EXPECT_EQ(r.document.header.clayer, "0");
  EXPECT_EQ(r.document.header.ltscale, 2.0);

  // The same holds in the middle of a point. $LIMMIN has only its x when the next name arrives,
  // and that name has to be handed back or both coordinates of $LIMMAX would be skipped.
  r = read_header({{9, "$LIMMIN"}, {10, "1"}, {9, "$LIMMAX"}, {10, "5"}, {20, "6"}, {0, "ENDSEC"}});
  EXPECT_EQ(r.document.header.limmin, (HeaderPoint2{1, 0}));
  EXPECT_EQ(r.document.header.limmax, (HeaderPoint2{5, 6}));
}

TEST(ReaderHeader, Points) {
  // The missing z comes out as 1e20 rather than 0, and the name met in its place still starts
  // $LTSCALE.
  HeaderRead r = read_header({{9, "$EXTMIN"}, {10, "1"}, {20, "2"}, {9, "$LTSCALE"}, {40, "2"}});
  EXPECT_EQ(r.document.header.extmin, Vector3(1, 2, 1e20));
  EXPECT_EQ(r.document.header.ltscale, 2.0);

  // The code, not the order, selects the coordinate: 120 comes first but sets y, and 110 sets x.
  // The z text is not a number, so z ends as -1e20.
  r = read_header({{9, "$EXTMAX"}, {120, "2"}, {110, "1"}, {130, "x"}, {0, "ENDSEC"}});
  EXPECT_EQ(r.document.header.extmax, Vector3(1, 2, -1e20));

  // The 2D reader uses exactly two pairs; a third is left for the loop.
  r = read_header({{9, "$LIMMIN"}, {20, "2"}, {10, "1"}, {30, "3"}, {9, "$LTSCALE"}, {40, "5"}});
  // The codes decide here too, with y arriving before x. The leftover 30 pair must not keep
  // $LTSCALE from being read.
  EXPECT_EQ(r.document.header.limmin, (HeaderPoint2{1, 2}));
  EXPECT_EQ(r.document.header.ltscale, 5.0);

  // A single view variable creates the whole record, so the fields that were not in the text must
  // hold usable defaults.
  r = read_header({{9, "$VIEWCTR"}, {10, "4"}, {20, "5"}, {0, "ENDSEC"}});
  ASSERT_TRUE(r.document.header.view_settings.has_value());
  EXPECT_EQ(r.document.header.view_settings->viewctr, Vector3(4, 5, 0));
  EXPECT_EQ(r.document.header.view_settings->viewsize, 10.0);
  EXPECT_EQ(r.document.header.view_settings->ucsicon, 3);

  // A view variable whose value is not taken creates no record.
  r = read_header({{9, "$VIEWSIZE"}, {70, "4"}, {0, "ENDSEC"}});
  EXPECT_FALSE(r.document.header.view_settings.has_value());
}

TEST(ReaderHeader, ValueRules) {
  // The check is a std::function because some lambdas capture the defaults and others capture
  // nothing, and the table needs one type for both.
  struct Case {
    const char* name;
    GroupLine value;
    std::function<bool(const HeaderVariables&)> check;
  };
  // A check against d means that the value was refused and the default stayed. The lambdas hold d
  // by reference, so it has to be declared before the table and live as long.
  const HeaderVariables d = new_document().header;
  // Rules treat values out of range differently. $SKPOLY clamps 5 to 2, while $SKTOLERANCE turns
  // inf and nan into 0.5 instead of a limit. $DIMDSEP keeps the low byte, so 300 - 256 = 44 is a
  // comma, but 70000 exceeds 16 bits and is refused. Colour -5 becomes index 5, and 300 becomes
  // index 7. $HANDSEED is hexadecimal: 20000 is 2 * 65536 = 131072, and the 17-digit value is
  // 2^64, one more than 64 bits can hold.
  const Case cases[] = {
      {"$ANGBASE", {50, "90"}, [](const HeaderVariables& h) { return h.angbase == std::numbers::pi / 2; }},
      {"$DIMTOL", {70, "2"}, [](const HeaderVariables& h) { return !h.dimtol; }},
      {"$DIMTOL", {1, "1"}, [](const HeaderVariables& h) { return !h.dimtol; }},
      {"$DIMTOL", {290, "1"}, [](const HeaderVariables& h) { return h.dimtol; }},
      {"$DIMTOL", {70, "1"}, [](const HeaderVariables& h) { return h.dimtol; }},
      {"$TILEMODELIGHTSYNCH", {70, "-1"}, [](const HeaderVariables& h) { return !h.tilemodelightsynch; }},
      {"$TILEMODELIGHTSYNCH", {1, "0"}, [&](const HeaderVariables& h) { return h.tilemodelightsynch == d.tilemodelightsynch; }},
      {"$XEDIT", {70, "1"}, [](const HeaderVariables& h) { return !h.xedit; }},
      {"$REALWORLDSCALE", {70, "0"}, [](const HeaderVariables& h) { return h.realworldscale; }},
      {"$REALWORLDSCALE", {290, "0"}, [](const HeaderVariables& h) { return !h.realworldscale; }},
      {"$SKPOLY", {70, "5"}, [](const HeaderVariables& h) { return h.skpoly == 2; }},
      {"$SKPOLY", {70, "-3"}, [](const HeaderVariables& h) { return h.skpoly == 0; }},
      {"$SKTOLERANCE", {40, "2.5"}, [](const HeaderVariables& h) { return h.sktolerance == 1.0; }},
      {"$SKTOLERANCE", {40, "-0.5"}, [](const HeaderVariables& h) { return h.sktolerance == 0.0; }},
      {"$SKTOLERANCE", {40, "inf"}, [](const HeaderVariables& h) { return h.sktolerance == 0.5; }},
      {"$SKTOLERANCE", {40, "nan"}, [](const HeaderVariables& h) { return h.sktolerance == 0.5; }},
      {"$DIMDSEP", {70, "44"}, [](const HeaderVariables& h) { return h.dimdsep == ','; }},
      {"$DIMDSEP", {70, "300"}, [](const HeaderVariables& h) { return h.dimdsep == ','; }},
      {"$DIMDSEP", {70, "70000"}, [&](const HeaderVariables& h) { return h.dimdsep == d.dimdsep; }},
      {"$CECOLOR", {62, "256"}, [](const HeaderVariables& h) { return h.cecolor == CadColor::by_layer(); }},
      {"$CECOLOR", {62, "0"}, [](const HeaderVariables& h) { return h.cecolor == CadColor::by_block(); }},
      {"$CECOLOR", {62, "-5"}, [](const HeaderVariables& h) { return h.cecolor == CadColor::index(5); }},
      {"$CECOLOR", {62, "300"}, [](const HeaderVariables& h) { return h.cecolor == CadColor::index(7); }},
      {"$OSMODE", {70, "100000"}, [](const HeaderVariables& h) { return h.osmode == 100000; }},
      {"$LUNITS", {70, "100000"}, [&](const HeaderVariables& h) { return h.lunits == d.lunits; }},
      {"$LTSCALE", {70, "3"}, [&](const HeaderVariables& h) { return h.ltscale == d.ltscale; }},
      {"$OBSCOLOR", {70, "256"}, [](const HeaderVariables& h) { return h.obscolor == 256; }},
      {"$CELWEIGHT", {370, "-3"}, [](const HeaderVariables& h) { return h.celweight == -3; }},
      {"$VIEWTWIST", {40, "30"}, [](const HeaderVariables& h) { return h.viewtwist == 30.0; }},
      {"$REQUIREDVERSIONS", {290, "1"}, [&](const HeaderVariables& h) { return h.requiredversions == d.requiredversions; }},
      {"$HANDSEED", {5, "20000"}, [](const HeaderVariables& h) { return h.handseed == 131072; }},
      {"$HANDSEED", {5, "+ff"}, [](const HeaderVariables& h) { return h.handseed == 255; }},
      {"$HANDSEED", {5, "-1"}, [&](const HeaderVariables& h) { return h.handseed == d.handseed; }},
      {"$HANDSEED", {5, "1G"}, [&](const HeaderVariables& h) { return h.handseed == d.handseed; }},
      {"$HANDSEED", {5, ""}, [&](const HeaderVariables& h) { return h.handseed == d.handseed; }},
      {"$HANDSEED", {5, " 10"}, [&](const HeaderVariables& h) { return h.handseed == d.handseed; }},
      {"$HANDSEED", {5, "10000000000000000"}, [&](const HeaderVariables& h) { return h.handseed == d.handseed; }},
      {"$ACADMAINTVER", {70, "105"}, [&](const HeaderVariables& h) { return h == d; }},
  };
  for (const Case& c : cases) {
    // Each row gets its own document, so an earlier row cannot supply the value a later one
    // expects.
    HeaderRead r = read_header({{9, c.name}, c.value, {0, "ENDSEC"}});
    EXPECT_TRUE(c.check(r.document.header)) << c.name << " " << c.value.code << " " << c.value.value;
  }
  // Both names store into one field, so the one that comes later in the text wins, whichever name
  // it is.
  HeaderRead both = read_header({{9, "$DIMFIT"}, {70, "1"}, {9, "$DIMATFIT"}, {70, "2"}, {0, "ENDSEC"}});
  EXPECT_EQ(both.document.header.dimatfit, 2);
  both = read_header({{9, "$DIMATFIT"}, {70, "2"}, {9, "$DIMFIT"}, {70, "1"}, {0, "ENDSEC"}});
  EXPECT_EQ(both.document.header.dimatfit, 1);
}

TEST(ReaderHeader, VersionAndSummary) {
  // The last saver and the hyperlink base are stored twice, in the header and in the summary. The
  // title goes to the summary only.
  HeaderRead r = read_header({{9, "$ACADVER"}, {1, "AC1015"}, {9, "$LASTSAVEDBY"}, {1, "me"}, {9, "$TITLE"},
                              {1, "Plan"}, {9, "$HYPERLINKBASE"}, {1, "http://x"}, {0, "ENDSEC"}});
  EXPECT_EQ(r.document.version, DwgVersion::AC1015);
  EXPECT_EQ(r.document.header.lastsavedby, "me");
  EXPECT_EQ(r.document.summary_info.last_saved_by, "me");
  EXPECT_EQ(r.document.header.hyperlinkbase, "http://x");
  EXPECT_EQ(r.document.summary_info.hyperlink_base, "http://x");
  EXPECT_EQ(r.document.summary_info.title, "Plan");

  // An unrecognised version replaces the new document's version with Unknown. It is neither
  // ignored nor reported as an error.
  r = read_header({{9, "$ACADVER"}, {1, "AC1099"}, {0, "ENDSEC"}});
  EXPECT_EQ(r.document.version, DwgVersion::Unknown);

  // A tag opens a property and the next value completes it, giving A with 1. The second value has
  // no open tag, so it becomes a property with an empty name. The tag B is still open when the
  // section ends and is kept with an empty value.
  r = read_header({{9, "$CUSTOMPROPERTYTAG"}, {1, "A"}, {9, "$CUSTOMPROPERTY"}, {1, "1"}, {9, "$CUSTOMPROPERTY"},
                   {1, "2"}, {9, "$CUSTOMPROPERTYTAG"}, {1, "B"}, {0, "ENDSEC"}});
  EXPECT_EQ(r.document.summary_info.custom_properties,
            (std::vector<std::pair<std::string, std::string>>{{"A", "1"}, {"", "2"}, {"B", ""}}));
}

TEST(ReaderHeader, CodePageOfTheRestOfTheStream) {
  // A later text written as the two bytes D0 90: in UTF-8 the letter A of the
  // Cyrillic alphabet, in Windows-1251 two other letters.
  const std::string cyrillic_a = "\xD0\x90";
  const std::string in_1251 = "\xD0\xA0\xD1\x92";  // U+0420 and U+0452 as UTF-8
  struct Case {
    const char* name;
    std::initializer_list<GroupLine> groups;
    std::string expected;
  };
  // The page matters only for versions before AC1021, and only when it does not itself name UTF-8.
  // Version and page may come in either order, so the choice of decoding has to be made again when
  // the second of them arrives.
  const Case cases[] = {
      {"AC1032 keeps UTF-8", {{9, "$ACADVER"}, {1, "AC1032"}, {9, "$DWGCODEPAGE"}, {3, "ANSI_1251"}}, cyrillic_a},
      {"AC1021 is the first UTF-8 release", {{9, "$ACADVER"}, {1, "AC1021"}, {9, "$DWGCODEPAGE"}, {3, "ANSI_1251"}},
       cyrillic_a},
      {"AC1015 then page", {{9, "$ACADVER"}, {1, "AC1015"}, {9, "$DWGCODEPAGE"}, {3, "ANSI_1251"}}, in_1251},
      {"page then AC1015", {{9, "$DWGCODEPAGE"}, {3, "ANSI_1251"}, {9, "$ACADVER"}, {1, "AC1015"}}, in_1251},
      {"UTF-8 name", {{9, "$ACADVER"}, {1, "AC1015"}, {9, "$DWGCODEPAGE"}, {3, "UTF-8"}}, cyrillic_a},
  };
  for (const Case& c : cases) {
    std::string text = dxf_text(c.groups);
    // The project name comes after the version and page variables, because a change of decoding
    // can only show in text that is read later.
    text += dxf_text({{9, "$PROJECTNAME"}, {1, cyrillic_a}, {0, "ENDSEC"}});
    HeaderRead r = read_header(text);
    EXPECT_EQ(r.document.header.projectname, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace kestrand
