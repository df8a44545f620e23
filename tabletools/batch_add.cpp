/*
 * Adds the entries of a text to a code table in bulk and reports the lines that did not become new
 * records. BatchAdd holds the table's write lock throughout, checks the index, then feeds
 * classified lines to a BatchAdder. Entry lines bring their own code and phrase-only lines get one
 * from the word rules; both end in Place, which changes the deleted mark of an existing entry at
 * once or queues a new record in memory. WritePending runs after the last line and moves the queue
 * into the table, so growing, sorting and rebuilding the prefix table happen once per batch.
 */
#include "tabletools/batch_add.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/text.h"
#include "store/changes.h"
#include "store/record_ops.h"
#include "store/search.h"
#include "store/table_layout.h"
#include "tabletools/dictionary_sources.h"
#include "tabletools/entry_text.h"
#include "tabletools/text_decode.h"
#include "tabletools/text_header.h"
#include "tabletools/text_lines.h"

namespace kal::tabletools {

namespace {

// Each message follows the raw phrase directly and closes the report line with its own CRLF, as
// Report adds no separator.
constexpr std::u16string_view kCannotCreate = u" ----------无法创建词条\r\n";
constexpr std::u16string_view kWrongCategory = u" ----------与所选分类不匹配的词条类别\r\n";
constexpr std::u16string_view kExistsUnchanged = u" ----------已存在于系统码表，未做任何操作\r\n";
constexpr std::u16string_view kDeletedNow = u" ----------存在于系统码表，并已设置删除标准\r\n";
constexpr std::u16string_view kRevived = u" ----------存在于系统码表，已取消删除标志\r\n";
constexpr std::u16string_view kDuplicate = u" ----------重复的词条定义\r\n";
constexpr std::u16string_view kTooLong = u" ----------自动构词长度不能大于30\r\n";
constexpr std::u16string_view kNoRuleCode = u" ----------无法依据构词规则生成目标编码\r\n";
constexpr std::u16string_view kWordExists = u" ----------已存在于系统码表\r\n";
constexpr std::u16string_view kWordDuplicate = u" ----------重复的定义\r\n";

// Every offset must name a whole entry record inside the record area, and the record area must
// lie between the index and the end of the file; otherwise moving the record area could not
// keep the records readable.
bool IndexIsSound(const store::CodeTable& table) {
  if (!store::HasValidFrame(table)) return false;
  const uint32_t count = store::HeaderCount(table);
  // EntryCount is cut to the slots inside the view, so a difference means the header counts
  // entries this view cannot reach.
  if (store::EntryCount(table) != count) return false;
  const uint32_t start = store::HeaderRecordAreaStart(table);
  // A start right behind the last index slot passes, even without the builder's 4 spare bytes;
  // WritePending therefore has to cope with a free space of -4.
  if (start < store::kOffsetTableOffset + size_t{4} * count || start > table.size) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const auto entry = store::EntryAt(table, i);
    if (!entry || entry->offset < start) return false;
  }
  return true;
}

// Collects the new records of one batch. It keeps references to the table, the options and the
// header, so all three must outlive it, and the caller must hold the write lock from the first
// lookup to WritePending.
class BatchAdder {
 public:
  BatchAdder(store::CodeTable& main, const BatchAddOptions& options, const TextHeader& header)
      : main_(main), options_(options), header_(header) {}

  void EntryLine(const TextLine& line) {
    // The raw text goes into the report, so the user finds the phrase as it was typed; the
    // unescaped text goes into the record.
    const std::u16string_view raw = line.Phrase();
    const std::u16string phrase = UnescapePhrase(raw, ReadPath::Import);
    const CodeColumn column = ParseCodeColumn(line.CodeColumn(), ReadPath::Import);
    uint32_t flags = 0;
    if (column.pinned) flags |= store::kPinnedFlag;
    if (column.deleted) flags |= store::kDeletedFlag;
    // An order of 0 written on the line counts, because hasOrder decides; a 0 in the header means
    // that none was given.
    const uint16_t order = column.hasOrder ? column.order : DefaultOrder();
    flags = store::WithOrderValue(flags, order);
    auto record = MakeRecord(flags, column.code, phrase);
    if (!record) {
      Report(raw, kCannotCreate);
      return;
    }
    Place(raw, std::move(*record), column.category, column.deleted, kExistsUnchanged, kDuplicate);
  }

  void PhraseOnlyLine(std::u16string_view raw) {
    const std::u16string phrase = UnescapePhrase(raw, ReadPath::Import);
    // The limit counts characters of the unescaped phrase, so escape sequences do not use it up.
    if (CharacterCount(phrase) > kMaxPhraseOnlyCharacters) {
      Report(raw, kTooLong);
      return;
    }
    const std::u16string code = options_.rules
                                    ? CodeFromWordRule(phrase, *options_.rules, options_.danzi)
                                    : std::u16string();
    // Both missing rules and a phrase the rules cannot encode arrive here as an empty code.
    if (code.empty()) {
      Report(raw, kNoRuleCode);
      return;
    }
    auto record = MakeRecord(store::WithOrderValue(0, DefaultOrder()), code, phrase);
    if (!record) {
      Report(raw, kCannotCreate);
      return;
    }
    Place(raw, std::move(*record), 0, false, kWordExists, kWordDuplicate);
  }

  // Writes the pending records below the record area (growing the file once when the gap is too
  // small), then sorts the index and rebuilds the prefix table.
  bool WritePending() {
    // Call this once per batch: the queue is not emptied, which is why PendingCount still gives
    // the number of records written.
    if (pending_.empty()) return true;
    // From here on readers see the change (and retry); the lookups before were our own.
    store::TableChange change(main_);
    size_t pendingBytes = 0;
    for (const auto& r : pending_) pendingBytes += r.size();
    const size_t count = store::HeaderCount(main_);
    size_t start = store::HeaderRecordAreaStart(main_);
    // Signed, because the gap can be smaller than the spare bytes. The new index slots grow up
    // into this gap while the new records grow down into it, so need counts 4 bytes per record
    // besides the record itself.
    const int64_t freeSpace =
        static_cast<int64_t>(start) -
        static_cast<int64_t>(store::kOffsetTableOffset + store::kBuilderSpareBytes + 4 * count);
    const size_t need = pendingBytes + 4 * pending_.size();
    if (freeSpace < static_cast<int64_t>(need)) {
      const size_t oldSize = main_.size;
      // The gap becomes need + 4096, which leaves 4096 bytes for later additions. With 100 bytes
      // free and 300 needed, the file grows by 4296 and the gap from 100 to 4396. A free space of
      // -4 wraps in size_t, but the subtraction wraps back and adds 4.
      const size_t newSize = need + (oldSize - static_cast<size_t>(freeSpace)) + 4096;
      // Offsets are stored as u32, so a larger file could not be addressed. On failure no queued
      // record has been written, though deleted marks already changed by Place stay changed.
      if (newSize > UINT32_MAX || store::GrowTable(main_, newSize) == 0) return false;
      const size_t shift = newSize - oldSize;
      // The record area moves to the new end of the file as one block, and its old and new places
      // may overlap. Each stored offset then rises by the same shift, so the index order is
      // unaffected.
      std::memmove(main_.view + start + shift, main_.view + start, oldSize - start);
      for (size_t i = 0; i < count; ++i) {
        uint8_t* slot = main_.view + store::kOffsetTableOffset + 4 * i;
        store::StoreU32(slot, static_cast<uint32_t>(store::LoadU32(slot) + shift));
      }
      start += shift;
      store::StoreU32(main_.view + store::kRecordAreaStartOffset, static_cast<uint32_t>(start));
    }
    ProgressThrottle throttle(options_.progress);
    size_t placed = 0;
    // Filling downwards from the last queued record leaves the records in the file in the order of
    // the text. The slots past count receive the offsets in reverse, which MergeNewOffsets puts
    // right.
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
      start -= it->size();
      std::memcpy(main_.view + start, it->data(), it->size());
      store::StoreU32(main_.view + store::kOffsetTableOffset + 4 * (count + placed),
                      static_cast<uint32_t>(start));
      ++placed;
      throttle.Step(placed, pending_.size());
    }
    store::StoreU32(main_.view + store::kRecordAreaStartOffset, static_cast<uint32_t>(start));
    MergeNewOffsets(count, placed);
    // The count must cover the new slots before the sort, and the sort must precede the prefix
    // table, which describes the sorted index.
    store::StoreU32(main_.view + store::kCountOffset, static_cast<uint32_t>(count + placed));
    store::SortTable(main_, store::CompareEntries);
    store::RebuildPrefixTable(main_, store::CompareKeys);
    return true;
  }

  size_t PendingCount() const { return pending_.size(); }

 private:
  // Merges the offsets of the new records (index slots count.. count + added - 1) into the
  // sorted index. The store's Shell sort then only confirms the order, where 100 000 offsets
  // appended to a million would cost it many passes of exchanges.
  void MergeNewOffsets(size_t count, size_t added) {
    const uint8_t* view = main_.view;
    const auto slot = [this](size_t i) { return main_.view + store::kOffsetTableOffset + 4 * i; };
    // Offsets are compared through the records they name, so the new records must already be in
    // the view, and the view must not be remapped while this lambda is in use.
    const auto less = [view](uint32_t a, uint32_t b) {
      return store::CompareEntries(view + a + store::kFlagsSize, view + b + store::kFlagsSize) < 0;
    };
    // Both runs are copied out first, since the merged result overwrites the same slots. The old
    // run must already be in CompareEntries order for std::merge to work.
    std::vector<uint32_t> old(count), fresh(added);
    for (size_t i = 0; i < count; ++i) old[i] = store::LoadU32(slot(i));
    for (size_t i = 0; i < added; ++i) fresh[i] = store::LoadU32(slot(count + i));
    std::sort(fresh.begin(), fresh.end(), less);
    std::vector<uint32_t> merged;
    merged.reserve(count + added);
    std::merge(old.begin(), old.end(), fresh.begin(), fresh.end(), std::back_inserter(merged),
               less);
    for (size_t i = 0; i < merged.size(); ++i) store::StoreU32(slot(i), merged[i]);
  }

 public:
  // Moves the report out, so take it once, after the last line; the line count is kept separately
  // and survives.
  std::u16string TakeReport() { return std::move(report_); }
  size_t ReportLines() const { return reportLines_; }

 private:
  uint16_t DefaultOrder() const {
    return header_.globalOrder ? header_.globalOrder : kBatchDefaultOrder;
  }

  std::optional<store::RecordBytes> MakeRecord(uint32_t flags, std::u16string_view code,
                                               std::u16string_view phrase) {
    uint8_t packed[256];
    if (code.empty() || phrase.empty()) return std::nullopt;
    const size_t codeBytes = store::PackCode(code, packed, sizeof packed);
    // A result of 0 means the code could not be packed. The count leaves out the first byte of the
    // buffer, so the code itself starts at packed + 1.
    if (codeBytes == 0) return std::nullopt;
    const std::string utf8 = platform::Utf16ToUtf8(phrase);
    return store::MakeEntryFromParts(
        flags, store::Key(packed + 1, codeBytes),
        std::span(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size()));
  }

  // Settles category, then existing entry, then duplicate within the batch, and queues the record
  // only if none of these stops it. A line marked deleted whose entry is not in the table is still
  // queued, with its deleted mark set.
  void Place(std::u16string_view raw, store::RecordBytes record, uint32_t markedCategory,
             bool markedDeleted, std::u16string_view existsText,
             std::u16string_view duplicateText) {
    const uint32_t target = options_.targetCategory;
    uint32_t category = markedCategory;
    // The line's own category wins, then the file's, then the target, then 1 (system). With target
    // 3 and file category 2, an unmarked line becomes 2 and is rejected below; with target 0 no
    // category is rejected.
    if (category == 0) {
      category = header_.fileCategory ? header_.fileCategory : (target ? target : 1);
    }
    if (target != 0 && category != target) {
      Report(raw, kWrongCategory);
      return;
    }
    store::StoreU32(record.data(), store::WithCategory(store::LoadU32(record.data()), category));

    const uint8_t* codeField = record.data() + store::kFlagsSize;
    const int32_t position = store::LocateEntry(main_, codeField, store::CompareEntries);
    // LocateEntry gives a position counted from 1, so index 0 comes back as 1 and values of 0 or
    // less mean not found.
    if (position > 0) {
      const auto entry = store::EntryAt(main_, static_cast<uint32_t>(position - 1));
      if (!entry) {  // cannot happen after the index check; never write blind
        Report(raw, kCannotCreate);
        return;
      }
      // Only the deleted mark of an existing entry can change; its order value and category stay,
      // whatever the line says. A phrase-only line is never marked deleted, so it revives a
      // deleted entry.
      const bool deleted = (entry->Flags() & store::kDeletedFlag) != 0;
      if (markedDeleted && !deleted) {
        store::SetEntryDeleted(main_, *entry, true);
        Report(raw, kDeletedNow);
      } else if (!markedDeleted && deleted) {
        store::SetEntryDeleted(main_, *entry, false);
        Report(raw, kRevived);
      } else {
        Report(raw, existsText);
      }
      return;
    }
    // The key leaves out the flags word: two lines that differ only in order, category or marks
    // are duplicates, and the first one wins.
    const std::string_view key(reinterpret_cast<const char*>(codeField),
                               record.size() - store::kFlagsSize);
    if (pendingKeys_.contains(key)) {
      Report(raw, duplicateText);
      return;
    }
    pending_.push_back(std::move(record));
    // The key is built again from the queued record, because the one above views a local that has
    // just been moved from.
    const auto& stored = pending_.back();
    // The deque keeps element addresses, so the key may point into the stored record.
    pendingKeys_.insert(std::string_view(reinterpret_cast<const char*>(stored.data()) + 4,
                                         stored.size() - store::kFlagsSize));
  }

  void Report(std::u16string_view phrase, std::u16string_view message) {
    report_ += phrase;
    report_ += message;
    ++reportLines_;
  }

  store::CodeTable& main_;
  const BatchAddOptions& options_;
  const TextHeader& header_;
  std::deque<store::RecordBytes> pending_;
  // Views into the records of pending_, so no record may be changed or removed while its key is
  // here.
  std::unordered_set<std::string_view> pendingKeys_;
  std::u16string report_;
  size_t reportLines_ = 0;
};

}  // namespace

// Only new records count as added; revived or newly deleted entries appear in the report alone. If
// growing fails, the report is still returned and added is not set.
BatchAddResult BatchAdd(store::CodeTable& main, std::u16string text,
                        const BatchAddOptions& options) {
  BatchAddResult result;
  if (text.empty()) {
    result.status = BatchAddStatus::NoText;
    return result;
  }
  // Lock first, then refresh: the view then shows the latest table and no other writer can change
  // it between the lookups and the final write.
  store::TableWriteLock lock(main);
  store::RefreshTable(main);
  if (!IndexIsSound(main)) {
    result.status = BatchAddStatus::DamagedTable;
    return result;
  }
  // The header is read from the whole text before any entry, because its category and order serve
  // as defaults for the lines.
  const TextHeader header = ScanHeaderLines(text, ReadPath::Import);
  BatchAdder adder(main, options, header);
  LineScanner scanner(text);
  ProgressThrottle throttle(options.progress);
  std::u16string_view line;
  // Lines of other kinds are passed over without a report line, but still advance the progress.
  while (scanner.Next(line)) {
    const TextLine classified = ClassifyLine(line, ReadPath::Import);
    if (classified.kind == LineKind::Entry) {
      adder.EntryLine(classified);
    } else if (classified.kind == LineKind::PhraseOnly) {
      adder.PhraseOnlyLine(classified.text);
    }
    throttle.Step(scanner.Consumed(), scanner.Total());
  }
  if (adder.WritePending()) {
    result.added = adder.PendingCount();
  } else {
    result.status = BatchAddStatus::GrowFailed;
  }
  result.reportLines = adder.ReportLines();
  result.report = adder.TakeReport();
  return result;
}

// A source that cannot be read gives NoText, the same status as an empty one, and the table is not
// locked or touched.
BatchAddResult BatchAddFromFile(store::CodeTable& main, const platform::Path& source,
                                const BatchAddOptions& options) {
  auto text = ReadTableText(source);
  if (!text) {
    BatchAddResult result;
    result.status = BatchAddStatus::NoText;
    return result;
  }
  return BatchAdd(main, std::move(*text), options);
}

// Writes UTF-16 little-endian behind the byte order mark FF FE. Splitting by shifts keeps the byte
// order independent of the machine: U+65E0 becomes E0 65. An empty report yields just the two mark
// bytes.
bool WriteBatchReport(const platform::Path& path, std::u16string_view report) {
  std::vector<uint8_t> bytes = {0xFF, 0xFE};
  bytes.reserve(2 + report.size() * 2);
  for (const char16_t c : report) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  return platform::WriteFileBytes(path, bytes);
}

platform::Path BatchReportPath() {
  const auto temp = platform::SpecialFolder(platform::Folder::Temp);
  // Without a temp folder the report goes to the current directory.
  return (temp ? *temp : platform::Path(".")) / platform::PathFromUtf16(kBatchReportName);
}

}  // namespace kal::tabletools
