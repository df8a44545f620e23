/*
 * Turns key characters into the punctuation that the settings table assigns them. A key is mapped
 * to a table slot, the slot to an entry in the settings bytes, and the entry's kind decides how
 * its text is output. PunctuationText changes state as it goes: it advances the process-wide
 * toggles and nesting depth, which ResetPunctuationToggles sets back. PunctuationKind and
 * PunctuationEntryText read the same entries and leave that state alone.
 */
#include "engine/text/punctuation_text.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "settings/field_access.h"
#include "settings/key_slot.h"
#include "settings/settings_layout.h"

namespace kal::engine {

namespace {

namespace ime = settings::layout::ime;

constexpr size_t kTableKeys = ime::kPunctEntryCount;

// Process-wide: several contexts (and threads) of one process share them, hence atomics.
std::atomic<int> g_nestingDepth{0};
// One flag per table slot; false means the entry's first text comes next.
std::atomic<bool> g_secondTextNext[kTableKeys];

constexpr int kMaxNestingDepth = 1 << 20;  // keeps the counter from overflowing

// The slot of a key in the table, or nothing for units that no entry covers.
std::optional<size_t> TableSlot(char16_t key) {
  const std::optional<uint8_t> slot = settings::KeySlotFromChar(key);
  if (!slot || *slot >= kTableKeys) return std::nullopt;
  return *slot;
}

const uint8_t* EntryAt(const settings::ImeGroup& ime, size_t slot) {
  return ime.Data() + ime::kPunctTable + slot * ime::kPunctEntrySize;
}

uint16_t KindAt(const uint8_t* entry) {
  // The test relies on kPunctSmart being the highest kind: a new kind above it would read as
  // kPunctNone until the bound is raised.
  const uint16_t kind = settings::LoadU16(entry, ime::kPunctKind);
  return kind <= ime::kPunctSmart ? kind : static_cast<uint16_t>(ime::kPunctNone);
}

// Copies a text field of `chars` units (terminator included) up to its NUL, never past the field
// even when another process left it unterminated. Returns the units copied.
int CopyField(const uint8_t* entry, size_t offset, size_t chars, char16_t* out, int capacity) {
  int n = 0;
  // The field's last unit is reserved for the terminator, so a field of n units gives at most n -
  // 1.
  for (size_t i = 0; i + 1 < chars && n < capacity; ++i) {
    const char16_t unit = static_cast<char16_t>(settings::LoadU16(entry, offset + 2 * i));
    if (unit == 0) break;
    out[n++] = unit;
  }
  return n;
}

bool FieldEquals(const uint8_t* entry, size_t offset, size_t chars, std::u16string_view text) {
  char16_t buffer[ime::kPunctTextChars];
  const int n = CopyField(entry, offset, chars, buffer, static_cast<int>(std::size(buffer)));
  return std::u16string_view(buffer, n) == text;
}

char16_t OpenAngleQuote() {
  // From depth 0, three opens give 《〈〈 and leave 3; three closes then give 〉〉》 and return to 0.
  const int depth = g_nestingDepth.load(std::memory_order_relaxed);
  if (depth < kMaxNestingDepth) g_nestingDepth.store(depth + 1, std::memory_order_relaxed);
  return depth <= 0 ? u'《' : u'〈';
}

char16_t CloseAngleQuote() {
  const int depth = g_nestingDepth.load(std::memory_order_relaxed);
  // A close without an open gives 》 and keeps the depth at 0, so the next open is outermost again.
  g_nestingDepth.store(depth > 0 ? depth - 1 : 0, std::memory_order_relaxed);
  return depth < 2 ? u'》' : u'〉';
}

}  // namespace

char16_t PlainKeyChar(char16_t key) {
  // 0xFF0A becomes 0x2A, the asterisk, and 0xFF19 becomes 0x39, the digit 9.
  if (key >= 0xFF0A && key <= 0xFF19) return static_cast<char16_t>(key - 0xFF00 + 0x20);
  return key;
}

uint16_t PunctuationKind(const settings::ImeGroup& ime, char16_t key) {
  const std::optional<size_t> slot = TableSlot(key);
  if (!slot || !ime.IsBound()) return ime::kPunctNone;
  return KindAt(EntryAt(ime, *slot));
}

int PunctuationEntryText(const settings::ImeGroup& ime, char16_t key, char16_t* out, int capacity) {
  const std::optional<size_t> slot = TableSlot(key);
  if (!slot || !ime.IsBound() || capacity <= 0) return 0;
  const uint8_t* entry = EntryAt(ime, *slot);
  const uint16_t kind = KindAt(entry);
  // A pair entry is left out because its text depends on the toggle. Angle quote entries come back
  // as their two stored units, with no nesting applied.
  if (kind != ime::kPunctSingle && kind != ime::kPunctCaretLeft && kind != ime::kPunctSmart) {
    return 0;
  }
  return CopyField(entry, ime::kPunctText, ime::kPunctTextChars, out, capacity);
}

PunctuationOutput PunctuationText(const settings::ImeGroup& ime, std::u16string_view keyText,
                                  char16_t* out, int capacity) {
  PunctuationOutput result;
  auto put = [&](char16_t unit) {
    if (result.length < capacity) out[result.length++] = unit;
  };
  for (const char16_t unit : keyText) {
    if (unit == 0) break;
    const std::optional<size_t> slot = TableSlot(unit);
    if (!slot || !ime.IsBound()) {
      // Not a key of the table (any unit outside ASCII and the keypad): copied as it is.
      put(unit);
      continue;
    }
    const uint8_t* entry = EntryAt(ime, *slot);
    // The length never passes a capacity of 0 or more, so the max matters only for a negative one.
    const int room = std::max(0, capacity - result.length);
    switch (KindAt(entry)) {
      case ime::kPunctSingle:
      case ime::kPunctSmart:
        // These two texts are markers for nesting, so they are tested before the plain copy: one
        // quote is output for the two stored units.
        if (FieldEquals(entry, ime::kPunctText, ime::kPunctTextChars, kOpenAngleQuotes)) {
          put(OpenAngleQuote());
        } else if (FieldEquals(entry, ime::kPunctText, ime::kPunctTextChars, kCloseAngleQuotes)) {
          put(CloseAngleQuote());
        } else {
          result.length +=
              CopyField(entry, ime::kPunctText, ime::kPunctTextChars, out + result.length, room);
        }
        break;
      case ime::kPunctPair: {
        // The flag flips at each use, even when no room is left for the text, so the next press of
        // the key takes the other one.
        std::atomic<bool>& toggle = g_secondTextNext[*slot];
        const bool second = toggle.load(std::memory_order_relaxed);
        toggle.store(!second, std::memory_order_relaxed);
        result.length += second ? CopyField(entry, ime::kPunctSecond, ime::kPunctSecondChars,
                                            out + result.length, room)
                                : CopyField(entry, ime::kPunctFirst, ime::kPunctFirstChars,
                                            out + result.length, room);
        break;
      }
      case ime::kPunctCaretLeft:
        result.length +=
            CopyField(entry, ime::kPunctText, ime::kPunctTextChars, out + result.length, room);
        ++result.caretLeftMoves;
        break;
      default:
        put(PlainKeyChar(unit));
        break;
    }
  }
  return result;
}

void ResetPunctuationToggles() {
  g_nestingDepth.store(0, std::memory_order_relaxed);
  for (auto& toggle : g_secondTextNext) toggle.store(false, std::memory_order_relaxed);
}

}  // namespace kal::engine
