/*
 * Builds a main table from code-table text and writes it to a file. EntryParser unescapes phrases
 * inside the text buffer and stores slots of offsets into it; RemoveDuplicates marks repeated
 * slots; the kept ones are encoded as records. The image then gets its header, index and records,
 * and the store sorts the index and fills the prefix table. The text must not be reallocated or
 * replaced while slots are in use. StampMainTableSignature is a separate step on a file that
 * already exists.
 */
#include "tabletools/full_build.h"

#include <array>
#include <cstring>
#include <limits>

#include "store/changes.h"
#include "store/code_table.h"
#include "store/record_ops.h"
#include "store/table_layout.h"
#include "tabletools/entry_text.h"
#include "tabletools/record_order.h"
#include "tabletools/text_decode.h"
#include "tabletools/text_header.h"
#include "tabletools/text_lines.h"
#include "tabletools/utf8_append.h"

namespace kal::tabletools {

namespace {

// One parsed entry: views into the (unescaped in place) text buffer.
struct Slot {
  uint32_t phraseStart = 0;
  uint32_t codeStart = 0;
  uint16_t phraseUnits = 0;
  uint16_t codeUnits = 0;
  uint32_t flags = 0;
  bool kept = true;
};

// Caps instead of wrapping: a plain cast would turn a length of 65536 into 0. Longer columns are
// cut to 65535 units.
constexpr uint16_t Saturate16(size_t n) {
  return n > 0xFFFF ? uint16_t{0xFFFF} : static_cast<uint16_t>(n);
}

// Turns lines into slots and works out their flags. Lines must come in text order, since the order
// counters and the common mark depend on the entries stored before. It keeps references to the
// text and header, which must outlive it.
class EntryParser {
 public:
  EntryParser(std::u16string& text, const TextHeader& header) : text_(text), header_(header) {
    counters_.fill(header.initialOrder ? header.initialOrder : kOrderCounterStart);
  }

  // Parses one line of the text (given by its offset), storing an entry or counting a reject.
  void Line(size_t start, size_t length, FullBuildReport& report, std::vector<Slot>& slots) {
    const std::u16string_view line(text_.data() + start, length);
    const TextLine classified = ClassifyLine(line, ReadPath::Build);
    if (classified.kind == LineKind::Comment || classified.kind == LineKind::Header) return;
    if (classified.kind == LineKind::Unparsable) {
      Reject(line, report);
      return;
    }
    const CodeColumn column = ParseCodeColumn(classified.CodeColumn(), ReadPath::Build);
    if (column.deleted) {  // deleted entries are not rebuilt
      Reject(line, report);
      return;
    }
    // The classified text is a view into the line, so the pointer difference gives its offset in
    // the buffer even if it does not begin at the line's start.
    const size_t textStart = start + (classified.text.data() - line.data());
    Slot slot;
    slot.phraseStart = static_cast<uint32_t>(textStart);
    // Unescaping never lengthens the phrase, so it writes only in front of the TAB and the code
    // column's view stays valid. Rejected lines have returned by now and were copied unchanged.
    slot.phraseUnits = Saturate16(
        UnescapePhraseInPlace(text_.data() + textStart, classified.tab, ReadPath::Build));
    slot.codeStart = static_cast<uint32_t>(column.code.data() - text_.data());
    slot.codeUnits = Saturate16(column.code.size());
    slot.flags = Flags(column, slots.size());
    slots.push_back(slot);
    ++report.parsedEntries;
  }

 private:
  void Reject(std::u16string_view line, FullBuildReport& report) {
    ++report.unparsable;
    report.rejectedLines.emplace_back(line);
  }

  uint32_t Flags(const CodeColumn& column, size_t stored) {
    uint32_t flags = 0;
    // stored is the number of slots before this one. Duplicates are removed later, so they still
    // use up places among the first kCommonEntryCount.
    if (stored < kCommonEntryCount) flags |= store::kCommonFlag;
    if (column.pinned) flags |= store::kPinnedFlag;
    uint32_t category = column.category;
    // The line's own category wins, then the file's, then 1.
    if (category == 0) category = header_.fileCategory ? header_.fileCategory : 1;
    flags = store::WithCategory(flags, category);

    // One counter per low byte of the code's first unit: "a" uses cell 97, and so does U+0161. An
    // empty code uses cell 0.
    uint32_t& counter = counters_[column.code.empty() ? 0 : (column.code[0] & 0xFF)];
    // The counter drops before it is used and also for lines with their own order. From 1000, with
    // the floor well below, three lines of which the second says "#序5" get 999, 5 and 997. At the
    // floor it stops, and later entries share that value.
    if (counter > kOrderCounterFloor) --counter;
    uint32_t order = column.order;
    if (order == 0) {
      if (header_.globalOrder) {
        order = header_.globalOrder;
        if (counter < kOrderCounterStart) ++counter;  // the counter does not move
      } else {
        order = counter;
      }
    }
    return store::WithOrderValue(flags, order);
  }

  std::u16string& text_;
  const TextHeader& header_;
  std::array<uint32_t, 256> counters_{};
};

// First-wins duplicate removal over (code, phrase) in text order: an open-addressing set of
// slot indices.
size_t RemoveDuplicates(const std::u16string& text, std::vector<Slot>& slots,
                        ProgressThrottle& throttle) {
  const auto code = [&](const Slot& s) {
    return std::u16string_view(text.data() + s.codeStart, s.codeUnits);
  };
  const auto phrase = [&](const Slot& s) {
    return std::u16string_view(text.data() + s.phraseStart, s.phraseUnits);
  };
  // A power of two, so that a mask can replace the modulo, and at least twice the slots, so that
  // an empty cell always ends a probe: 100 slots give 256 cells.
  size_t capacity = 16;
  while (capacity < slots.size() * 2) capacity *= 2;
  // Each cell holds a slot index and 32 bits of its hash, so that most probes settle without
  // reading the text.
  struct Cell {
    uint32_t slot = std::numeric_limits<uint32_t>::max();
    uint32_t hash = 0;
  };
  std::vector<Cell> table(capacity);
  const std::hash<std::u16string_view> hash;
  size_t duplicates = 0;
  for (size_t i = 0; i < slots.size(); ++i) {
    Slot& slot = slots[i];
    // The multiplication makes the two hashes unequal partners; with a plain XOR, every entry
    // whose phrase equals its code would hash to 0. The low bits pick the cell and the high 32
    // bits are the tag.
    const uint64_t h = uint64_t{hash(code(slot))} * 0x9E3779B97F4A7C15ull ^ hash(phrase(slot));
    const uint32_t tag = static_cast<uint32_t>(h >> 32);
    for (size_t probe = h & (capacity - 1);; probe = (probe + 1) & (capacity - 1)) {
      Cell& cell = table[probe];
      if (cell.slot == std::numeric_limits<uint32_t>::max()) {
        cell = {static_cast<uint32_t>(i), tag};
        break;
      }
      // Different tags prove different entries; equal tags still need the full comparison below.
      if (cell.hash != tag) continue;
      const Slot& other = slots[cell.slot];
      if (code(other) == code(slot) && phrase(other) == phrase(slot)) {
        // The slot is marked but stays in the vector, because the cells refer to slots by index.
        slot.kept = false;
        slot.flags = 0;
        ++duplicates;
        break;
      }
    }
    throttle.Step(i + 1, slots.size());
  }
  return duplicates;
}

// "%s" and "%d" are treated alike and take the next argument. Arguments are not scanned
// themselves, so a phrase containing "%s" comes out unchanged; placeholders beyond the last
// argument stay as written.
std::u16string Format(std::u16string_view pattern, std::initializer_list<std::u16string> args) {
  std::u16string out;
  auto arg = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == u'%' && i + 1 < pattern.size() &&
        (pattern[i + 1] == u's' || pattern[i + 1] == u'd') && arg != args.end()) {
      out += *arg++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// The loop body runs before the test so that 0 gives "0". Digits are put in front: 305 grows as
// "5", "05", "305".
std::u16string Decimal(uint64_t value) {
  std::u16string out;
  do {
    out.insert(out.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value);
  return out;
}

}  // namespace

// Returns an empty vector when no table can be made. The text is taken by value because parsing
// overwrites parts of it.
std::vector<uint8_t> BuildMainTableImage(std::u16string text, const ProgressFn& progress,
                                         FullBuildReport* reportOut) {
  FullBuildReport localReport;
  FullBuildReport& report = reportOut ? *reportOut : localReport;
  report = {};
  // Slots keep 32-bit offsets into the text, so longer texts are refused.
  if (text.empty() || text.size() >= std::numeric_limits<uint32_t>::max()) return {};
  report.rawLines = CountRawLines(text);

  // The line count and the header scan have to come before parsing, which can write CR LF and TAB
  // into the text while unescaping.
  const TextHeader header = ScanHeaderLines(text, ReadPath::Build);
  std::vector<Slot> slots;
  slots.reserve(report.rawLines);
  ProgressThrottle throttle(progress);
  {
    EntryParser parser(text, header);
    LineScanner scanner(text);
    std::u16string_view line;
    while (scanner.Next(line)) {
      parser.Line(scanner.LineStart(), line.size(), report, slots);
      throttle.Step(scanner.Consumed(), scanner.Total());
    }
  }
  if (slots.empty()) return {};

  throttle.Restart();
  report.duplicates = RemoveDuplicates(text, slots, throttle);
  // Counts the slots left after duplicate removal, including those the encoding below may still
  // refuse as bad.
  const size_t unique = slots.size() - report.duplicates;
  report.uniqueEntries = unique;

  // Encode the kept entries once, in text order.
  throttle.Restart();
  std::vector<uint8_t> records;
  records.reserve(slots.size() * 24);
  std::vector<uint32_t> recordStarts;
  recordStarts.reserve(unique);
  uint8_t packed[256];
  for (size_t i = 0; i < slots.size(); ++i) {
    const Slot& slot = slots[i];
    throttle.Step(i + 1, slots.size());
    if (!slot.kept) continue;
    const std::u16string_view code(text.data() + slot.codeStart, slot.codeUnits);
    const std::u16string_view phrase =
        PrefixUnits({text.data() + slot.phraseStart, slot.phraseUnits}, kMaxBuiltPhraseUnits);
    const size_t codeBytes = code.empty() ? 0 : store::PackCode(code, packed, sizeof packed);
    const size_t phraseBytes = Utf8Length(phrase);
    // The phrase length is stored in one byte, so kMaxBuiltPhraseBytes must not exceed 255. A code
    // that packs to nothing is refused too.
    if (codeBytes == 0 || phraseBytes == 0 || phraseBytes > kMaxBuiltPhraseBytes) {
      ++report.badEntries;
      ReportText(progress, Format(u"格式错误的词条定义: %s %s",
                                  {std::u16string(phrase), std::u16string(code)}));
      continue;
    }
    // The start is relative to the record area, whose place in the image is not fixed yet.
    recordStarts.push_back(static_cast<uint32_t>(records.size()));
    uint8_t flags[4];
    store::StoreU32(flags, slot.flags);
    records.insert(records.end(), flags, flags + 4);
    // packed holds one byte more than PackCode returns. A code of 3 packed bytes and a phrase of 6
    // UTF-8 bytes make a record of 4 + 1 + 3 + 1 + 6 = 15 bytes.
    records.insert(records.end(), packed, packed + 1 + codeBytes);
    records.push_back(static_cast<uint8_t>(phraseBytes));
    AppendUtf8(records, phrase);
  }
  report.recordBytes = records.size();
  ReportText(progress,
             Format(u"　　码表信息: \r\n　　  码表大小: %d字节\r\n　　  原始码表行数: %d\r\n　　  "
                    u"有效编码行数: %d",
                    {Decimal(records.size()), Decimal(report.rawLines), Decimal(unique)}));

  // Header, zero prefix table, N index slots and 4 spare bytes, then the records in text order.
  const size_t recordAreaStart = store::kOffsetTableOffset + 4 * unique + store::kBuilderSpareBytes;
  // Index slots hold 32-bit offsets from the start of the image, so its full size must fit.
  if (recordAreaStart + records.size() > std::numeric_limits<uint32_t>::max()) return {};
  // Room for the private copy's padding: the table takes the image without copying it again.
  std::vector<uint8_t> image;
  image.reserve(recordAreaStart + records.size() + store::kPrivateCopyPadding);
  image.resize(recordAreaStart + records.size(), 0);
  uint8_t* h = image.data();
  store::StoreU32(h + store::kRecordAreaStartOffset, static_cast<uint32_t>(recordAreaStart));
  // This is the number of records written, while the index area is sized for the unique entries:
  // with 10 unique and 1 bad, 9 slots are used and the tenth stays zero.
  store::StoreU32(h + store::kCountOffset, static_cast<uint32_t>(recordStarts.size()));
  store::StoreU32(h + store::kKindOffset, store::kKindCodeTable);
  store::StoreU16(h + store::kMarkOffset, store::kFormatMark);
  std::memcpy(h + store::kTagOffset, store::kTagCodeTable.data(), store::kTagCodeTable.size());
  std::memcpy(h + store::kLettersYnOffset, "YN", 2);
  std::memcpy(h + store::kLettersSnOffset, "SN", 2);
  store::StoreU32(h + store::kBuilderValueOffset, store::kBuilderValue);
  std::memcpy(h + recordAreaStart, records.data(), records.size());
  // The index is handed to the store's Shell sort already in table order (ordered on key
  // prefixes in memory), so that its passes only confirm it: the result is the same.
  const std::vector<uint32_t> ordered = InTableOrder(records, recordStarts);
  for (size_t i = 0; i < ordered.size(); ++i) {
    store::StoreU32(h + store::kOffsetTableOffset + 4 * i,
                    static_cast<uint32_t>(recordAreaStart + ordered[i]));
  }
  report.written = recordStarts.size();
  // Slots and recordStarts are offsets into these two buffers and must not be used from here on.
  records = {};
  text = {};

  // Taken before the move, since image no longer holds the data afterwards.
  const size_t fileSize = image.size();
  auto table = store::OpenTableFromBytes(std::move(image));
  if (!table) return {};
  // Sorting comes first so that the prefix table is made from the index in its final order.
  store::SortTable(*table, store::CompareEntries);
  store::RebuildPrefixTable(*table, store::CompareKeys);
  // Takes the bytes out of the table, which must not be used after this.
  std::vector<uint8_t> built = std::move(table->copy);
  built.resize(fileSize);  // without the private copy's padding
  return built;
}

size_t BuildMainTable(std::u16string text, const platform::Path& out, const ProgressFn& progress,
                      FullBuildReport* reportOut) {
  FullBuildReport localReport;
  FullBuildReport& report = reportOut ? *reportOut : localReport;
  const std::vector<uint8_t> image = BuildMainTableImage(std::move(text), progress, &report);
  if (image.empty() || !platform::WriteFileBytes(out, image)) return 0;
  // Includes entries that were refused while encoding; the report's written field has the number
  // of records stored.
  return report.uniqueEntries;
}

size_t BuildMainTableFromFile(const platform::Path& source, const platform::Path& out,
                              const ProgressFn& progress, FullBuildReport* report) {
  auto text = ReadTableText(source);
  if (!text || text->empty()) {
    // Clears the report so that the caller does not read figures of an earlier build.
    if (report) *report = {};
    return 0;
  }
  return BuildMainTable(std::move(*text), out, progress, report);
}

bool StampMainTableSignature(const platform::Path& table) {
  auto opened = store::OpenTable(table);
  // The signature is written through the view and reaches the file only if the view is a mapping
  // of it, so a private copy is refused. The header range is checked before anything is written.
  if (!opened || !opened->IsMapped() || !store::InView(*opened, 0, store::kHeaderSize)) {
    return false;
  }
  std::memcpy(opened->view + store::kGuidOffset, store::kImeGuidBytes.data(),
              store::kImeGuidBytes.size());
  store::StoreU16(opened->view + store::kMarkOffset, store::kFormatMark);
  store::CloseTable(*opened);
  return true;
}

}  // namespace kal::tabletools
