// Helpers shared by the builder tests beside the support library's: exact-code searches and
// UTF-8 file bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"
#include "store/code_table.h"
#include "store/record_ops.h"
#include "store/search.h"
#include "store/table_layout.h"
#include "tests/support/support.h"

namespace kal::tabletools::test {

// Phrases found by an exact-code search through the prefix table.
inline std::vector<std::u16string> PhrasesOf(const store::CodeTable& table,
                                             std::u16string_view code) {
  uint8_t packed[256];
  const size_t n = store::PackCode(code, packed, sizeof packed);
  std::vector<std::u16string> out;
  const store::Range range = store::FindExact(table, store::Key(packed + 1, n));
  for (uint32_t i = range.first; i < range.end; ++i) {
    const auto e = store::EntryAt(table, i);
    if (e && store::CompareKeyBytes(e->code, store::Key(packed + 1, n)) == 0) {
      out.push_back(platform::Utf8ToUtf16(e->PhraseText()));
    }
  }
  return out;
}

inline std::vector<uint8_t> Utf8Bytes(std::u16string_view text, bool bom = true) {
  std::string s = (bom ? "\xEF\xBB\xBF" : "") + platform::Utf16ToUtf8(text);
  return {s.begin(), s.end()};
}

}  // namespace kal::tabletools::test
