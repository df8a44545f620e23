/*
 * Builds JSON text by appending to a string. The typed JsonObject methods encode their value and
 * pass it to Raw, which adds the comma, quoted name and colon; Finish supplies the closing brace.
 */
#include "tools/kalime/json_out.h"

#include <cstdio>

#include "platform/text.h"

namespace kal::tools {

std::string JsonQuote(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + 2);
  out.push_back('"');
  for (const char ch : utf8) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the c < 0x20 test
    // below; as unsigned they are copied through unchanged.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
  return out;
}

std::string JsonQuote(std::u16string_view text) { return JsonQuote(platform::Utf16ToUtf8(text)); }

JsonObject& JsonObject::Raw(std::string_view name, std::string_view json) {
  // out_ starts as "{", so a size above 1 means a member is already there and needs a comma after
  // it.
  if (out_.size() > 1) out_.push_back(',');
  out_ += JsonQuote(name);
  out_.push_back(':');
  out_ += json;
  return *this;
}

JsonObject& JsonObject::String(std::string_view name, std::u16string_view value) {
  return Raw(name, JsonQuote(value));
}

JsonObject& JsonObject::String(std::string_view name, std::string_view utf8) {
  return Raw(name, JsonQuote(utf8));
}

JsonObject& JsonObject::Number(std::string_view name, int64_t value) {
  return Raw(name, std::to_string(value));
}

JsonObject& JsonObject::Bool(std::string_view name, bool value) {
  return Raw(name, value ? "true" : "false");
}

}  // namespace kal::tools
