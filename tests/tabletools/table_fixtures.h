// Helpers shared by the builder tests: reading a table back entry by entry, and small tables.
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

namespace kal::tabletools::test {

struct ReadEntry {
  std::u16string code;
  std::u16string phrase;
  uint32_t flags = 0;
  friend bool operator==(const ReadEntry&, const ReadEntry&) = default;
};

// Every entry in index order.
inline std::vector<ReadEntry> ReadEntries(const store::CodeTable& table) {
  std::vector<ReadEntry> out;
  for (uint32_t i = 0; i < store::EntryCount(table); ++i) {
    const auto e = store::EntryAt(table, i);
    if (!e) continue;
    out.push_back(
        {store::UnpackCodeText(e->code), platform::Utf8ToUtf16(e->PhraseText()), e->Flags()});
  }
  return out;
}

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

inline bool IsSorted(const store::CodeTable& table) {
  for (uint32_t i = 1; i < store::EntryCount(table); ++i) {
    const auto a = store::EntryAt(table, i - 1);
    const auto b = store::EntryAt(table, i);
    if (!a || !b || store::CompareEntries(a->CodeField(), b->CodeField()) > 0) return false;
  }
  return true;
}

inline std::vector<uint8_t> Utf8Bytes(std::u16string_view text, bool bom = true) {
  std::string s = (bom ? "\xEF\xBB\xBF" : "") + platform::Utf16ToUtf8(text);
  return {s.begin(), s.end()};
}

}  // namespace kal::tabletools::test
