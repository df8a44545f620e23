// The candidate menu: moving an entry within its group, pinning, reclassifying, deleting, the
// entry-information box and the web dictionary; and "第n候选删除".
#include "engine/learning/candidate_menu.h"

#include <vector>

#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/learning/learning.h"
#include "engine/learning/learning_records.h"
#include "engine/lookup/candidate_group.h"
#include "engine/lookup/lookup.h"
#include "platform/desktop.h"
#include "platform/text.h"
#include "store/changes.h"

namespace kal::engine {

namespace {

using store::CategoryOf;
using store::kCategorySecondary;
using store::kCategorySystem;

constexpr uint32_t kLow20 = 0x000FFFFF;  // order value and the bits up to the common mark
constexpr uint32_t kLow24 = 0x00FFFFFF;  // everything below the category

// Bits inside mask come from `from`, the rest stay: 0x01000005 with 0x02000009 under kLow24 gives
// 0x01000009, so the category survives.
uint32_t WithBits(uint32_t flags, uint32_t from, uint32_t mask) {
  return (flags & ~mask) | (from & mask);
}

// Records of the list indices first..last, all in main.kmg; empty when any is elsewhere. Moves
// never touch temporary words, whose order field holds their age.
std::vector<TableRecord> MainRecords(InputContext& context, int first, int last) {
  std::vector<TableRecord> records;
  for (int k = first; k <= last; ++k) {
    auto record = FindCandidateRecord(context, context.candidates.entries[k], kMainOnly);
    // One record outside main.kmg rejects the whole run, so a move never writes only part of it.
    if (!record) return {};
    records.push_back(*record);
  }
  return records;
}

// Commands 1 and 2: exchange with the neighbour in the group, or step past an equal one.
bool MoveByOne(InputContext& context, int i, int neighbour, int equalStep) {
  // The neighbour can be -1 for the first candidate or equal the count for the last, so this test
  // must precede MainRecords, which indexes the list.
  if (!SameGroup(context.candidates, i, neighbour)) return false;
  const auto records = MainRecords(context, std::min(i, neighbour), std::max(i, neighbour));
  if (records.empty()) return false;
  // Records follow list order, so the candidate itself comes first only when it moves down.
  const TableRecord& self = records[i < neighbour ? 0 : 1];
  const TableRecord& other = records[i < neighbour ? 1 : 0];
  const uint32_t mine = self.entry.Flags();
  const uint32_t theirs = other.entry.Flags();
  // Both old words were read above, so the second write doesn't depend on the first. Order values
  // 300 and 500 simply swap, while the bits from 20 up stay with their own entries.
  if ((mine & kLow20) != (theirs & kLow20)) {
    WriteFlags(self, WithBits(mine, theirs, kLow20));
    WriteFlags(other, WithBits(theirs, mine, kLow20));
  } else {
    // Swapping equal bits would change nothing, so this entry alone moves by one: 300 becomes 301
    // going up or 299 going down, saturating at 0xFFFF and 0.
    WriteFlags(self, StepOrderValue(mine, equalStep));
  }
  return true;
}

// Commands 3 and 4: rotate the low 24 bits over the run from i to the group's edge, so that i
// takes the edge's value and the others shift by one; with equal values i steps past the edge.
bool MoveToEdge(InputContext& context, int i, bool towardsTop) {
  const CandidateList& list = context.candidates;
  const int edge = towardsTop ? GroupTop(list, i) : GroupBottom(list, i);
  // An entry already at the edge reports no change, which spares the caller a new search.
  if (edge == i) return false;
  const int first = towardsTop ? edge : i;
  const int last = towardsTop ? i : edge;
  const auto records = MainRecords(context, first, last);
  if (records.empty()) return false;
  std::vector<uint32_t> old;
  // The rotation is computed from this snapshot, because each entry needs its neighbour's value
  // from before the move.
  for (const TableRecord& r : records) old.push_back(r.entry.Flags());
  const size_t self = towardsTop ? records.size() - 1 : 0;
  const size_t far = towardsTop ? 0 : records.size() - 1;
  // With equal ends a rotation could leave i level with the edge, so only i changes: 500 becomes
  // 501 towards the top, 499 towards the bottom.
  if ((old[self] & kLow20) == (old[far] & kLow20)) {
    WriteFlags(records[self], StepOrderValue(old[self], towardsTop ? +1 : -1));
    return true;
  }
  std::vector<uint32_t> moved = old;
  // Take a run of 900, 700, 400. Sending the last to the top yields 700, 400, 900 in the old
  // positions; sending the first to the bottom yields 400, 900, 700. Either way the entries passed
  // over keep their relative order, and no value outside the run is needed.
  if (towardsTop) {
    // t..i-1 take the values of the one below them; i takes t's.
    for (size_t k = 0; k + 1 < records.size(); ++k) moved[k] = WithBits(old[k], old[k + 1], kLow24);
    moved[self] = WithBits(old[self], old[far], kLow24);
  } else {
    // i+1..b take the values of the one above them; i takes b's.
    for (size_t k = records.size() - 1; k > 0; --k) moved[k] = WithBits(old[k], old[k - 1], kLow24);
    moved[self] = WithBits(old[self], old[far], kLow24);
  }
  for (size_t k = 0; k < records.size(); ++k) {
    // Neighbours with equal values may come out unchanged, and those records are not written.
    if (moved[k] != old[k]) WriteFlags(records[k], moved[k]);
  }
  return true;
}

// The change is applied to the flags of the record found in the tables, not to a copy held by the
// candidate. A candidate with no record in the allowed tables gives false and nothing is written.
bool ChangeFlags(InputContext& context, int i, LearningTables tables,
                 uint32_t (*change)(uint32_t)) {
  const auto record = FindCandidateRecord(context, context.candidates.entries[i], tables);
  if (!record) return false;
  return WriteFlags(*record, change(record->entry.Flags()));
}

uint32_t TogglePinned(uint32_t flags) { return flags ^ store::kPinnedFlag; }
// Any category other than secondary becomes secondary, but the way back leads to system: a user
// entry toggled twice ends up as system.
uint32_t ToggleSecondary(uint32_t flags) {
  return store::WithCategory(
      flags, CategoryOf(flags) == kCategorySecondary ? kCategorySystem : kCategorySecondary);
}
// The bit is set, not flipped, so repeating the command keeps the entry deleted. The record itself
// stays in its table, and OnlineDeleteDialog can clear the mark on a main.kmg entry.
uint32_t MarkDeleted(uint32_t flags) { return flags | store::kDeletedFlag; }

// There is no range check here: the slot must already have passed SlotCandidateIndex, which
// resolves 0 in the same way.
std::u16string SlotDisplay(const InputContext& context, int slot) {
  const CandidateList& list = context.candidates;
  // The selection counts from 0 and page slots from 1, so selection 2 means slot 3, stored at
  // slots[2].
  const int pageSlot = slot == 0 ? list.selection + 1 : slot;
  const PageSlot& s = list.slots[pageSlot - 1];
  return std::u16string(s.display, s.displayLength);
}

void ShowEntryInformation(InputContext& context, int i, int slot) {
  if (context.desktop == nullptr) return;
  // The flags come from the candidate without a table lookup, so the box also works for entries
  // that the learning tables don't hold.
  const uint32_t flags = CandidateFlags(context.candidates.entries[i]);
  context.desktop->ShowMessageBoxWithIcon(
      EntryInformationText((context.modes & kModeSecondaryOnly) != 0, flags),
      EntryInformationCaption(SlotDisplay(context, slot)), platform::MessageBoxStyle::Ok,
      platform::MessageBoxIcon::Information);
}

void OpenWebDictionary(InputContext& context, int slot) {
  if (context.desktop == nullptr) return;
  // Only scheme and host of the configured address are kept; its path and query give way to the
  // dictionary's own.
  std::u16string origin = AddressOrigin(Soft(context).Text(settings::soft_field::kWebAddress));
  if (origin.empty()) origin = kDefaultDictionaryOrigin;
  context.desktop->ShellOpen(DictionaryAddress(origin, SlotDisplay(context, slot)), u"", false);
}

}  // namespace

std::u16string EntryInformationCaption(std::u16string_view displayText) {
  return u"词条信息 - " + std::u16string(displayText);
}

std::u16string EntryInformationText(bool secondaryScope, uint32_t flags) {
  std::u16string text = secondaryScope
                            ? u"当前检索码表: 次显码表  (可使用“码表切换键”切换至主码表)\r\n"
                            : u"当前检索码表: 主码表  (可使用“码表切换键”切换至次显码表)\r\n";
  text += u"\r\n\r\n";
  text += (flags & store::kPinnedFlag) ? u"是否固顶词条: 是\r\n" : u"是否固顶词条: 否\r\n";
  switch (CategoryOf(flags)) {
    case 1:
      text += u"分类: 主码表\r\n";
      break;
    case 2:
      text += u"分类: 用户码表\r\n";
      break;
    case 3:
      text += u"分类: 次显码表\r\n";
      break;
    case 4:
      text += u"分类: 辅助码表\r\n";
      break;
    default:
      text += u"分类: 其它类型的码表\r\n";
      break;
  }
  return text;
}

std::string PercentEncode(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // In the worst case each byte becomes three characters, so the string never has to grow in the
  // loop.
  out.reserve(bytes.size() * 3);
  for (const char ch : bytes) {
    // Where char is signed, bytes from 0x80 up are negative and would give a negative index into
    // kHex. As unsigned, 0xE8 splits into 14 and 8 and becomes %E8.
    const auto b = static_cast<unsigned char>(ch);
    const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                            (b >= '0' && b <= '9') || b == '-' || b == '.' || b == '_' || b == '~';
    if (unreserved) {
      out += ch;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
  }
  return out;
}

std::u16string AddressOrigin(std::u16string_view address) {
  const size_t scheme = address.find(u"://");
  // Text without "://", or with nothing before it, has no scheme and yields an empty origin.
  if (scheme == std::u16string_view::npos || scheme == 0) return {};
  const size_t hostStart = scheme + 3;
  size_t hostEnd = address.find_first_of(u"/?#", hostStart);
  if (hostEnd == std::u16string_view::npos) hostEnd = address.size();
  if (hostEnd == hostStart) return {};
  return std::u16string(address.substr(0, hostEnd));
}

// The text is encoded as UTF-8 bytes, so 词 becomes %E8%AF%8D and an & in a word can't start
// another query parameter. The encoded result is plain ASCII, which makes the conversion back to
// UTF-16 a mere widening.
std::u16string DictionaryAddress(std::u16string_view origin, std::u16string_view text) {
  return std::u16string(origin) + std::u16string(kDictionaryPath) + u"?c=" +
         platform::Utf8ToUtf16(PercentEncode(platform::Utf16ToUtf8(text)));
}

// The slot is resolved to a list index once, before any command runs. Commands that edit flags
// fall through to the common refresh, while the two that only display something return directly
// and leave the list alone.
bool CandidateMenuCommand(InputContext& context, int command, int slot) {
  if (context.resources == nullptr) return false;
  const int i = SlotCandidateIndex(context, slot);
  if (i < 0) return false;
  bool changed = false;
  switch (command) {
    // A higher order value ranks higher in the group, so moving up steps by +1 and moving down by
    // -1.
    case kMenuMoveUp:
      changed = MoveByOne(context, i, i - 1, +1);
      break;
    case kMenuMoveDown:
      changed = MoveByOne(context, i, i + 1, -1);
      break;
    case kMenuMoveToGroupTop:
      changed = MoveToEdge(context, i, true);
      break;
    case kMenuMoveToGroupBottom:
      changed = MoveToEdge(context, i, false);
      break;
    // Pinning, reclassifying and deleting leave the order field alone, so unlike the moves they
    // may also touch temporary words.
    case kMenuTogglePinned:
      changed = ChangeFlags(context, i, kMainAndTemp, TogglePinned);
      break;
    case kMenuToggleSecondary:
      changed = ChangeFlags(context, i, kMainAndTemp, ToggleSecondary);
      break;
    case kMenuDelete:
      changed = ChangeFlags(context, i, kMainAndTemp, MarkDeleted);
      break;
    case kMenuEntryInformation:
      ShowEntryInformation(context, i, slot);
      return true;
    case kMenuWebDictionary:
      OpenWebDictionary(context, slot);
      return true;
    default:
      return false;
  }
  // The refresh comes last because it rebuilds the candidates, after which i may refer to a
  // different entry.
  if (changed) ShowChangedList(context);
  return changed;
}

// Unlike the menu's delete command, this one accepts records from all learning tables, refuses
// temporary English code, and closes the composition after deleting a sole candidate.
bool DeleteCandidate(InputContext& context, int slot) {
  if (context.resources == nullptr || InTemporaryEnglishCode(context)) return false;
  const int i = SlotCandidateIndex(context, slot);
  // English and association words can go too: their lookups skip deleted words.
  if (i < 0 || !ChangeFlags(context, i, kAllTables, MarkDeleted)) return false;
  // The count still describes the list from before the deletion, since marking a record doesn't
  // rebuild it; 1 means that the deleted word was the only one.
  if (context.candidates.count == 1) {
    CloseComposition(context);
  } else {
    ShowChangedList(context);
  }
  return true;
}

}  // namespace kal::engine
