// The status bar, portable part: which image each item shows for the context's modes, the
// layout from the skin, the bar's place on the screen (default corner or the saved position,
// kept inside the work area and written back), hit tests, the mouse protocol as a state machine
// and the window image composed into a 32-bit premultiplied pixel buffer. The tooltip is the
// engine's status text (engine::StatusSummaryText). Nothing here touches a window.
#pragma once

#include <array>
#include <optional>

#include "settings/settings_groups.h"
#include "ui/candidate_window/candidate_window.h"
#include "ui/skin.h"

namespace kal::engine {
struct InputContext;
}

namespace kal::ui {

// ---- What the bar shows ---------------------------------------------------------------------

// The context's modes as the bar reads them.
struct StatusBarState {
  bool disabled = false;
  bool closed = false;
  bool capsLock = false;
  bool english = false;
  bool fullWidth = false;
  bool englishPunctuation = false;
  bool softKeyboard = false;
  bool toTraditionalTable = false;  // the simplified-to-traditional table is loaded
  bool toSimplifiedTable = false;   // the traditional-to-simplified table is loaded
  bool toTraditional = false;       // output is converted to traditional now
  bool toSimplified = false;        // output is converted to simplified now
};

// Item identifiers (the candidate window's full/half, punctuation and extension identifiers
// are shared: kFullHalfId, kPunctuationId, kExtension1Id, kExtension2Id).
enum StatusItemId : int {
  kStatusMenuId = 16,
  kStatusLogoId = 17,
  kStatusSoftKeyboardId = 18,
  kStatusChineseEnglishId = 19,
  kStatusSimplifiedTraditionalId = 20,
};

// The items in drawing order.
enum StatusItem : int {
  kStatusLogo = 0,
  kStatusChineseEnglish,
  kStatusFullHalf,
  kStatusPunctuation,
  kStatusSoftKeyboard,
  kStatusSimplifiedTraditional,
  kStatusMenu,
  kStatusExtension1,
  kStatusExtension2,
  kStatusItemCount,
};

// The image set an item draws in a state; nullopt for the simplified/traditional item without
// either conversion table (not drawn).
std::optional<SkinButton> StatusItemImage(StatusItem item, const StatusBarState& state);

struct StatusWindowLayout {
  int width = 0;  // the size of "bar.png"; 0 x 0 without a skin background
  int height = 0;
  const SkinImage* background = nullptr;
  std::array<ButtonItem, kStatusItemCount> items;
  bool Empty() const { return width <= 0 || height <= 0 || !background; }
};

// Sizes the bar to "bar.png" and places the items; an item is shown when its base image exists
// and both coordinates of its skin position are >= 0. Hover and press marks give states 2 and 3.
StatusWindowLayout LayoutStatusWindow(const StatusBarState& state, const SkinPackage& skin,
                                      const ItemMarks& marks = {});

// -1 on or beyond the border; the first shown item that strictly contains the point; else 0.
int HitTestStatus(const StatusWindowLayout& layout, SkinPoint point);

// Composes the bar into `surface` (exactly the layout's size): "bar.png" premultiplied with the
// alpha marker, the items by state where they fit entirely, then the alpha fix (marker or below
// the bar's own alpha: the bar's alpha; 0: opaque). False (surface untouched) otherwise.
bool ComposeStatusWindow(const StatusWindowLayout& layout, const SkinPackage& skin,
                         const PixelSurface& surface);

// ---- Placement ------------------------------------------------------------------------------

inline constexpr SkinPoint kStatusNotPlaced{-1, -1};

// `primaryArea` is the primary monitor's work area (for the default corner), `nearestArea` the
// work area of the monitor nearest to the saved position.
struct StatusPlacementInput {
  SkinPoint saved = kStatusNotPlaced;
  int defaultPosition = 6;  // "状态栏默认位置": 1 top left, 2 top centre, 3 top right, 4 bottom
                            // left, 5 bottom centre, else bottom right
  SkinRect primaryArea;
  SkinRect nearestArea;
  int width = 0;
  int height = 0;
};

bool StatusPositionSaved(SkinPoint saved);  // both coordinates >= 0
// The bar's position: the default corner when not placed, else the saved one; kept inside the
// work area (raised to left and top, then moved so that the right and bottom edges fit).
SkinPoint PlaceStatusWindow(const StatusPlacementInput& input);

// The saved position in the skin settings ((-1, -1) when unbound).
SkinPoint ReadStatusPosition(const settings::SkinGroup& skin);
void WriteStatusPosition(const settings::SkinGroupWriter& skin, SkinPoint position);

// ---- Mouse ----------------------------------------------------------------------------------

enum class StatusMouseEvent : uint8_t { SetCursor, Move, LeftDown, LeftUp, RightDown, Leave };

struct StatusMouseInput {
  StatusMouseEvent event = StatusMouseEvent::Move;
  SkinPoint point;   // window coordinates
  SkinPoint cursor;  // screen coordinates
  bool leftButton = false;
  SkinRect workArea;  // of the cursor's monitor
};

enum class StatusMenu : uint8_t { None, Main, SoftKeyboard };

// UI commands the bar issues.
inline constexpr int kCommandChinese = 259;
inline constexpr int kCommandEnglish = 260;
inline constexpr int kCommandSoftKeyboard = 513;
inline constexpr int kCommandToTraditional = 8197;
inline constexpr int kCommandToSimplified = 8198;

struct StatusMouseActions {
  bool capture = false;
  bool release = false;
  bool trackHover = false;  // hover (kStatusHoverMilliseconds) and leave
  bool redraw = false;
  bool deactivateTooltip = false;
  int command = 0;  // 0 none; 513 goes with layout 0 and no explicit flag
  StatusMenu menu = StatusMenu::None;
  std::optional<SkinPoint> moveWindow;  // dragged: the new position, also to be saved
};

struct StatusMouseState {
  ItemMarks marks;
  SkinPoint pressPoint;  // window coordinates of the left press
  int pressItem = kHitNothing;
  bool pressed = false;   // a left press inside the window may still be a click or a drag
  bool dragging = false;  // the press became a drag: no click on release
};

inline constexpr unsigned kStatusHoverMilliseconds = 1000;

// The command a click on an item issues (0 none); the menu button opens the main menu instead.
int StatusItemCommand(int id, const StatusBarState& state);

// One mouse event against the current layout.
StatusMouseActions HandleStatusMouse(StatusMouseState& mouse, const StatusWindowLayout& layout,
                                     const StatusBarState& state, const StatusMouseInput& event);

// ---- From an engine context -----------------------------------------------------------------

// `capsLock`: the host's live Caps Lock state.
StatusBarState StatusStateFromContext(const engine::InputContext& context, bool capsLock);

}  // namespace kal::ui
