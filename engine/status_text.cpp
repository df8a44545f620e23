// The status window's tooltip: the modes, the output conversion, the scheme and the scope.
#include <string>

#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/lookup/output_conversion.h"
#include "store/table_layout.h"

namespace kal::engine {

namespace lo = settings::layout;

// Builds the text from left to right: input state, width and punctuation, then conversion, scheme
// and secondary table where the loaded resources provide them.
std::u16string StatusSummaryText(const InputContext& context) {
  std::u16string text;
  const uint32_t m = context.modes;
  // The first match wins, so a disabled or closed context is reported as such even with Caps Lock
  // on or English mode set.
  if (m & kModeDisabled) {
    text = u"当前状态：禁用";
  } else if (m & kModeClosed) {
    text = u"当前状态：关闭";
  } else if (context.host && context.host->IsCapsLockOn(context)) {
    text = u"当前状态：大写";
  } else if (m & kModeEnglish) {
    text = u"当前状态：英文";
  } else {
    text = u"当前状态：中文";
  }
  text += (m & kModeFullWidth) ? u"，全角" : u"，半角";
  text += (m & kModeEnglishPunctuation) ? u"，英文标点" : u"，中文标点";
  // Everything below reads the store or the settings, so without resources the text ends after the
  // punctuation part.
  if (context.resources == nullptr) return text;
  const store::Store& store = context.resources->store;
  // When both flags are set, only the traditional conversion is reported; when neither is, no line
  // break is added either.
  if (store.traditional) {
    text += OutputConversionOn(context, true) ? u"，繁体\r\n" : u"，简体\r\n";
  } else if (store.simplified) {
    text += OutputConversionOn(context, false) ? u"，简体\r\n" : u"，繁体\r\n";
  }
  const settings::SoftGroup soft = Soft(context);
  const std::u16string auxName = soft.CategoryName(store::kCategoryAuxiliary);
  if (!auxName.empty()) {
    std::u16string mainName = soft.CategoryName(store::kCategoryNone);
    if (mainName.empty()) mainName = u"主码表";
    const uint32_t scheme =
        Ime(context).Get(settings::ime_field::kOptions) & lo::options::kSchemeMask;
    text += u"输入方案：";
    // Both scheme bits set means the two tables together; any value other than these two, zero
    // included, names the main table.
    if (scheme == lo::options::kSchemeMask) {
      text += mainName + u"+" + auxName;
    } else if (scheme == lo::options::kSchemeAux) {
      text += auxName;
    } else {
      text += mainName;
    }
  }
  const std::u16string secondaryName = soft.CategoryName(store::kCategorySecondary);
  if (!secondaryName.empty()) {
    const uint32_t options = Ime(context).Get(settings::ime_field::kOptions);
    // Searching always takes precedence over searching on an empty list when both bits are set.
    if (options & lo::options::kSearchSecondary) {
      text += u"，检索" + secondaryName;
    } else if (options & lo::options::kSecondaryOnEmpty) {
      text += u"，空候选时检索" + secondaryName;
    } else {
      text += u"，不检索" + secondaryName;
    }
  }
  return text;
}

}  // namespace kal::engine
