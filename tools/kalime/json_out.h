// Just enough JSON for kalime's line-per-event output: quoted strings and a small object
// builder that keeps members in the order they were added.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kal::tools {

// A JSON string literal. UTF-16 input is converted to UTF-8; quotes, backslashes and control
// characters are escaped.
std::string JsonQuote(std::string_view utf8);
std::string JsonQuote(std::u16string_view text);

// Builds one object: {"a":1,"b":"x"}.
class JsonObject {
 public:
  JsonObject& Raw(std::string_view name, std::string_view json);  // an already encoded value
  JsonObject& String(std::string_view name, std::u16string_view value);
  JsonObject& String(std::string_view name, std::string_view utf8);
  JsonObject& Number(std::string_view name, int64_t value);
  JsonObject& Bool(std::string_view name, bool value);
  std::string Finish() const { return out_ + "}"; }

 private:
  std::string out_ = "{";
};

}  // namespace kal::tools
