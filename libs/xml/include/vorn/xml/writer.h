// XmlWriter: streams well-formed XML into a string. Element and attribute
// names are the caller's constants; attribute values and text are escaped, and
// characters XML 1.0 cannot hold are dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorn::xml {

class XmlWriter {
 public:
  // Starts with the XML declaration (UTF-8).
  XmlWriter();

  void open(std::string_view name);  // <name ... (attributes may follow)
  void attribute(std::string_view name, std::string_view value);
  void text(std::string_view text);
  void close();                       // /> or </name>
  void close_all();

  std::size_t depth() const { return stack_.size(); }
  const std::string& str() const { return out_; }
  std::string take();

 private:
  void end_start_tag();

  std::string out_;
  std::vector<std::string> stack_;
  bool start_tag_open_ = false;
  bool has_content_ = false;
};

// Escapes text for an attribute value (quotes included) or element content.
void append_escaped(std::string& out, std::string_view text, bool attribute);

}  // namespace vorn::xml
