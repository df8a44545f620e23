#include "store/search.h"

#include <algorithm>
#include <cstring>

#include "platform/text.h"

namespace kal::store {

namespace {

// Sentinels appended to search keys; none of them occurs in a packed code.
constexpr uint8_t kExactSentinel = 0x01;
constexpr uint8_t kPrefixSentinel = 0xF0;
constexpr uint8_t kWordSentinel = 0xFE;
constexpr uint8_t kFirstNonAsciiByte = 0x80;

// A length-prefixed search key on the stack: code bytes, an optional last-byte decrement, one
// sentinel byte, then an empty phrase field, so that an entry comparator reads inside the key.
struct SearchKey {
  uint8_t bytes[257];
  const uint8_t* Field() const { return bytes; }
};

// Builds key (+ sentinel); with lower the last byte is decreased by one first. False when the
// key cannot be formed (empty, too long, or a last byte of zero, which no code has).
bool MakeKey(Key code, bool lower, uint8_t sentinel, SearchKey& key) {
  if (code.empty() || code.size() > 254) return false;
  if (lower && code.back() == 0) return false;
  key.bytes[0] = uint8_t(code.size() + 1);
  std::memcpy(key.bytes + 1, code.data(), code.size());
  if (lower) --key.bytes[code.size()];
  key.bytes[code.size() + 1] = sentinel;
  key.bytes[code.size() + 2] = 0;
  return true;
}

// Code field of the record at index (length byte and code inside the view), or null.
const uint8_t* KeyFieldAt(const CodeTable& table, uint32_t index) {
  const uint64_t offset = LoadU32(table.view + kOffsetTableOffset + size_t{index} * 4);
  if (offset < kOffsetTableOffset || !InView(table, offset, kFlagsSize + 1)) return nullptr;
  const uint8_t* field = table.view + offset + kFlagsSize;
  if (!InView(table, offset + kFlagsSize + 1, field[0])) return nullptr;
  return field;
}

// Code field of a whole entry record (code and phrase inside the view), or null.
const uint8_t* EntryFieldAt(const CodeTable& table, uint32_t index) {
  const auto entry = EntryAt(table, index);
  return entry ? entry->CodeField() : nullptr;
}

using FieldReader = const uint8_t* (*)(const CodeTable&, uint32_t);

// CompareKeys reads the code only (word records have no phrase); any other comparator may read
// the phrase field too, so its records must lie wholly inside the view.
FieldReader ReaderFor(Comparator comparator) {
  return comparator == CompareKeys ? KeyFieldAt : EntryFieldAt;
}

// Binary search over [lo, hi) cut to the usable records. Index bounds are checked once through
// EntryCount; each probe checks its record.
int32_t Search(const CodeTable& table, const uint8_t* keyField, int64_t lo, int64_t hi,
               Comparator comparator, FieldReader reader) {
  const int64_t count = EntryCount(table);
  if (count == 0) return 0;
  int64_t first = std::min(std::max<int64_t>(lo, 0), count - 1);
  int64_t last = std::min(std::max<int64_t>(hi - 1, 0), count - 1);
  int64_t boundary = 0;
  while (first <= last) {
    const int64_t mid = first + (last - first) / 2;
    const uint8_t* field = reader(table, static_cast<uint32_t>(mid));
    // A record outside the view sorts after every key.
    const int c = field ? comparator(field, keyField) : 1;
    if (c == 0) return static_cast<int32_t>(mid + 1);
    if (c > 0) {
      last = mid - 1;
      boundary = mid;
    } else {
      first = mid + 1;
      boundary = mid + 1;
    }
  }
  return static_cast<int32_t>(-boundary);
}

uint32_t InsertionIndex(int32_t position) {
  return static_cast<uint32_t>(position > 0 ? position - 1 : -int64_t{position});
}

// [insertion(code - 1 + sentinel), insertion(code + sentinel)) inside the window.
Range SentinelRange(const CodeTable& table, Key code, uint8_t upperSentinel, uint8_t lowerSentinel,
                    Range window, Comparator comparator) {
  SearchKey upper;
  SearchKey lower;
  if (!MakeKey(code, false, upperSentinel, upper) || !MakeKey(code, true, lowerSentinel, lower)) {
    return {};
  }
  const FieldReader reader = ReaderFor(comparator);
  const uint32_t first =
      InsertionIndex(Search(table, lower.Field(), window.first, window.end, comparator, reader));
  const uint32_t end =
      InsertionIndex(Search(table, upper.Field(), window.first, window.end, comparator, reader));
  return {first, std::max(first, end)};
}

bool UsesPrefixTable(const CodeTable& table, Key code) {
  return !code.empty() && code[0] < kFirstNonAsciiByte && HeaderKind(table) == kKindCodeTable;
}

Range WholeTable(const CodeTable& table) { return {0, EntryCount(table)}; }

}  // namespace

int32_t SearchWindow(const CodeTable& table, const uint8_t* keyField, int64_t lo, int64_t hi,
                     Comparator comparator) {
  return Search(table, keyField, lo, hi, comparator, ReaderFor(comparator));
}

const uint8_t* RecordField(const CodeTable& table, uint32_t index, Comparator comparator) {
  if (index >= EntryCount(table)) return nullptr;
  return ReaderFor(comparator)(table, index);
}

Range PrefixWindow(const CodeTable& table, Key code) {
  if (!UsesPrefixTable(table, code)) return WholeTable(table);
  size_t slot = size_t{code[0]} * 128;
  if (code.size() >= 2 && code[1] < kFirstNonAsciiByte) slot += code[1];
  const uint32_t count = EntryCount(table);
  // Prefix values come from the file: cut them to the records that exist.
  const uint32_t first = std::min(PrefixValue(table, slot), count);
  const uint32_t end = std::min(PrefixValue(table, slot + 1), count);
  return {first, std::max(first, end)};
}

Range FindExact(const CodeTable& table, Key code) {
  return SentinelRange(table, code, kExactSentinel, kPrefixSentinel, PrefixWindow(table, code),
                       CompareKeys);
}

Range FindPrefix(const CodeTable& table, Key code) {
  const Range window = PrefixWindow(table, code);
  if (UsesPrefixTable(table, code) &&
      (code.size() == 1 || (code.size() == 2 && code[1] < kFirstNonAsciiByte))) {
    return window;
  }
  return SentinelRange(table, code, kPrefixSentinel, kPrefixSentinel, window, CompareKeys);
}

Range FindPrefixRange(const CodeTable& table, Key code, size_t n, Comparator comparator) {
  n = std::min(n, code.size());
  if (n == 0) return WholeTable(table);
  return SentinelRange(table, code.first(n), kPrefixSentinel, kPrefixSentinel, WholeTable(table),
                       comparator);
}

Range FindWordRange(const CodeTable& table, Key word) {
  return SentinelRange(table, word, kWordSentinel, kWordSentinel, WholeTable(table), CompareKeys);
}

int32_t LocateEntry(const CodeTable& table, const uint8_t* entryCodeField, Comparator comparator) {
  return Search(table, entryCodeField, 0, EntryCount(table), comparator, EntryFieldAt);
}

namespace {

// Keys compare as NUL-terminated byte strings.
int CompareMapKeys(std::string_view a, std::string_view b) {
  return CompareKeyBytes({reinterpret_cast<const uint8_t*>(a.data()), a.size()},
                         {reinterpret_cast<const uint8_t*>(b.data()), b.size()});
}

bool KeyAt(const CodeTable& map, int64_t index, std::string_view key, MapRecord& record) {
  auto found = MapRecordAt(map, static_cast<uint32_t>(index));
  if (!found || found->key != key) return false;
  record = *found;
  return true;
}

}  // namespace

int32_t MapFind(const CodeTable& map, std::string_view key) {
  key = key.substr(0, std::min(key.find('\0'), key.size()));
  int64_t first = 0;
  int64_t last = int64_t{EntryCount(map)} - 1;
  while (first <= last) {
    const int64_t mid = first + (last - first) / 2;
    const auto record = MapRecordAt(map, static_cast<uint32_t>(mid));
    const int c = record ? CompareMapKeys(record->key, key) : 1;
    if (c == 0) return static_cast<int32_t>(mid + 1);
    if (c > 0) {
      last = mid - 1;
    } else {
      first = mid + 1;
    }
  }
  return 0;
}

std::vector<MapRecord> MapLookupUtf8(const CodeTable& map, std::string_view key) {
  std::vector<MapRecord> list;
  if (key.size() > kMaxPackedBytes) return list;
  const int32_t found = MapFind(map, key);
  if (found <= 0) return list;
  key = key.substr(0, std::min(key.find('\0'), key.size()));
  list.reserve(8);
  MapRecord record;
  if (!KeyAt(map, found - 1, key, record)) return list;
  list.push_back(record);
  const int64_t count = EntryCount(map);
  int64_t up = int64_t{found} - 2;
  int64_t down = found;
  bool upOpen = true;
  bool downOpen = true;
  while (upOpen || downOpen) {
    if (upOpen) {
      upOpen = up >= 0 && KeyAt(map, up, key, record);
      if (upOpen) list.push_back(record), --up;
    }
    if (downOpen) {
      downOpen = down < count && KeyAt(map, down, key, record);
      if (downOpen) list.push_back(record), ++down;
    }
  }
  std::sort(list.begin(), list.end(),
            [](const MapRecord& a, const MapRecord& b) { return a.offset < b.offset; });
  return list;
}

std::vector<MapRecord> MapLookup(const CodeTable& map, std::u16string_view keyText) {
  return MapLookupUtf8(map, platform::Utf16ToUtf8(keyText));
}

}  // namespace kal::store
