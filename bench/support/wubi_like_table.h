// Generated wubi-like code tables for benchmarks: codes of 1 to 4 letters a..y (few short ones),
// 1 to 3 phrases of 1 to 4 CJK characters per code, system category and shipped order values.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "platform/text.h"
#include "store/changes.h"
#include "store/new_table.h"
#include "store/record_ops.h"

namespace kal::bench {

inline std::string RandomPhrase(std::mt19937& rng, int chars) {
  std::u16string text;
  for (int i = 0; i < chars; ++i) text += char16_t(0x4E00 + rng() % 20902);
  return platform::Utf16ToUtf8(text);
}

inline std::string RandomCode(std::mt19937& rng) {
  const uint32_t roll = rng() % 1000;
  const int length = roll < 2 ? 1 : roll < 40 ? 2 : roll < 200 ? 3 : 4;
  std::string code;
  for (int i = 0; i < length; ++i) code += char('a' + rng() % 25);  // wubi uses a..y
  return code;
}

inline store::Key KeyOf(const std::string& bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

struct WubiLikeTable {
  std::vector<uint8_t> image;  // sorted, with its prefix table, as the builder lays it out
  std::vector<std::string> keysByLength[5];  // up to 4096 existing codes of 1..4 bytes
  std::vector<std::pair<std::string, std::string>> sample;  // up to 4096 (code, phrase) pairs
};

inline WubiLikeTable MakeWubiLikeTable(size_t records, uint32_t seed) {
  WubiLikeTable table;
  std::mt19937 rng{seed};
  std::vector<store::RecordBytes> entries;
  entries.reserve(records);
  while (entries.size() < records) {
    const std::string code = RandomCode(rng);
    const int phrases = 1 + int(rng() % 3);
    for (int p = 0; p < phrases && entries.size() < records; ++p) {
      const std::string phrase = RandomPhrase(rng, 1 + int(rng() % 4));
      entries.push_back(*store::MakeEntryFromParts(
          uint32_t(1024 + rng() % 15000) | (store::kCategorySystem << store::kCategoryShift),
          KeyOf(code), KeyOf(phrase)));
      if (table.keysByLength[code.size()].size() < 4096) {
        table.keysByLength[code.size()].push_back(code);
      }
      if (table.sample.size() < 4096 && rng() % 16 == 0) table.sample.emplace_back(code, phrase);
    }
  }
  // Duplicates of code and phrase are harmless for searching.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return store::CompareRecords(a.data(), b.data()) < 0;
  });
  std::vector<std::span<const uint8_t>> spans(entries.begin(), entries.end());
  table.image = store::MakeTableImage(store::kKindCodeTable, spans);
  return table;
}

}  // namespace kal::bench
