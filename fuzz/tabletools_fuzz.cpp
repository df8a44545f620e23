// Any bytes as a code-table text: decoded, cut into lines and parsed on both read paths, built
// into a main table or batch-added into a small table, exported, and read as a word list and as
// dictionary sources. Nothing may read or write out of bounds, and what the builders hand back
// must be a sound table (sorted index, prefix table equal to a fresh rebuild).
//
// Everything happens on memory images: the small table is a private copy with a free gap in
// front of its records (one that cannot grow, so a batch too large for the gap takes the failed
// growth path). One input in 32 maps it from a memory file instead, for the growth and the
// transplant. Nothing touches the disk.
//
// The first input byte picks the variant: target category, free gap of the small table, and
// whether the small table is mapped (then the text is built too and the built table is
// transplanted into it). The second picks the stage: the parse alone, the build, the batch add,
// or word list and dictionary sources; and the kind of export of the build and the batch add
// (editable words, or one category and the word list).
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fuzz/exact_bytes.h"
#include "platform/files.h"
#include "store/changes.h"
#include "store/code_table.h"
#include "store/record_ops.h"
#include "store/search.h"
#include "store/table_layout.h"
#include "tabletools/batch_add.h"
#include "tabletools/dictionary_sources.h"
#include "tabletools/entry_text.h"
#include "tabletools/full_build.h"
#include "tabletools/string_map_build.h"
#include "tabletools/table_export.h"
#include "tabletools/text_decode.h"
#include "tabletools/text_header.h"
#include "tabletools/text_lines.h"
#include "tabletools/transplant.h"
#include "tabletools/word_list_build.h"
#include "tabletools/word_rules.h"

namespace {

using namespace kal;
using namespace kal::tabletools;

volatile size_t g_sink = 0;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// The prefix table by its definition: every value a rebuild sets is the number of codes that
// sort below one key (see the store's prefix-table adjustment), checked by walking the sorted
// table once along those keys in order; the slots a rebuild does not set hold zero. Checked
// against the definition rather than against a second run of the store's computation, which
// cost as much as the rest of the input and shares its code with the rebuild under test. The
// check is kept out of the coverage: its walk is the same for every input.
struct SlotKey {
  size_t slot;
  uint8_t key[3];
  uint8_t length;
};

// True when code sorts below key (unsigned bytes, a shorter prefix first, as CompareKeys).
KAL_FUZZ_NO_COVERAGE bool Below(std::span<const uint8_t> code, const SlotKey& key) {
  const size_t n = std::min(code.size(), size_t{key.length});
  for (size_t i = 0; i < n; ++i) {
    if (code[i] != key.key[i]) return code[i] < key.key[i];
  }
  return code.size() < key.length;
}

struct SlotKeys {
  std::vector<SlotKey> set;  // in key order
  std::vector<size_t> unset;
};

const SlotKeys& PrefixSlots() {
  static const SlotKeys keys = [] {
    SlotKeys all;
    std::vector<bool> isSet(store::kPrefixTableEntries, false);
    std::vector<size_t> columns = {0, 1};
    for (const char second : store::kIndexAlphabet) {
      columns.push_back(uint8_t(second));
      columns.push_back(uint8_t(second) + 1);
    }
    for (const char first : store::kIndexAlphabet) {
      const uint8_t c1 = uint8_t(first);
      for (const size_t x : columns) {
        const size_t slot = c1 * size_t{128} + x;
        if (isSet[slot]) continue;
        isSet[slot] = true;
        if (x == 0) {
          all.set.push_back({slot, {uint8_t(c1 - 1), 0xF0, 0}, 2});
        } else if (x == 1) {
          all.set.push_back({slot, {c1, 0xF0, 0}, 2});
        } else {
          all.set.push_back({slot, {c1, uint8_t(x - 1), 0xF0}, 3});
        }
      }
    }
    std::sort(all.set.begin(), all.set.end(), [](const SlotKey& a, const SlotKey& b) {
      return Below(std::span(a.key, a.length), b);
    });
    for (size_t slot = 0; slot < isSet.size(); ++slot) {
      if (!isSet[slot]) all.unset.push_back(slot);
    }
    return all;
  }();
  return keys;
}

// Little-endian hosts only, like the fuzzer's.
KAL_FUZZ_NO_COVERAGE uint32_t ValueAt(const uint8_t* prefixTable, size_t slot) {
  uint32_t value;
  std::memcpy(&value, prefixTable + 4 * slot, 4);
  return value;
}

KAL_FUZZ_NO_COVERAGE void CheckPrefixTable(const store::CodeTable& table) {
  Check(store::InView(table, store::kPrefixTableOffset, store::kPrefixTableBytes));
  const uint8_t* stored = table.view + store::kPrefixTableOffset;
  const std::vector<SlotKey>& keys = PrefixSlots().set;
  const uint32_t count = store::EntryCount(table);
  // Record by record: the keys up to the first one above the record's code count the records
  // before it. A record outside the view sorts after every key.
  auto next = keys.begin();
  uint32_t below = 0;
  for (; below < count && next != keys.end(); ++below) {
    const auto entry = store::EntryAt(table, below);
    if (!entry) break;
    const auto above = std::upper_bound(
        next, keys.end(), entry->code,
        [](std::span<const uint8_t> code, const SlotKey& key) { return Below(code, key); });
    for (; next != above; ++next) Check(ValueAt(stored, next->slot) == below);
  }
  for (; next != keys.end(); ++next) Check(ValueAt(stored, next->slot) == below);
  for (const size_t slot : PrefixSlots().unset) Check(ValueAt(stored, slot) == 0);
}

// The table must be sorted and its prefix table must be that of its records (for kind 1).
void CheckSound(const store::CodeTable& table, store::Comparator comparator) {
  const uint32_t count = store::EntryCount(table);
  for (uint32_t i = 1; i < count; ++i) {
    const auto a = store::EntryAt(table, i - 1);
    const auto b = store::EntryAt(table, i);
    Check(a && b && comparator(a->CodeField(), b->CodeField()) <= 0);
  }
  if (store::HeaderKind(table) == store::kKindCodeTable) CheckPrefixTable(table);
}

// The file of the mapped variant, in memory only (a Linux memfd): mapped, grown and remapped
// through its /proc path as a data-folder file is, with nothing left on disk. The lock file
// beside it cannot be made there, so its writers go unserialised, as when a lock file cannot be
// made.
class MemoryFile {
 public:
  explicit MemoryFile(std::span<const uint8_t> bytes)
      : fd_(memfd_create("kal-fuzz-table", MFD_CLOEXEC)) {
    if (fd_ < 0) std::abort();
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) std::abort();
      done += static_cast<size_t>(n);
    }
  }
  ~MemoryFile() { close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  platform::Path Path() const { return platform::Path("/proc/self/fd/" + std::to_string(fd_)); }

 private:
  int fd_;
};

WordRules FuzzRules() {
  WordRules rules;
  rules.byLength[1] = {0x0100, 0x0101, 0x017F};
  rules.byLength[2] = {0x0101, 0x0201, 0x0102, 0x0202};
  rules.byLength[3] = {0x0101, 0x0201, 0x0301, 0xFF01, 0x0401, 0};
  for (uint16_t n = 4; n <= 31; ++n) {
    for (uint16_t i = 0; i <= n + 1; ++i) rules.byLength[n].push_back(uint16_t(i << 8 | (i % 3)));
  }
  return rules;
}

std::unique_ptr<store::CodeTable> FuzzDanzi() {
  return store::OpenTableFromBytes(MakeStringMapImage(
      {{"啊", "a"}, {"阿", "a"}, {"不", "b"}, {"中", "z"}, {"中", "zh"}, {"a", "xyz"}}));
}

// A small main table with a free gap of gapBytes in front of its records, in a buffer made once.
std::unique_ptr<fuzz::ExactBytes>& SmallMainBuffer() {
  static std::unique_ptr<fuzz::ExactBytes> buffer;
  return buffer;
}

fuzz::ExactBytes& SmallMainImage(size_t gapBytes, size_t padding = 0) {
  static const std::vector<uint8_t> built =
      BuildMainTableImage(u"啊\ta\r\n阿\ta#固\r\n不\tb#用#序9\r\n中\tz#类3\r\n");
  std::unique_ptr<fuzz::ExactBytes>& buffer = SmallMainBuffer();
  const size_t size = built.size() + gapBytes + padding;
  uint8_t* image = fuzz::AtLeast(buffer, size).Reserve(size).data();
  const uint32_t start = store::LoadU32(built.data());
  const uint32_t count = store::LoadU32(built.data() + store::kCountOffset);
  std::memcpy(image, built.data(), start);
  std::memset(image + start, 0, gapBytes);
  std::memcpy(image + start + gapBytes, built.data() + start, built.size() - start);
  std::memset(image + built.size() + gapBytes, 0, padding);
  store::StoreU32(image, static_cast<uint32_t>(start + gapBytes));
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* slot = image + store::kOffsetTableOffset + 4 * i;
    store::StoreU32(slot, static_cast<uint32_t>(store::LoadU32(slot) + gapBytes));
  }
  store::StoreU32(image + store::kOffsetTableOffset + 4 * count, 0x12345678);  // damage
  return *buffer;
}

// A table over a copy of image as a private copy holds it (two zero bytes behind), in one of a
// few buffers made once (slot), so that no input allocates one; null for no sound frame.
std::unique_ptr<store::CodeTable> BorrowedCopy(std::span<const uint8_t> image, size_t slot) {
  static std::unique_ptr<fuzz::ExactBytes> buffers[3];
  fuzz::ExactBytes& buffer = fuzz::AtLeast(buffers[slot], image.size() + 2);
  buffer.Assign(image, 2);
  return fuzz::BorrowedTable(buffer, store::TableFrame::CodeTable);
}

void ParseLines(std::u16string_view text,
                std::initializer_list<ReadPath> paths = {ReadPath::Build, ReadPath::Import}) {
  size_t sum = 0;
  for (const ReadPath path : paths) {
    const TextHeader header = ScanHeaderLines(text, path);
    sum += header.fileCategory + header.globalOrder + header.initialOrder;
    LineScanner scanner(text);
    std::u16string_view line;
    while (scanner.Next(line)) {
      Check(!line.empty() && scanner.Consumed() <= scanner.Total());
      const TextLine classified = ClassifyLine(line, path);
      const CodeColumn column = ParseCodeColumn(classified.CodeColumn(), path);
      sum += column.code.size() + column.category + column.order;
      const std::u16string phrase = UnescapePhrase(classified.Phrase(), path);
      // The writer's escaping reads back unchanged on both paths when no line break is involved.
      if (phrase.find_first_of(u"\r\n") == std::u16string::npos) {
        Check(UnescapePhrase(EscapePhrase(phrase), path) == phrase);
      }
      std::u16string_view word;
      if (WordFromLine(line, word)) sum += word.size();
    }
  }
  sum += CountRawLines(text);
  g_sink = sum;
}

// One export per table and input, its kind picked by the input (editable words, or one category
// and the word list): both kinds for every table cost twice the time for the same paths.
void Export(const store::CodeTable& table, bool oneCategory) {
  CategoryInfo info;
  info.flags.fill(1);
  info.names[0] = u"主码";
  info.names[3] = u"次显";
  const uint32_t category = oneCategory ? 3 : 0;
  TableTextWriter writer;
  MainExportOptions options;
  options.category = category;
  options.editableOnly = category == 0;
  ExportMainTable(table, info, options, writer);
  // What the writer wrote must read back as text again: imported, or built from (one read path
  // per input, picked with the export's kind; both cost twice the time).
  const std::string& bytes = writer.Bytes();
  ParseLines(
      DecodeTableText(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())),
      {oneCategory ? ReadPath::Import : ReadPath::Build});
  if (oneCategory) {
    TableTextWriter words;
    g_sink = ExportWordList(table, words);
  }
}

std::unique_ptr<store::CodeTable> Build(const std::u16string& text, bool oneCategory,
                                        FullBuildReport& report) {
  std::vector<uint8_t> built = BuildMainTableImage(text, {}, &report);
  if (built.empty()) return nullptr;
  Check(report.uniqueEntries + report.duplicates == report.parsedEntries);
  auto table = BorrowedCopy(built, 2);
  Check(table != nullptr);
  Check(store::EntryCount(*table) == report.written);
  CheckSound(*table, store::CompareEntries);
  Export(*table, oneCategory);
  return table;
}

// The text batch-added into the small table, which must stay sound; its export reads back. The
// mapped variant builds the text too and transplants the built table into the small one.
void BatchAddInto(uint8_t variant, bool oneCategory, const std::u16string& text) {
  const bool mapped = (variant & 0x1F) == 0x11;
  // The private copy gets room for whatever the text holds (eight bytes of record and offset per
  // unit of text) unless the variant asks for a small gap.
  const size_t gap = (variant & 1)      ? 0
                     : (variant & 0x20) ? 200 + (variant >> 6) * 64
                                        : text.size() * 8 + 4096;
  std::unique_ptr<store::CodeTable> main;
  std::optional<MemoryFile> file;
  if (mapped) {
    const fuzz::ExactBytes& image = SmallMainImage(gap);
    file.emplace(std::span<const uint8_t>(image.data(), image.size()));
    main = store::OpenTable(file->Path());
    Check(main && main->IsMapped());
  } else {
    // With the private copy's two zero bytes behind the file's bytes, as its private copy: a
    // batch that cannot grow it empties it and frees the copy.
    main = SmallMainImage(gap, 2).Lend(store::TableFrame::CodeTable);
    Check(main != nullptr);
  }
  static const WordRules rules = FuzzRules();
  static const auto danzi = FuzzDanzi();
  BatchAddOptions options;
  static constexpr uint32_t kTargets[] = {0, 1, 2, 3, 4, 16, 31, 0};
  options.targetCategory = kTargets[(variant >> 1) & 7];
  options.rules = &rules;
  options.danzi = danzi.get();
  const BatchAddResult result = BatchAdd(*main, text, options);
  // Only a private copy may fail to grow (it cannot); it is then left empty.
  Check(result.status == BatchAddStatus::Done || result.status == BatchAddStatus::NoText ||
        (result.status == BatchAddStatus::GrowFailed && !mapped && main->IsEmpty()));
  CheckSound(*main, store::CompareEntries);
  Export(*main, oneCategory);
  if (mapped) {
    FullBuildReport report;
    if (const auto built = Build(text, !oneCategory, report)) {
      Check(TransplantTable(*main, *built) == TransplantResult::Done);
      CheckSound(*main, store::CompareEntries);
      Check(store::EntryCount(*main) == report.written);
    }
  }
  if (!mapped) SmallMainBuffer()->Reclaim(main.get());
  store::CloseTable(*main);
}

void WordListAndSources(const std::u16string& text) {
  WordListBuild result;
  const std::vector<uint8_t> image = MakeWordListImage(text, result);
  Check(result.ok);
  auto table = BorrowedCopy(image, 0);
  Check(table && store::EntryCount(*table) == result.words);
  for (uint32_t i = 1; i < result.words; ++i) {
    const auto a = store::WordAt(*table, i - 1);
    const auto b = store::WordAt(*table, i);
    Check(a && b && store::CompareKeyBytes(a->code, b->code) < 0);
  }
  TableTextWriter words;
  Check(ExportWordList(*table, words) == result.words);

  auto entries = ParseRimeDictionary(text);
  SortByWeight(entries);
  size_t sum = CodeTableText(entries).size() + AssociationWordList(entries).size();
  auto pairs = ReadingInitials(entries);
  auto opencc = ParseOpenccText(text);
  pairs.insert(pairs.end(), opencc.begin(), opencc.end());
  auto map = BorrowedCopy(MakeStringMapImage(pairs), 1);
  Check(map != nullptr);
  static const WordRules rules = FuzzRules();
  for (size_t i = 0; i < text.size() && i < 64; i += 3) {
    const std::u16string_view piece = std::u16string_view(text).substr(i, 4);
    sum += store::MapLookup(*map, piece.substr(0, 1)).size();
    sum += CodeFromWordRule(piece, rules, map.get()).size();
  }
  g_sink = sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 16384) return 0;
  const uint8_t variant = data[0];
  // One stage per input, picked by the second byte: the stages share nothing, and running all
  // of them for every input cost the time of all of them for what one of them finds. Its next
  // bit picks the kind of export.
  const uint8_t stage = data[1] & 3;
  const bool oneCategory = (data[1] & 4) != 0;
  const std::u16string text = DecodeTableText(std::span(data + 2, size - 2));
  switch (stage) {
    case 0:
      ParseLines(text);
      break;
    case 1: {
      FullBuildReport report;
      (void)Build(text, oneCategory, report);
      break;
    }
    case 2:
      BatchAddInto(variant, oneCategory, text);
      break;
    default:
      WordListAndSources(text);
      break;
  }
  return 0;
}
