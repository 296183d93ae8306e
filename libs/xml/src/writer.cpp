/*
 * Builds the document by appending to one string while a stack holds the names of the elements
 * still open. A start tag stays unfinished after open() so that attributes can follow; the next
 * open() or text() ends it with ">", and close() ends it with "/>". Attributes must therefore come
 * before any child or text, and later ones are ignored.
 */
#include "vorn/xml/writer.h"

#include "vorn/base/utf8.h"

namespace vorn::xml {

void append_escaped(std::string& out, std::string_view text, bool attribute) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t c = 0;
    const std::size_t len = utf8_decode_at(text, pos, c);
    // Skipping a single byte lets decoding resume at the next one, so a stray byte doesn't swallow
    // valid text after it.
    if (len == 0) {  // broken UTF-8: the replacement character
      out += "\xEF\xBF\xBD";
      ++pos;
      continue;
    }
    // XML 1.0 characters only: tab, line feed, carriage return and from space up,
    // without surrogates and U+FFFE/U+FFFF.
    const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
    if (allowed) {
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        case '\n': out += attribute ? "&#10;" : "\n"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += attribute ? "&#9;" : "\t"; break;
        // Copies the character's original bytes, so nothing is re-encoded.
        default: out.append(text.substr(pos, len));
      }
    }
    pos += len;
  }
}

XmlWriter::XmlWriter() : out_("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") {}

void XmlWriter::end_start_tag() {
  if (start_tag_open_) {
    out_ += '>';
    start_tag_open_ = false;
  }
}

void XmlWriter::open(std::string_view name) {
  end_start_tag();
  out_ += '<';
  out_.append(name);
  stack_.emplace_back(name);
  start_tag_open_ = true;
  has_content_ = false;
}

void XmlWriter::attribute(std::string_view name, std::string_view value) {
  if (!start_tag_open_) return;
  out_ += ' ';
  out_.append(name);
  out_ += "=\"";
  append_escaped(out_, value, true);
  out_ += '"';
}

void XmlWriter::text(std::string_view text) {
  // Runs even for empty text, so open("a"), text(""), close() gives <a></a>, not <a/>.
  end_start_tag();
  has_content_ = true;
  append_escaped(out_, text, false);
}

void XmlWriter::close() {
  if (stack_.empty()) return;
  // A tag still open here belongs to the top of the stack, since a child's open() would have ended
  // it.
  if (start_tag_open_) {
    out_ += "/>";
    start_tag_open_ = false;
  } else {
    out_ += "</";
    out_ += stack_.back();
    out_ += '>';
  }
  stack_.pop_back();
  has_content_ = true;
  if (stack_.empty()) out_ += '\n';
}

void XmlWriter::close_all() {
  while (!stack_.empty()) close();
}

std::string XmlWriter::take() {
  close_all();
  return std::move(out_);
}

}  // namespace vorn::xml
