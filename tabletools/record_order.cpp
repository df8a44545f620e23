#include "tabletools/record_order.h"

#include <algorithm>

#include "store/record_ops.h"
#include "store/table_layout.h"

namespace kal::tabletools {

namespace {

constexpr size_t kPrefixBytes = 8;

struct SortKey {
  uint64_t code = 0;    // first 8 code bytes, big-endian, zero-padded
  uint64_t phrase = 0;  // first 8 phrase bytes, the same way
  uint32_t start = 0;
  bool exact = false;  // the prefixes order this record exactly
};

uint64_t BigEndianPrefix(const uint8_t* bytes, size_t size) {
  uint64_t value = 0;
  for (size_t i = 0; i < kPrefixBytes; ++i) value = (value << 8) | (i < size ? bytes[i] : 0);
  return value;
}

}  // namespace

std::vector<uint32_t> InTableOrder(std::span<const uint8_t> records,
                                   std::span<const uint32_t> starts) {
  std::vector<SortKey> keys(starts.size());
  for (size_t i = 0; i < starts.size(); ++i) {
    const uint8_t* field = records.data() + starts[i] + store::kFlagsSize;
    const uint8_t codeLength = field[0];
    const uint8_t* phrase = field + 1 + codeLength;
    const uint8_t phraseLength = phrase[0];
    SortKey& key = keys[i];
    key.start = starts[i];
    key.code = BigEndianPrefix(field + 1, codeLength);
    key.phrase = BigEndianPrefix(phrase + 1, phraseLength);
    // Zero padding sorts a shorter text first only when the texts hold no zero byte (packed codes
    // never do; a phrase with one may carry the comparator's trailer); a code longer than the
    // prefix is not settled by it.
    key.exact = codeLength <= kPrefixBytes &&
                std::find(phrase + 1, phrase + 1 + phraseLength, 0) == phrase + 1 + phraseLength;
  }
  const uint8_t* base = records.data();
  std::stable_sort(keys.begin(), keys.end(), [base](const SortKey& a, const SortKey& b) {
    if (a.code != b.code) return a.code < b.code;
    if (a.exact && b.exact && a.phrase != b.phrase) return a.phrase < b.phrase;
    return store::CompareEntries(base + a.start + store::kFlagsSize,
                                 base + b.start + store::kFlagsSize) < 0;
  });
  std::vector<uint32_t> ordered(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) ordered[i] = keys[i].start;
  return ordered;
}

}  // namespace kal::tabletools
