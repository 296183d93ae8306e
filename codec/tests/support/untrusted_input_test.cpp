// Parsers that read drawing bytes must never crash, hang or fail an internal
// check on arbitrary input: random and mutated inputs through each of them.
#include <gtest/gtest.h>

#include <random>

#include "core/code_page.h"
#include "support/acis_model.h"
#include "support/acis_sab.h"
#include "support/acis_sat.h"
#include "support/mtext_parser.h"
#include "support/ole2frame_payload.h"

namespace kestrand {
namespace {

// Both bounds are inclusive, so the text may be empty or exactly max_length bytes long. The
// alphabet must hold at least one character, because size() - 1 wraps round for an empty one.
std::string random_text(std::mt19937& rng, std::string_view alphabet, std::size_t max_length) {
  std::uniform_int_distribution<std::size_t> length(0, max_length);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string out(length(rng), ' ');
  for (char& c : out) c = alphabet[pick(rng)];
  return out;
}

TEST(UntrustedInput, MTextParserAcceptsAnyText) {
  std::mt19937 rng(12345);
  // Picks are made byte by byte, so the two bytes of the last character can land apart and give
  // malformed UTF-8 as well as broken codes.
  constexpr std::string_view kAlphabet = "\\{};^%PpNnHhWwTtQqCcfFSsAaUuMm+0123456789/#xX.,-~ lLoOkKb|\n\t\x01\xC3\xA9";
  for (int i = 0; i < 3000; ++i) {
    const std::string text = random_text(rng, kAlphabet, 60);
    const auto paragraphs = mtext_runs_for_explode(text, i % 2 == 0);
    (void)mtext_paragraphs_text(paragraphs);
  }
}

TEST(UntrustedInput, EscapeDecodersAcceptAnyText) {
  std::mt19937 rng(777);
  constexpr std::string_view kAlphabet = "\\UM+0123456789ABCDEFabcdefxD8\xE6\xBC\xA2";
  for (int i = 0; i < 3000; ++i) {
    const std::string text = random_text(rng, kAlphabet, 40);
    (void)decode_text_escapes(text);
  }
}

TEST(UntrustedInput, CodePagesDecodeAnyBytes) {
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> byte(0, 255);
  // Numbers run from 0 to 45 whether or not each names a page, and whatever page comes back must
  // both decode and encode.
  for (std::uint16_t number = 0; number <= 45; ++number) {
    const CodePage page = code_page_from_number(number);
    for (int i = 0; i < 50; ++i) {
      // The remainder gives lengths 0 to 39, so empty input is among the cases.
      std::string bytes(static_cast<std::size_t>(byte(rng) % 40), '\0');
      for (char& c : bytes) c = static_cast<char>(byte(rng));
      const DecodedText decoded = decode_code_page_text(page, bytes);
      (void)encode_code_page_text(decoded.text, page);
    }
  }
}

TEST(UntrustedInput, SatParserAcceptsAnyText) {
  std::mt19937 rng(4242);
  constexpr std::string_view kAlphabet = "0123456789 -+.$@#\nabcdefTFEnd-of-ACIS-data\r\t";
  // Odd rounds put this well-formed header in front, so the random tail reaches the code behind
  // the header; even rounds aim the noise at the header itself.
  const std::string header = "700 0 1 0\n@8 kestrand @8 ACIS 7.0 @4 date\n1 1e-6 1e-10\n";
  for (int i = 0; i < 1500; ++i) {
    const std::string text = (i % 2 ? header : std::string()) + random_text(rng, kAlphabet, 120);
    const auto model = parse_sat(text);
    // A model that parsed from noise must also be writable, so the writer runs on odd but accepted
    // models.
    if (model.ok()) (void)write_sat(*model);
  }
}

TEST(UntrustedInput, SabReaderAcceptsAnyBytes) {
  AcisModel model = parse_sat(
                        "700 0 1 0\n@8 kestrand @8 ACIS 7.0 @4 date\n1 1e-6 1e-10\n"
                        "body $-1 -1 $-1 $1 $-1 $-1 #\nface $-1 -1 $-1 $-1 $-1 $2 $-1 $-1 forward double out #\n"
                        "point $-1 -1 $-1 1 2 3 #\n")
                        .value();
  const std::vector<std::uint8_t> good = write_sab(model);
  std::mt19937 rng(31337);
  std::uniform_int_distribution<std::size_t> position(0, good.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < 3000; ++i) {
    std::vector<std::uint8_t> bytes = good;
    // One to four bytes change per round, and the same position may be hit twice. Starting from
    // good bytes keeps most of the structure intact, so damage reaches deeper than pure noise
    // would.
    for (int k = 0; k < 1 + i % 4; ++k) bytes[position(rng)] = static_cast<std::uint8_t>(byte(rng));
    // The new length is 0 to good.size() - 1, so this cut shortens the data and may leave nothing.
    if (i % 7 == 0) bytes.resize(position(rng));
    const auto back = parse_sab(bytes);
    if (back.ok()) {
      (void)write_sab(back->model);
      (void)write_sat(back->model);
    }
    AcisData data;
    data.is_binary = true;
    data.sab_data = bytes;
    (void)load_acis_model_checked(data);
    // The transform runs whatever the load above returned, so it has to cope with bytes that do
    // not parse.
    transform_acis_data(data, Matrix4::translation({1, 2, 3}));
  }
}

TEST(UntrustedInput, Ole2FrameAcceptsAnyBytes) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < 200; ++i) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(byte(rng) * 3));
    for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(rng));
    // Rebuilding must give back as many bytes as were read, for any content and for empty input
    // too.
    EXPECT_EQ(build_ole2frame_payload(parse_ole2frame_payload(bytes)).size(), bytes.size());
  }
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

// Codes whose argument fails to read must not make the parse quadratic.
TEST(UntrustedInput, MTextParserStaysLinearOnCodesWithoutSemicolons) {
  std::string text;
  // The argument "a" is not a number and no semicolon ends it. Searching for one from every code
  // to the end of these 600,000 characters would take about 6e10 steps. One character of each
  // three is left as text.
  for (int i = 0; i < 200000; ++i) text += "\\Ca";
  const auto paragraphs = mtext_runs_for_explode(text, true);
  ASSERT_EQ(paragraphs.size(), 1u);
  EXPECT_EQ(paragraphs[0].runs[0].text.size(), 200000u);
}

}  // namespace
}  // namespace kestrand
