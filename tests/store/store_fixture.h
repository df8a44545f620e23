// Small builders for store tests over the support library's images: records from packed codes,
// widened gaps, exact private copies, table files, and readers of ranges and prefix tables.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "store/changes.h"
#include "store/code_table.h"
#include "store/new_table.h"
#include "store/search.h"
#include "store/table_layout.h"
#include "tests/support/support.h"

namespace kal::store::fixture {

using kal::test::IsSorted;

inline Key K(std::string_view bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// An entry record from a packed code and a UTF-8 phrase.
inline RecordBytes Entry(std::string_view code, std::string_view phrase, uint32_t flags = 0) {
  return *MakeEntryFromParts(flags, K(code), K(phrase));
}

// Moves the record area up by extra bytes, widening the free gap in front of it.
inline std::vector<uint8_t> WithGap(std::vector<uint8_t> image, uint32_t extra) {
  const uint32_t start = LoadU32(image.data());
  const uint32_t count = LoadU32(image.data() + kCountOffset);
  image.insert(image.begin() + start, extra, 0);
  StoreU32(image.data(), start + extra);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* slot = image.data() + kOffsetTableOffset + 4 * i;
    StoreU32(slot, LoadU32(slot) + extra);
  }
  return image;
}

// A private-copy table of exactly these bytes (no padding), so that the sanitizer sees every
// read past the end.
inline std::unique_ptr<CodeTable> ExactTable(std::vector<uint8_t> bytes) {
  auto table = std::make_unique<CodeTable>();
  table->copy = std::move(bytes);
  table->view = table->copy.empty() ? nullptr : table->copy.data();
  table->size = table->copy.size();
  return table;
}

inline std::unique_ptr<CodeTable> MappedTable(const platform::Path& path,
                                              const std::vector<uint8_t>& image) {
  if (!platform::WriteFileBytes(path, image)) return nullptr;
  return OpenTable(path);
}

// (code, phrase) of every record in a range, in index order.
inline std::vector<std::pair<std::string, std::string>> Entries(const CodeTable& table,
                                                                Range range) {
  std::vector<std::pair<std::string, std::string>> out;
  for (uint32_t i = range.first; i < range.end; ++i) {
    if (auto e = EntryAt(table, i)) out.emplace_back(e->CodeText(), e->PhraseText());
  }
  return out;
}

// Records of a range whose code equals code, as callers re-test them.
inline std::vector<std::string> PhrasesWithCode(const CodeTable& table, Range range,
                                                std::string_view code) {
  std::vector<std::string> out;
  for (uint32_t i = range.first; i < range.end; ++i) {
    if (auto e = EntryAt(table, i); e && e->CodeText() == code) out.emplace_back(e->PhraseText());
  }
  return out;
}

inline std::vector<uint32_t> StoredPrefixTable(const CodeTable& table) {
  std::vector<uint32_t> values(kPrefixTableEntries);
  for (size_t i = 0; i < values.size(); ++i) values[i] = PrefixValue(table, i);
  return values;
}

// The prefix table by its definition: every pair searched over the whole table.
inline std::vector<uint32_t> ReferencePrefixTable(const CodeTable& table) {
  std::vector<uint32_t> values(kPrefixTableEntries, 0);
  for (const char c1 : kIndexAlphabet) {
    const uint8_t one[1] = {uint8_t(c1)};
    const Range whole = FindPrefixRange(table, one, 1);
    values[uint8_t(c1) * 128] = whole.first;
    values[uint8_t(c1) * 128 + 1] = whole.end;
    for (const char c2 : kIndexAlphabet) {
      const uint8_t two[2] = {uint8_t(c1), uint8_t(c2)};
      const Range pair = FindPrefixRange(table, two, 2);
      values[uint8_t(c1) * 128 + uint8_t(c2)] = pair.first;
      values[uint8_t(c1) * 128 + uint8_t(c2) + 1] = pair.end;
    }
  }
  return values;
}

}  // namespace kal::store::fixture
