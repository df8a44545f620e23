// Writing code-table text and word lists in the system's own form: UTF-8 with a byte-order mark,
// CR LF line ends, one entry per line with its markers in the order the readers expect.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace kal::tabletools {

// Category names and flags (bit 0x1: editable) indexed by category, as the settings keep them.
struct CategoryInfo {
  std::array<std::u16string, 32> names;
  std::array<uint32_t, 32> flags{};
  bool Editable(uint32_t category) const { return category < 32 && (flags[category] & 1) != 0; }
};

class TableTextWriter {
 public:
  TableTextWriter();  // the output starts with the byte-order mark

  // Header lines of an export of one category: "码表分类" and "码表别名".
  void WriteCategoryHeader(uint32_t category, std::u16string_view name);
  // Header lines of an export of the whole main table: the aliases of the table and of the
  // categories the settings allow.
  void WriteWholeTableHeader(const CategoryInfo& info);

  // One entry: escaped phrase, TAB, code text, "#删", "#固", the category marker (only when
  // withCategory, i.e. for the whole table), "#序N" when the order value is not 0.
  void WriteEntry(std::u16string_view phrase, std::u16string_view code, uint32_t flags,
                  bool withCategory);
  // One word of a word list.
  void WriteWord(std::u16string_view word);

  void WriteLine(std::u16string_view text);  // text plus CR LF

  const std::string& Bytes() const { return out_; }
  bool Save(const platform::Path& path) const;

 private:
  void Append(std::u16string_view text);
  std::string out_;
};

// The category marker of the whole-table form: "#用", "#次", "#辅", "#类N"; empty otherwise.
std::u16string CategoryMarker(uint32_t category);

}  // namespace kal::tabletools
