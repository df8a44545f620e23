// The engine instance of one input context: composition state, the candidate list, the commit
// buffer, last output; its creation, and the code and composition operations.
//
// Calling order for a character key (both hosts): fill `pending`; ClassifyKeyChar (keys/);
// act on the classification; after every change of the code SearchCode (lookup/) and act on
// the search outcome. Committing is commit/, the modes beside the code tables are modes/.
// All state lives in the struct itself (fixed arrays), so the per-key path never allocates.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/commit/punctuation.h"
#include "engine/context_buffers.h"
#include "engine/modes/guide_mode.h"
#include "engine/modes/modes.h"
#include "engine/modes/soft_keyboard_layouts.h"
#include "settings/key_code.h"

namespace kal::platform {
class Desktop;
}

namespace kal::engine {

inline constexpr int kMaxCandidates = 3000;
inline constexpr int kMaxPageSlots = 10;
inline constexpr int kMaxKeyTextUnits = 15;

// Mode flags of a context.
enum ModeFlag : uint32_t {
  kModeFullWidth = 1u << 0,
  kModeEnglishPunctuation = 1u << 1,
  kModeClosed = 1u << 2,
  kModeDisabled = 1u << 3,
  kModeEnglish = 1u << 4,
  kModeSoftKeyboard = 1u << 5,
  kModeSecondaryOnly = 1u << 6,  // scope 次: only the secondary table is searched
  kModeTempEnglishNumbers = 1u << 7,
  kModeTempEnglishWord = 1u << 9,
  kModeTempEnglish = 1u << 28,
  kModeAssociation = 1u << 29,
};
inline constexpr uint32_t kModeEnglishAny = kModeEnglish | kModeTempEnglish;

// What SearchCode (and EditCode) report.
enum class SearchOutcome : int {
  Unpackable = 0,        // the code could not be packed; refresh as Normal
  Normal = 2,            // refresh composition and candidates
  Clear = 3,             // empty code to be cleared: close without committing
  CommitUnique = 4,      // order, commit slot 0, close unless association shows
  TopCommitRestart = 5,  // commit slot 1 (no follow-up), restart the code with the last key
  TopCommitPunct = 6,    // CommitPunctuation with the key text
};

// Source kinds of candidates. Bit 0x20: the word is the record's phrase; bit 0x10: the word is
// the record's code field; bit 0x40: a string-map value.
enum CandidateKind : uint8_t {
  kKindEnglish = 19,
  kKindRepeat = 20,
  kKindSmart = 32,
  kKindMain = 33,
  kKindTemp = 34,
  kKindMapValue = 0x40,
  kKindGuideSpecial = 0x80,
};
inline constexpr uint8_t kKindPhraseBit = 0x20;
inline constexpr uint8_t kKindCodeFieldBit = 0x10;

// Priorities of candidates (higher first).
inline constexpr uint32_t kPriorityRepeat = 0xEEEEEE;
inline constexpr uint32_t kPriorityPinnedSingle = 0x3200;
inline constexpr uint32_t kPriorityPinned = 0x2300;
inline constexpr uint32_t kPriorityExact = 127;
inline constexpr uint32_t kPriorityFollowing = 31;
inline constexpr uint32_t kPriorityWildcardBase = 64;

// Commit kinds of the commit buffer.
enum CommitKind : uint32_t {
  kCommitText = 0x1000,
  kCommitEnglish = 0x1002,
  kCommitPhraseCommand = 0x2000,  // sub-kind bits below it belong to the phrase commands
  kCommitReplaceCode = 0x4000,
};

// Slots of CommitCandidate / TakeCandidateText.
enum CommitSlot : int {
  kSlotSelected = 0,         // 首选 (the selection)
  kSlotTypedCode = 11,       // 英文上屏
  kSlotLastOnPage = 12,      // 倒数第1候选
  kSlotSelectedResend = 13,  // 首选顶屏: selection, then the key is sent again
};
inline constexpr int kSlotEmpty = -2;  // TakeCandidateText: nothing in that slot

struct Candidate {
  // The flags word of an entry record inside a mapped table (the rest-length field for a
  // string-map value). The two lengths were checked against the view when the candidate was
  // added; readers use them instead of the bytes in the record, which another process may
  // rewrite in place (a reused temporary-word slot).
  const uint8_t* record = nullptr;
  uint32_t priority = 0;
  uint8_t kind = 0;
  uint8_t codeLength = 0;    // code (or word, or map key) bytes
  uint8_t phraseLength = 0;  // phrase (or map value) bytes; 0 for word records
  char16_t hint[3] = {};     // next two code units of a following code, zero-terminated
  // The flags word and a hash of the word, read once (when the candidate is added, or by
  // OrderCandidates when sortKeysSet is still false) so that sorting compares values inside
  // this array.
  bool sortKeysSet = false;
  uint32_t sortFlags = 0;
  uint64_t sortWord = 0;
};

struct PageSlot {
  int candidate = -1;  // index into CandidateList::entries
  uint16_t displayLength = 0;
  uint16_t outputLength = 0;
  bool hasOutput = false;        // output differs from display (phrase command, conversion)
  uint32_t commitKind = 0x1000;  // what committing the slot is (CommitKind)
  char16_t display[kMaxTextUnits + 1] = {};
  char16_t output[kMaxTextUnits + 1] = {};
};

struct CandidateList {
  int count = 0;
  int pageFirst = 0;  // first candidate of the page
  int pageLast = -1;  // last candidate of the page; -1 before the first page
  int pageSize = 5;   // "候选列表显示个数", read when a page is built
  int onPage = 0;     // slots filled on the page
  int selection = 0;  // selected slot, 0-based
  PageSlot slots[kMaxPageSlots];
  // The candidates are a block of their own (120 KB): inside the context they made it one block
  // of 150 KB, above the size from which allocators map every block afresh, which the fuzz
  // target's context per input paid for in page faults.
  std::unique_ptr<Candidate[]> storage = std::make_unique<Candidate[]>(kMaxCandidates);
  Candidate* const entries = storage.get();

  // No candidates and no page; the page size stays until the next page is built.
  void Clear() {
    count = 0;
    pageFirst = 0;
    pageLast = -1;
    onPage = 0;
    selection = 0;
  }
  // Ordering is done as pages need it: entries [0, orderedEnd) are in their final order, the
  // rest (up to count) follow them unordered or are still to be searched (tailBySearch). The tail
  // counts only while count is still unorderedCount (a list rewritten since is whole);
  // orderCriteria says how to finish it.
  int orderedEnd = 0;
  int unorderedCount = 0;
  uint8_t orderCriteria = 0;
  // When set, only the first entries came from a kept result: the tail is searched again
  // (engine/search_result_cache.h) when a page needs it.
  bool tailBySearch = false;
  // Set by the merge of equal words when one word had candidates from two tables.
  bool mergedAcrossTables = false;
  // Scratch of the merge of equal words: open addressing over candidate indices.
  uint16_t mergeSlots[8192];
};

// The candidate last committed, for online delete.
struct LastSelection {
  uint8_t kind = 0;
  const uint8_t* record = nullptr;

  void Remember(const Candidate& chosen) {
    kind = chosen.kind;
    record = chosen.record;
  }
};

// The key the host is delivering, set before it calls the engine.
struct PendingKey {
  uint32_t actionLow = 0;
  uint32_t actionHigh = 0;
  uint16_t keyCode = 0;  // virtual key, + 256 when shifted
  uint16_t scanCode = 0;
  // The character the key types (keypad keys as U+FF0A..U+FF19), or a name starting with 键.
  char16_t text[kMaxKeyTextUnits + 1] = {};

  // Whether the key types a character (and is not a named key such as "键Home").
  bool TypesCharacter() const { return text[0] != 0 && text[0] != u'键'; }
  void SetAction(settings::ActionCode action) {
    actionLow = settings::ActionLowWord(action);
    actionHigh = settings::ActionHighWord(action);
  }
  // The key's text or name, cut to kMaxKeyTextUnits.
  void SetText(std::u16string_view name) {
    const size_t n = name.size() < kMaxKeyTextUnits ? name.size() : kMaxKeyTextUnits;
    for (size_t i = 0; i < n; ++i) text[i] = name[i];
    text[n] = 0;
  }
};

// An erase of earlier output in flight (EraseOutput): its Backspaces belong to the application
// until the marker key arrives, and the key that started it waits to be handled again.
struct EraseWait {
  bool pending = false;
  PendingKey queued;
};

// Things the engine tells the host while it runs. Every method has a neutral default, so a host
// overrides only what it shows.
class HostEvents {
 public:
  virtual ~HostEvents() = default;
  virtual void CompositionStarted(struct InputContext&) {}
  virtual void CompositionEnded(struct InputContext&) {}
  // InputContext::result holds text the application must receive now.
  virtual void ResultReady(struct InputContext&) {}
  // The mode flags changed what the host reports as its conversion mode.
  virtual void ConversionModeChanged(struct InputContext&) {}
  // A window setting changed (status window, candidate window, soft keyboard).
  virtual void WindowsChanged(struct InputContext&) {}
  virtual bool IsCapsLockOn(const struct InputContext&) { return false; }
};

struct ContextResources;  // tables and settings views, engine/context_resources.h

// What differs between the hosts that drive a context, fixed when the context is created.
struct HostProfile {
  // Key actions also carry the candidate menu's commands (high word bit 0x1000, the command in
  // the low word's high half) and, as all ones, a refresh of the windows.
  bool menuCommandsInActions = false;
  // A key bound to several configuration commands runs the first in the text service's order
  // instead of the IMM order.
  bool textServiceCommandOrder = false;
  // Which of the process-wide memories of the soft keyboard's last layout this host uses.
  uint8_t softKeyboardMemory = 0;
};
inline constexpr HostProfile kImmHostProfile{};
inline constexpr HostProfile kTextServiceHostProfile{true, true, 1};

struct InputContext {
  InputContext();
  ~InputContext();
  InputContext(const InputContext&) = delete;
  InputContext& operator=(const InputContext&) = delete;

  uint32_t modes = 0;

  // Host side.
  bool compositionOpen = false;
  HostEvents* host = nullptr;
  platform::Desktop* desktop = nullptr;
  HostProfile hostProfile;

  PendingKey pending;
  EraseWait erase;

  CodeBuffer code;
  CompositionText composition;  // BuildCompositionText
  CommitBuffer commit;
  FixedText<kMaxResultUnits> result;  // the application's result string: what ResultReady delivers
  FixedText<kMaxTextUnits> lastOutput;  // what was last sent to the application

  // The first candidate before the current search (empty-code top commit).
  Candidate rememberedFirst;
  bool hasRememberedFirst = false;

  LastSelection lastSelected;

  // Record built from the last output for the repeat-query candidate (kind 20).
  uint8_t repeatRecord[4 + 1 + 255 + 1] = {};

  PunctuationState punctuation;
  AssociationState association;
  GuideState guide;

  int softKeyboardLayout = 0;  // 0 none, 1..13 (mode bit 5 set while one is active)
  SoftKeyPair softKeyboardLabels[kSoftKeyPairCount] = {};  // the active layout, for drawing
  int softKeyboardX = 0, softKeyboardY = 0;                // screen position; both 0: never placed

  std::unique_ptr<ContextResources> resources;
  CandidateList candidates;
};

void DestroyInputContext(InputContext* context);
struct InputContextDeleter {
  void operator()(InputContext* context) const { DestroyInputContext(context); }
};
using InputContextPtr = std::unique_ptr<InputContext, InputContextDeleter>;

// Where a context finds its files; CreateInputContext reads these from the registry.
struct ContextLocation {
  std::u16string dataFolder;     // "DataLocation"
  std::u16string installFolder;  // "InstallLocation" (a separator is appended when missing)
  std::u16string imeName;        // "IMEName"
};

struct ContextOptions {
  std::u16string_view guidText;  // the input method's GUID string, "{...}"
  platform::Desktop* desktop = nullptr;
  HostEvents* host = nullptr;
  HostProfile hostProfile = kImmHostProfile;
};

// The input method's own GUID string (string resource 1 of the module).
inline constexpr std::u16string_view kImeGuidText = u"{3C7A1F52-9B64-4E0D-A815-62F0C4D9B7E3}";

// Reads IMEName, InstallLocation and DataLocation under the input method's registry key and
// creates the context; null on any failure (the host then passes every key through).
InputContextPtr CreateInputContext(const ContextOptions& options);
// The same with the locations given directly (command-line hosts, tests).
InputContextPtr CreateInputContextAt(const ContextLocation& location,
                                     const ContextOptions& options);

// Inserts pending.text[0] at the cursor; false when the code is full.
bool InsertCodeChar(InputContext& context);
// A key kept as typed: pending.text[0] joins the end of the code, the list empties and the
// composition is rebuilt without a search. False (nothing changes) when the code is full.
bool AppendCodeCharUnsearched(InputContext& context);

// Virtual keys understood by EditCode.
enum class EditKey { Backspace, Delete, Left, Right, Home, End };
SearchOutcome EditCode(InputContext& context, EditKey key);

void ResetComposition(InputContext& context);

// Opens the composition (tells the host) when it is closed.
void OpenComposition(InputContext& context);
// Resets the code and, when it was open, closes the composition (tells the host).
void CloseComposition(InputContext& context);

void BuildCompositionText(InputContext& context);

// Tooltip text of the status window.
std::u16string StatusSummaryText(const InputContext& context);

}  // namespace kal::engine
