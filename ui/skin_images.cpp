// The image names of a package and the state fallback of button images.
#include "ui/skin.h"

namespace kal::ui {

namespace {

// Indexed by SkinBackground, so the order must follow that enum. Mixed case works here because the
// member table lowers these names before matching.
constexpr std::string_view kBackgroundNames[kSkinBackgroundCount] = {
    "bar.png", "candHB.png", "candHB_shu.png", "candQR.png", "candQR_shu.png",
};

// Indexed by SkinButton. Unlike the background names, these enter the member table as they are and
// are compared with lower-cased archive names, so a name with a capital letter would never match.
constexpr std::string_view kButtonNames[kSkinButtonCount] = {
    "flag", "cn",   "en", "capslock", "cn_biaodian", "en_biaodian", "quan", "ban", "key1",
    "key2", "menu", "up", "down",     "extern1",     "extern2",     "jian", "fan",
};

constexpr std::string_view kStateSuffixes[kSkinImageStateCount] = {"", "_1", "_2", "_3"};

}  // namespace

std::string_view BackgroundFileName(SkinBackground background) {
  if (background < 0 || background >= kSkinBackgroundCount) return {};
  return kBackgroundNames[background];
}

std::string_view ButtonBaseName(SkinButton button) {
  if (button < 0 || button >= kSkinButtonCount) return {};
  return kButtonNames[button];
}

// Joins base name, state suffix and extension: "cn" with the suffix at index 2 gives "cn_2.png".
std::string ButtonFileName(SkinButton button, SkinImageState state) {
  if (state < 0 || state >= kSkinImageStateCount) return {};
  std::string name(ButtonBaseName(button));
  if (name.empty()) return name;
  name += kStateSuffixes[state];
  name += ".png";
  return name;
}

// An unknown state counts as normal, and a state without an image borrows the normal one. Null
// means that neither exists or the button is out of range. The pointer refers into images and
// lasts only as long as that set.
const SkinImage* ButtonImage(const SkinImageSet& images, SkinButton button, SkinImageState state) {
  if (button < 0 || button >= kSkinButtonCount) return nullptr;
  if (state < 0 || state >= kSkinImageStateCount) state = kImageNormal;
  const auto& states = images.buttons[button];
  if (!states[state].Empty()) return &states[state];
  if (!states[kImageNormal].Empty()) return &states[kImageNormal];
  return nullptr;
}

const SkinImage* ButtonImageForItemState(const SkinImageSet& images, SkinButton button,
                                         int itemState) {
  SkinImageState state = kImageNormal;
  if (itemState == 1) state = kImageDisabled;
  if (itemState == 2) state = kImageHover;
  if (itemState == 3) state = kImagePressed;
  return ButtonImage(images, button, state);
}

}  // namespace kal::ui
