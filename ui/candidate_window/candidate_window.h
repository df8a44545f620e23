// The candidate window, portable part: what it shows (from plain values), whether it stays
// hidden, its layout, hit tests, placement, the mouse protocol as a state machine, and the
// window image composed into a 32-bit premultiplied pixel buffer. Text is measured and drawn
// through TextPainter, which each platform supplies (GDI on Windows, FreeType in tools, a fake
// in tests). Nothing here touches a window.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/skin.h"

namespace kal::engine {
struct InputContext;
}

namespace kal::ui {

// ---- What the window shows ------------------------------------------------------------------

// "候选列表排列样式".
enum class Arrangement : uint8_t {
  Horizontal,       // 横排
  VerticalRows,     // 竖排
  VerticalColumns,  // 左起纵向
};

// "编码窗口样式".
enum class CompositionStyle : uint8_t {
  Ime,        // IME-传统样式
  TsfCode,    // TSF-嵌入编码
  TsfFirst,   // TSF-嵌入首选: the selected candidate is shown inside the composition
  TsfClassic  // TSF-传统样式
};

// "候选窗口位置".
enum class PlacementMode : uint8_t { FollowCaret, FollowStatus, Fixed };

// Where a slot's candidate comes from, for its colour.
enum class SlotSource : uint8_t { Normal, TemporaryWord, UserWord };

inline constexpr int kCandidateSlots = 10;
// Skin numbers beyond this are a hostile skin's; they are cut to it so that no sum overflows.
inline constexpr int kMaxLayoutValue = 16384;
// The largest window: a hostile skin's minimum size must not cost the process gigabytes.
inline constexpr int kMaxWindowSide = 4096;
inline constexpr size_t kMaxItemChars = 256;

struct CandidateSlotText {
  std::u16string text;  // display text, before the display limit cuts it
  std::u16string hint;  // code hint, empty when none
  SlotSource source = SlotSource::Normal;
};

// The settings the window reads, as plain values.
struct CandidateWindowSettings {
  Arrangement arrangement = Arrangement::Horizontal;
  CompositionStyle style = CompositionStyle::Ime;
  PlacementMode placement = PlacementMode::FollowCaret;
  bool autoVertical = false;           // 英文和引导模式自动切换竖排窗口
  bool rightToLeft = false;            // 从右向左的文本
  bool showLabels = true;              // 候选序号是否可见
  bool showHints = true;               // 编码提示是否可见
  bool showButtons = true;             // 界面按钮是否可见
  bool hideWindow = false;             // 隐藏候选窗口
  bool onlyWhenAmbiguous = false;      // 仅重码时显示候选窗口
  bool hideEmbeddedFirst = false;      // 隐藏嵌入的首候选
  bool noHoverDictionary = false;      // 禁用鼠标悬停词典
  bool hintUsesCandidateFont = false;  // code aliases: the hint is vertical text in columns
};

// The context's state the window reads, as plain values.
struct CandidateWindowState {
  bool tsf = false;
  bool association = false;
  bool verticalTrigger = false;  // English, temporary English or a transient search mark
  bool verticalPrefix = false;   // the code starts with a "自动竖排的编码前缀" prefix
  bool selectByLetters = false;
  bool fullWidth = false;
  bool englishPunctuation = false;
  std::u16string composition;
  int compositionCursor = 0;
  int candidateCount = 0;  // in the whole list
  int onPage = 0;
  int selection = 0;  // selected page slot, 0-based
  bool firstPage = true;
  bool lastPage = true;
  std::array<CandidateSlotText, kCandidateSlots> slots;
};

struct CandidateWindowInput {
  CandidateWindowSettings settings;
  CandidateWindowState state;
};

// ---- Fonts and text -------------------------------------------------------------------------

struct FontRecord {
  SkinColor color = 0;
  std::u16string face;
  int height = 12;  // font height value: negative = character height in pixels
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  bool operator==(const FontRecord&) const = default;
};

// The fonts stored in the settings ("更改显示字体"), when on.
struct CustomFonts {
  FontRecord code;
  FontRecord candidate;
};

struct CandidateFonts {
  FontRecord code;
  FontRecord candidate;
  bool verticalCandidate = false;  // 左起纵向: the candidate font runs top to bottom
  bool operator==(const CandidateFonts&) const = default;
};

CandidateFonts ChooseCandidateFonts(const SkinTextStyle& style, const CustomFonts* custom,
                                    Arrangement arrangement);

enum class TextFont : uint8_t { Code, Candidate };

struct TextExtent {
  int width = 0;
  int height = 0;
};

// A view of 32-bit pixels in rows from the top: blue, green, red, alpha.
struct PixelSurface {
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  uint8_t* At(int x, int y) const { return pixels + (static_cast<size_t>(y) * width + x) * 4; }
};

// Measures and draws text in the two fonts. Measure gives the extent along the text (for a
// vertical candidate font too; the layout swaps it). Draw paints into the surface given to
// Begin, clipped to `box`, and leaves alpha 0 in every pixel it touches (as GDI does), which
// the composer uses as its marker.
class TextPainter {
 public:
  virtual ~TextPainter() = default;
  virtual void SetFonts(const CandidateFonts& fonts) = 0;
  virtual TextExtent Measure(TextFont font, std::u16string_view text) = 0;
  virtual void Begin(const PixelSurface& surface) = 0;
  virtual void Draw(TextFont font, std::u16string_view text, const SkinRect& box, SkinColor color,
                    SkinColor background) = 0;
  virtual void End() = 0;
};

// ---- Layout ---------------------------------------------------------------------------------

// Item states.
enum ItemState : int {
  kItemNormal = 0,
  kItemDisabled = 1,
  kItemHover = 2,
  kItemPressed = 3,
  kItemHidden = 5,
};

// Item identifiers: slots are 2..11 (slot + 2), buttons below; 0 the background, -1 nothing.
enum ItemId : int {
  kHitNothing = -1,
  kHitBackground = 0,
  kFirstSlotId = 2,
  kPreviousPageId = 12,
  kNextPageId = 13,
  kFullHalfId = 14,
  kPunctuationId = 15,
  kExtension1Id = 21,
  kExtension2Id = 22,
};

inline constexpr uint32_t kDrawText = 0x1;
inline constexpr uint32_t kDrawImage = 0x2;

struct WindowItem {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int state = kItemHidden;
  int id = kHitNothing;
  uint32_t drawFlags = 0;
  TextFont font = TextFont::Code;
  std::u16string text;
  // Indexed by state 0..3.
  std::array<SkinColor, 4> color{-1, -1, -1, -1};
  std::array<SkinColor, 4> background{-1, -1, -1, -1};
  bool Shown() const { return state != kItemHidden; }
  SkinRect Rect() const { return {x, y, x + width, y + height}; }
};

struct SlotItems {
  WindowItem label;
  WindowItem word;
  WindowItem hint;
};

// The buttons in drawing order: next page, previous page, full/half, punctuation, extensions.
enum CandidateButton : int {
  kNextButton = 0,
  kPreviousButton,
  kFullHalfButton,
  kPunctuationButton,
  kExtension1ButtonSlot,
  kExtension2ButtonSlot,
  kCandidateButtonCount,
};

struct ButtonItem {
  WindowItem item;
  SkinButton image = kNextPageButton;  // the image set drawn for it
};

// The mouse's marks on the items, kept between layouts.
struct ItemMarks {
  int hover = kHitNothing;
  int pressed = kHitNothing;
};

struct CandidateWindowLayout {
  int width = 0;  // 0 x 0: the window stays hidden
  int height = 0;
  bool merged = false;
  bool hasContent = false;
  Arrangement arrangement = Arrangement::Horizontal;  // as drawn this time
  CandidateLayoutKind kind = kMergedHorizontal;
  const CandidateLayout* skinLayout = nullptr;  // the skin's, as chosen
  CandidateLayout metrics;  // its numbers as used: each kept within ±kMaxLayoutValue
  const SkinImage* background = nullptr;
  WindowItem code;
  std::array<SlotItems, kCandidateSlots> slots;
  std::array<ButtonItem, kCandidateButtonCount> buttons;
  std::array<SkinRect, kCandidateSlots> highlight{};  // empty when the slot shows nothing
  int selectedSlot = -1;  // the slot drawn in the first-candidate colours
  int hiddenSlot = -1;    // the selected slot when it is hidden inside the composition
  bool Hidden() const { return width <= 0 || height <= 0; }
};

// Whether the window is merged (shows the code line) and which skin layout it uses.
bool IsMerged(const CandidateWindowInput& input);
Arrangement EffectiveArrangement(const CandidateWindowInput& input);
CandidateLayoutKind ChooseLayoutKind(bool merged, Arrangement arrangement);

// True when the window must stay hidden (size 0 x 0) whatever the skin says.
bool CandidateWindowStaysHidden(const CandidateWindowInput& input);

// The display text of a candidate with the skin's limit ("候选最多显示个数"): longer texts are cut
// and end in U+2026. Cut at character boundaries (a surrogate pair is never split).
std::u16string LimitCandidateText(std::u16string_view text, int limit);
// The code line: the composition with "|" at the cursor, only its last `limit` characters when
// longer (limit below 1: all).
std::u16string CodeLineText(std::u16string_view composition, int cursor, int limit);
// The index label of a slot; `shown` counts the displayed slots from 1.
std::u16string SlotLabel(int slot, int shown, char16_t suffix, bool letters, bool columns);

// Prepares the items and computes the size; leaves 0 x 0 when the window stays hidden (also
// without a skin or background).
CandidateWindowLayout LayoutCandidateWindow(const CandidateWindowInput& input,
                                            const SkinPackage& skin, TextPainter& painter,
                                            const ItemMarks& marks = {});

// Hit test in window coordinates: -1 on or beyond the border, a shown button, then a slot's
// highlight rectangle, else 0.
int HitTest(const CandidateWindowLayout& layout, SkinPoint point);

// Where a button moved between two layouts (to keep the cursor over it); nullopt when it is not
// shown in both.
std::optional<SkinPoint> ButtonDisplacement(const CandidateWindowLayout& before,
                                            const CandidateWindowLayout& after, int id);

// ---- Drawing --------------------------------------------------------------------------------

// Composes the window image into `surface` (exactly layout.width x layout.height): background
// premultiplied with the alpha marker, code line, highlights, labels, hints, words, alpha fix,
// buttons. Returns false (surface untouched) when the layout is hidden or the sizes differ.
bool ComposeCandidateWindow(const CandidateWindowLayout& layout, const SkinPackage& skin,
                            TextPainter& painter, const PixelSurface& surface);

// Shared with the status bar. The background (the surface's size) premultiplied by its alpha,
// with alpha 255 as the "untouched" marker; a button blended over the surface where it fits
// entirely (its alpha left in the pixel, 255 as 254 so that it is no marker).
void CopyBackground(const SkinImage& background, const PixelSurface& surface);
void BlendButton(const SkinImage& image, int left, int top, const PixelSurface& surface);

// ---- Placement ------------------------------------------------------------------------------

struct PlacementInput {
  PlacementMode mode = PlacementMode::FollowCaret;
  bool tsf = false;
  SkinRect workArea;           // of the monitor nearest to the reference point
  SkinPoint caret;             // caret point, screen
  SkinPoint caretBox{41, 21};  // caret width and height
  SkinRect status;             // status window, screen
  SkinPoint embeddedOffset;    // "嵌入窗口偏移" of the embedded horizontal layout
  SkinPoint storedFixed;       // the stored fixed position; (0, 0) = none
  int width = 0;
  int height = 0;
};

struct Placement {
  SkinPoint position;
  std::optional<SkinPoint> storeFixed;  // the fixed position to store (fixed mode)
};

// The point whose monitor gives the work area.
SkinPoint PlacementReference(const PlacementInput& input);
Placement PlaceCandidateWindow(const PlacementInput& input);

// ---- Mouse ----------------------------------------------------------------------------------

enum class MouseEvent : uint8_t { SetCursor, Move, LeftDown, LeftUp, RightDown, Hover, Leave };

struct MouseInput {
  MouseEvent event = MouseEvent::Move;
  SkinPoint point;   // window coordinates
  SkinPoint cursor;  // screen coordinates
  bool leftButton = false;
  SkinPoint window;  // window position, screen
  SkinRect workArea;
};

enum class MenuRequest : uint8_t { None, Candidate, Main };
enum class DictionaryRequest : uint8_t { None, StartCloseTimer, ShowSlot, OpenSlot };

// UI commands the window issues.
inline constexpr int kCommandSelectSlot = 18;
inline constexpr int kCommandNextPage = 257;
inline constexpr int kCommandPreviousPage = 258;
inline constexpr int kCommandFullWidth = 8193;
inline constexpr int kCommandHalfWidth = 8194;
inline constexpr int kCommandEnglishPunctuation = 8195;
inline constexpr int kCommandChinesePunctuation = 8196;

struct MouseActions {
  bool capture = false;
  bool release = false;
  bool trackHover = false;  // track hover (800 ms) and leave
  bool redraw = false;
  int command = 0;      // 0 none
  int commandSlot = 0;  // 1-based page slot of command 18
  int pageButton = 0;   // the page button clicked (keep the cursor over it)
  MenuRequest menu = MenuRequest::None;
  int menuSlot = 0;  // 1-based page slot of the candidate menu
  DictionaryRequest dictionary = DictionaryRequest::None;
  int dictionarySlot = 0;               // 1-based page slot
  std::optional<SkinPoint> moveWindow;  // dragged: new position, also stored as fixed
};

struct MouseState {
  ItemMarks marks;
  SkinPoint pressPoint;
  int pressItem = kHitNothing;  // what the left press hit
  bool pressed = false;         // a left press inside the window counts
  bool dragging = false;
  bool captured = false;
};

inline constexpr unsigned kHoverMilliseconds = 800;
inline constexpr unsigned kDictionaryCloseMilliseconds = 500;

// One mouse event against the current layout. `dictionaryOpen`: the popup shows now.
MouseActions HandleMouse(MouseState& mouse, const CandidateWindowLayout& layout,
                         const CandidateWindowInput& input, const MouseInput& event,
                         bool dictionaryOpen);

// The 1-based page slot a slot item stands for (the items after a hidden selected candidate
// show the following slots, so this is the slot itself).
int PageSlotOfItem(const CandidateWindowLayout& layout, int id);

// ---- Monitor DPI ----------------------------------------------------------------------------

// Skins are drawn for 96 DPI.
inline constexpr int kBaseDpi = 96;

// The skin as the window draws it at `dpi`: images resampled, positions, gaps, margins,
// stretch ranges and font sizes scaled; hidden (negative) positions stay hidden. At 96 DPI (or
// outside 48..384) a plain copy.
SkinPackage ScaleSkinForDpi(const SkinPackage& skin, int dpi);
CustomFonts ScaleFontsForDpi(const CustomFonts& fonts, int dpi);

// ---- From an engine context -----------------------------------------------------------------

// Host facts the engine context does not hold.
struct CandidateHostFacts {
  bool tsf = false;
};

// The window's input from a context: its settings, modes, composition and page. Category-5 and
// guide-special candidates show "^%c%d %s" only when their phrase holds the two trailing bytes.
CandidateWindowInput CandidateInputFromContext(const engine::InputContext& context,
                                               const CandidateHostFacts& facts);

// The display text of one page slot (category 5 and guide-special forms included).
std::u16string SlotDisplayText(const engine::InputContext& context, int slot);

// The fonts stored in the settings when "更改显示字体" is on; nullopt otherwise.
std::optional<CustomFonts> CustomFontsFromContext(const engine::InputContext& context);

// The candidate window's fixed position in the settings ((0, 0): none), and storing it.
SkinPoint StoredFixedPosition(const engine::InputContext& context);
void StoreFixedPosition(const engine::InputContext& context, SkinPoint position);

}  // namespace kal::ui
