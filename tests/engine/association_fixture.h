// Small companion tables for the association, English and guide tests: word lists (engl.kmg,
// sysl.kmg), a guide library (yindaoku.kmg) with its follow lists, and a danzi.kmi of initials.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/keys/keys.h"
#include "engine/lookup/lookup.h"
#include "platform/files.h"
#include "platform/text.h"
#include "store/new_table.h"
#include "store/record_ops.h"
#include "store/table_layout.h"
#include "tests/engine/engine_fixture.h"

namespace kal::engine::test {

struct ListWord {
  std::string word;  // UTF-8
  uint32_t flags = 0;
};

// A word record: flags, length, word (no phrase field).
inline std::vector<uint8_t> WordRecord(const ListWord& w) {
  std::vector<uint8_t> record(4);
  store::StoreU32(record.data(), w.flags);
  record.push_back(static_cast<uint8_t>(w.word.size()));
  record.insert(record.end(), w.word.begin(), w.word.end());
  return record;
}

// engl.kmg / sysl.kmg as the word-list build writes them (kind 5, words sorted).
inline std::vector<uint8_t> WordListImage(const std::vector<ListWord>& words) {
  std::vector<std::vector<uint8_t>> records;
  for (const auto& w : words) records.push_back(WordRecord(w));
  std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
    return store::CompareKeys(a.data() + 4, b.data() + 4) < 0;
  });
  std::vector<std::span<const uint8_t>> spans(records.begin(), records.end());
  return store::MakeTableImage(store::kKindWordList, spans);
}

// One follow entry of a guide record.
struct FollowWord {
  std::u16string code;
  std::string phrase;  // UTF-8
  uint32_t flags = 0x01000000;
};

struct GuideWord {
  std::string key;  // UTF-8
  std::vector<FollowWord> follows;
};

// A guide record: flags, key, list length, weight 0, n, entry offsets (from the n field, in code
// order), 8 reserved bytes, then the entries, written in reverse so that physical order differs.
inline std::vector<uint8_t> GuideRecordBytes(const GuideWord& g) {
  std::vector<std::vector<uint8_t>> entries;
  for (const auto& f : g.follows) {
    auto record = store::MakeEntry(f.code, platform::Utf8ToUtf16(f.phrase));
    EXPECT_TRUE(record.has_value());
    if (!record) continue;
    store::StoreU32(record->data(), f.flags);
    entries.push_back(*record);
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return store::CompareRecords(a.data(), b.data()) < 0;
  });
  const uint32_t n = static_cast<uint32_t>(entries.size());
  const uint32_t entriesStart = 4 + 4 * n + 8;  // from the n field
  std::vector<uint32_t> position(n);
  uint32_t at = entriesStart;
  for (uint32_t k = n; k-- > 0;) {
    position[k] = at + 4;  // the code-length byte, after the flags
    at += static_cast<uint32_t>(entries[k].size());
  }
  std::vector<uint8_t> list(4 + 4 + 4 * n + 8);  // weight, n, offsets, reserved
  store::StoreU32(list.data() + 4, n);
  for (uint32_t k = 0; k < n; ++k) store::StoreU32(list.data() + 8 + 4 * k, position[k]);
  for (uint32_t k = n; k-- > 0;) list.insert(list.end(), entries[k].begin(), entries[k].end());

  std::vector<uint8_t> record(4);
  store::StoreU32(record.data(), 0x01100000);
  record.push_back(static_cast<uint8_t>(g.key.size()));
  record.insert(record.end(), g.key.begin(), g.key.end());
  uint8_t length[4];
  store::StoreU32(length, static_cast<uint32_t>(list.size()));
  record.insert(record.end(), length, length + 4);
  record.insert(record.end(), list.begin(), list.end());
  return record;
}

// yindaoku.kmg: kind 1 with an all-zero prefix table, as shipped.
inline std::vector<uint8_t> GuideLibraryImage(const std::vector<GuideWord>& words) {
  std::vector<std::vector<uint8_t>> records;
  for (const auto& g : words) records.push_back(GuideRecordBytes(g));
  std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
    return store::CompareKeys(a.data() + 4, b.data() + 4) < 0;
  });
  std::vector<std::span<const uint8_t>> spans(records.begin(), records.end());
  auto image = store::MakeTableImage(store::kKindCodeTable, spans);
  std::fill(image.begin() + store::kPrefixTableOffset,
            image.begin() + store::kPrefixTableOffset + store::kPrefixTableBytes, 0);
  return image;
}

// danzi.kmi: a character to the initial of its reading.
inline std::vector<uint8_t> InitialsImage(std::vector<std::pair<std::string, std::string>> pairs) {
  std::sort(pairs.begin(), pairs.end());
  std::vector<std::vector<uint8_t>> records;
  for (const auto& [key, value] : pairs) {
    std::vector<uint8_t> record(4);
    store::StoreU32(record.data(), static_cast<uint32_t>(1 + key.size() + 1 + value.size() + 1));
    record.push_back(static_cast<uint8_t>(key.size()));
    record.insert(record.end(), key.begin(), key.end());
    record.push_back(0);
    record.insert(record.end(), value.begin(), value.end());
    record.push_back(0);
    records.push_back(record);
  }
  std::vector<std::span<const uint8_t>> spans(records.begin(), records.end());
  return store::MakeTableImage(store::kKindStringMap, spans);
}

// Offset of the weight word of the guide record with this key, in a guide library image.
inline size_t GuideWeightOffset(const std::vector<uint8_t>& image, std::string_view key) {
  const uint32_t count = store::LoadU32(image.data() + store::kCountOffset);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = store::LoadU32(image.data() + store::kOffsetTableOffset + 4 * i);
    const uint8_t length = image[at + 4];
    if (std::string_view(reinterpret_cast<const char*>(image.data() + at + 5), length) == key) {
      return at + 5 + length + 4;
    }
  }
  ADD_FAILURE() << "no guide record " << key;
  return 0;
}

class AssociationTest : public EngineTest {
 protected:
  void WriteTable(const char* name, const std::vector<uint8_t>& image) {
    ASSERT_TRUE(platform::WriteFileBytes(DataFolder() / name, image));
  }
  void WriteEnglish(const std::vector<ListWord>& words) {
    WriteTable("engl.kmg", WordListImage(words));
  }
  void WriteAssociations(const std::vector<ListWord>& words) {
    WriteTable("sysl.kmg", WordListImage(words));
  }
  void WriteGuide(const std::vector<GuideWord>& words) {
    WriteTable("yindaoku.kmg", GuideLibraryImage(words));
  }

  // Types one character key the way the hosts do in English or temporary English mode.
  void TypeEnglishKey(char16_t ch, uint64_t action = 0) {
    SetPending(ch, action);
    switch (static_cast<KeyClass>(EnglishKeyClass(C()))) {
      case KeyClass::Code:
        OpenComposition(C());
        if (InsertCodeChar(C())) SearchCode(C());
        break;
      case KeyClass::ActionFirst:
        if (!RunKeyAction(C()).handled) {
          OpenComposition(C());
          if (InsertCodeChar(C())) SearchCode(C());
        }
        break;
      case KeyClass::CommitWithKey:
        CommitPunctuation(C(), C().pending.text);
        break;
      default:
        FAIL() << "unexpected key class";
    }
  }

  std::u16string U(std::string_view utf8) { return platform::Utf8ToUtf16(utf8); }
};

}  // namespace kal::engine::test
