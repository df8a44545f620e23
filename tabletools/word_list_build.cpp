#include "tabletools/word_list_build.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "store/changes.h"
#include "store/record_ops.h"
#include "store/table_layout.h"
#include "tabletools/text_lines.h"
#include "tabletools/utf8_append.h"

namespace kal::tabletools {

namespace {

// Cuts UTF-8 to at most max bytes without splitting a character.
size_t CutUtf8(const uint8_t* bytes, size_t size, size_t max) {
  if (size <= max) return size;
  size_t n = max;
  while (n > 0 && (bytes[n] & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

std::vector<uint8_t> MakeWordListImage(std::u16string_view text, WordListBuild& result) {
  result = {};
  // Records in text order, each word at its first occurrence.
  std::vector<uint8_t> records;
  std::vector<uint32_t> starts;
  std::unordered_set<std::string> seen;
  // Per first character; a map, since a table of all 65536 cost more than a short list's build.
  std::unordered_map<char16_t, uint16_t> counters;
  std::vector<uint8_t> word;
  LineScanner scanner(text);
  std::u16string_view line;
  bool first = true;
  while (scanner.Next(line)) {
    std::u16string_view w;
    if (!WordFromLine(line, w)) continue;
    word.clear();
    AppendUtf8(word, w);
    word.resize(CutUtf8(word.data(), word.size(), kMaxWordBytes));
    if (word.empty()) continue;
    // Duplicates are judged on the stored (cut) bytes: two equal records would make the index
    // compare word records as entries.
    if (!seen.emplace(word.begin(), word.end()).second) continue;
    if (first) {
      result.firstWordHasHash = w.find(u'#') != std::u16string_view::npos;
      first = false;
    }
    uint16_t& counter = counters.try_emplace(w[0], kWordOrderStart).first->second;
    starts.push_back(static_cast<uint32_t>(records.size()));
    uint8_t flags[4];
    store::StoreU32(flags, counter);
    if (counter > 1) --counter;
    records.insert(records.end(), flags, flags + 4);
    records.push_back(static_cast<uint8_t>(word.size()));
    records.insert(records.end(), word.begin(), word.end());
  }
  seen.clear();

  const size_t count = starts.size();
  const size_t recordAreaStart = store::kOffsetTableOffset + 4 * count + store::kBuilderSpareBytes;
  // Room for the private copy's padding: the table takes the image without copying it again.
  std::vector<uint8_t> image;
  image.reserve(recordAreaStart + records.size() + store::kPrivateCopyPadding);
  image.resize(recordAreaStart + records.size(), 0);
  uint8_t* h = image.data();
  store::StoreU32(h + store::kRecordAreaStartOffset, static_cast<uint32_t>(recordAreaStart));
  store::StoreU32(h + store::kCountOffset, static_cast<uint32_t>(count));
  store::StoreU32(h + store::kKindOffset, store::kKindWordList);
  store::StoreU16(h + store::kMarkOffset, store::kFormatMark);
  std::memcpy(h + store::kTagOffset, store::kTagWordList.data(), store::kTagWordList.size());
  std::memcpy(h + store::kLettersYnOffset, "YN", 2);
  for (size_t i = 0; i < count; ++i) {
    store::StoreU32(h + store::kOffsetTableOffset + 4 * i,
                    static_cast<uint32_t>(recordAreaStart + starts[i]));
  }
  std::copy(records.begin(), records.end(), image.begin() + recordAreaStart);
  const size_t fileSize = image.size();
  auto table = store::OpenTableFromBytes(std::move(image));
  if (!table) return {};
  store::SortTable(*table, store::CompareKeys);
  std::vector<uint8_t> built = std::move(table->copy);
  built.resize(fileSize);  // without the private copy's padding
  result.ok = true;
  result.words = count;
  return built;
}

WordListBuild BuildWordListTable(std::u16string_view text, const platform::Path& out) {
  WordListBuild result;
  const std::vector<uint8_t> image = MakeWordListImage(text, result);
  if (!result.ok || !platform::WriteFileBytes(out, image)) result.ok = false;
  return result;
}

platform::Path WordListTempPath() {
  const auto temp = platform::SpecialFolder(platform::Folder::Temp);
  return (temp ? *temp : platform::Path(".")) / platform::PathFromUtf16(kWordListTempName);
}

WordListBuild ReplaceWordListTable(store::CodeTable& target, std::u16string_view text,
                                   const platform::Path& tempFile) {
  WordListBuild result = BuildWordListTable(text, tempFile);
  if (result.ok) result.ok = CopyTableOver(target, tempFile);
  // A failed write may still have left part of the file.
  platform::RemoveFile(tempFile);
  return result;
}

bool CopyTableOver(store::CodeTable& target, const platform::Path& built) {
  const auto bytes = platform::ReadFileBytes(built);
  if (!bytes || bytes->size() < store::kOffsetTableOffset || target.IsEmpty() ||
      !target.IsMapped()) {
    return false;
  }
  store::TableChange change(target);
  if (target.size < bytes->size() && store::GrowTable(target, bytes->size()) == 0) return false;
  // Readers take no lock: they see an empty table until the new content is complete. The
  // processes' coordination words (change counter, writers' queue) stay those of the target.
  constexpr size_t kAfterCount = store::kCountOffset + 4;
  uint8_t shared[store::kHeaderSize - store::kChangeCounterOffset];
  std::memcpy(shared, target.view + store::kChangeCounterOffset, sizeof shared);
  const store::TableStamps stamps = store::ReadStamps(target);
  store::StoreU32(target.view + store::kCountOffset, 0);
  std::memcpy(target.view + kAfterCount, bytes->data() + kAfterCount, bytes->size() - kAfterCount);
  std::memcpy(target.view + store::kChangeCounterOffset, shared, sizeof shared);
  std::memcpy(target.view, bytes->data(), store::kCountOffset);
  std::memcpy(target.view + store::kCountOffset, bytes->data() + store::kCountOffset, 4);
  store::RaiseStampsAbove(target, stamps);
  return true;
}

}  // namespace kal::tabletools
