// Which image each item shows for the modes, and the items placed from the skin.
#include "ui/status_bar/status_bar.h"

namespace kal::ui {

namespace {

// Ties an item's id to the skin field that holds its position, as a pointer to member, so one loop
// can place all items.
struct ItemSpec {
  int id;
  SkinPoint StatusBarLayout::*position;
};

// In drawing order (StatusItem).
constexpr std::array<ItemSpec, kStatusItemCount> kItems{{
    {kStatusLogoId, &StatusBarLayout::logo},
    {kStatusChineseEnglishId, &StatusBarLayout::chineseEnglish},
    {kFullHalfId, &StatusBarLayout::fullHalf},
    {kPunctuationId, &StatusBarLayout::punctuation},
    {kStatusSoftKeyboardId, &StatusBarLayout::softKeyboard},
    {kStatusSimplifiedTraditionalId, &StatusBarLayout::simplifiedTraditional},
    {kStatusMenuId, &StatusBarLayout::menu},
    {kExtension1Id, &StatusBarLayout::extension1},
    {kExtension2Id, &StatusBarLayout::extension2},
}};

// True when the image exists and holds at least four bytes per pixel: 20 x 20 needs 1600. Widening
// to size_t first keeps the product from overflowing int.
bool Usable(const SkinImage* image) {
  return image && !image->Empty() &&
         image->pixels.size() >= static_cast<size_t>(image->width) * image->height * 4;
}

}  // namespace

// Gives the button that shows the current mode, or nothing when the item has no place on the bar.
std::optional<SkinButton> StatusItemImage(StatusItem item, const StatusBarState& s) {
  switch (item) {
    case kStatusLogo:
      return kFlagButton;
    case kStatusChineseEnglish:
      // These three states win over Caps Lock, which shows only while Chinese input is active.
      if (s.disabled || s.closed || s.english) return kEnglishButton;
      return s.capsLock ? kCapsLockButton : kChineseButton;
    case kStatusFullHalf:
      return s.fullWidth ? kFullWidthButton : kHalfWidthButton;
    case kStatusPunctuation:
      return s.englishPunctuation ? kEnglishPunctButton : kChinesePunctButton;
    case kStatusSoftKeyboard:
      return s.softKeyboard ? kKeyboardOnButton : kKeyboardOffButton;
    case kStatusSimplifiedTraditional:
      // With both tables loaded the traditional one decides. With neither, the item is hidden.
      if (s.toTraditionalTable) return s.toTraditional ? kTraditionalButton : kSimplifiedButton;
      if (s.toSimplifiedTable) return s.toSimplified ? kSimplifiedButton : kTraditionalButton;
      return std::nullopt;
    case kStatusMenu:
      return kMenuButton;
    case kStatusExtension1:
      return kExtension1Button;
    case kStatusExtension2:
      return kExtension2Button;
    default:
      return std::nullopt;
  }
}

// The result points into the skin's images, so the skin must outlive it and stay unchanged. An
// unloaded skin or unusable bar image gives back the untouched layout.
StatusWindowLayout LayoutStatusWindow(const StatusBarState& state, const SkinPackage& skin,
                                      const ItemMarks& marks) {
  StatusWindowLayout layout;
  const SkinImage& bar = skin.images.backgrounds[kBarBackground];
  if (!skin.Loaded() || !Usable(&bar)) return layout;
  layout.width = bar.width;
  layout.height = bar.height;
  layout.background = &bar;
  const StatusBarLayout& positions = skin.description.statusBar;
  for (int i = 0; i < kStatusItemCount; ++i) {
    ButtonItem& b = layout.items[i];
    b.item.id = kItems[i].id;
    b.item.drawFlags = kDrawImage;
    const SkinPoint at = positions.*kItems[i].position;
    b.item.x = at.x;
    b.item.y = at.y;
    // The index serves both as StatusItem and as position in kItems, so the two orders must match.
    const std::optional<SkinButton> image = StatusItemImage(static_cast<StatusItem>(i), state);
    const SkinImage* base = image ? ButtonImage(skin.images, *image, kImageNormal) : nullptr;
    // A negative coordinate in the skin hides the item, as does a missing normal image, even if
    // images for other states exist.
    if (!image || !Usable(base) || at.x < 0 || at.y < 0) {
      b.item.state = kItemHidden;
      continue;
    }
    b.image = *image;
    b.item.width = base->width;
    b.item.height = base->height;
    b.item.state = kItemNormal;
    // Pressed wins when an item carries both marks.
    if (marks.pressed == b.item.id) {
      b.item.state = kItemPressed;
    } else if (marks.hover == b.item.id) {
      b.item.state = kItemHover;
    }
    // The size follows the image of the state drawn.
    if (const SkinImage* shown = ButtonImageForItemState(skin.images, b.image, b.item.state);
        Usable(shown)) {
      // If the state's own image is unusable, the normal image's size set above remains.
      b.item.width = shown->width;
      b.item.height = shown->height;
    }
  }
  return layout;
}

// Borders count as outside: an item at x 10 with width 20 is hit from 11 to 29, and column 0 of
// the bar hits nothing. Where items overlap, the first in drawing order wins.
int HitTestStatus(const StatusWindowLayout& layout, SkinPoint p) {
  if (p.x <= 0 || p.y <= 0 || p.x >= layout.width || p.y >= layout.height) {
    return kHitNothing;
  }
  for (const ButtonItem& b : layout.items) {
    const WindowItem& i = b.item;
    if (i.state == kItemHidden || i.state == kItemDisabled) continue;
    if (p.x > i.x && p.x < i.x + i.width && p.y > i.y && p.y < i.y + i.height) return i.id;
  }
  return kHitBackground;
}

}  // namespace kal::ui
