// ImeEscape: the four subfunctions the input method answers.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/context_resources.h"
#include "host/entry_barrier.h"
#include "host/win32/imc_lock.h"
#include "host/win32/imm_context.h"

namespace kal::host::win32 {

namespace {

constexpr DWORD kMaxKey = 128;
constexpr size_t kNameUnits = 9;             // and a terminator
constexpr size_t kHelpFileUnits = MAX_PATH;  // terminator included
constexpr std::u16string_view kHelpFileName = u"main.chm";

// Has to list the same subfunctions as the switch in ImeEscape; one added only there would work
// but be denied to a caller that queries first.
bool IsSupported(UINT subfunction) {
  switch (subfunction) {
    case IME_ESC_QUERY_SUPPORT:
    case IME_ESC_MAX_KEY:
    case IME_ESC_IME_NAME:
    case IME_ESC_GETHELPFILENAME:
      return true;
    default:
      return false;
  }
}

// Runs `read` on the engine context of `imc`, or on a temporary one when it has none.
template <class Read>
LRESULT WithEngineContext(HIMC imc, Read read) {
  {
    // The lock lasts while `read` uses the live context, since the return happens inside this
    // scope. On the other path it is released before a temporary context is created.
    ImcLock context(imc);
    if (context) {
      if (ImmContext* state = ImmContextOf(*context)) {
        if (const engine::InputContext* engineContext = state->session.Context()) {
          return read(*engineContext);
        }
      }
    }
  }
  // The temporary context is freed on return, so `read` must copy out what it needs and keep no
  // reference. If creation fails, the caller gets 0.
  engine::ContextOptions options;
  options.guidText = engine::kImeGuidText;
  const engine::InputContextPtr temporary = engine::CreateInputContext(options);
  if (!temporary) return 0;
  return read(*temporary);
}

// Needs room for `maxUnits` + 1 units at `data`, whose size is not known here. With a limit of 9,
// a name of 12 units is cut to 9 and the terminator goes to index 9.
void CopyTerminated(std::u16string_view text, size_t maxUnits, void* data) {
  text = text.substr(0, maxUnits);
  auto* target = static_cast<char16_t*>(data);
  std::copy(text.begin(), text.end(), target);
  target[text.size()] = 0;
}

}  // namespace

}  // namespace kal::host::win32

extern "C" LRESULT WINAPI ImeEscape(HIMC imc, UINT subfunction, LPVOID data) {
  return kal::host::GuardEntry<LRESULT>(0, [&]() -> LRESULT {
    using namespace kal::host::win32;
    using kal::engine::InputContext;
    // Each supported subfunction reads or writes through `data`, so null is refused before the
    // switch.
    if (!data) return 0;
    switch (subfunction) {
      case IME_ESC_QUERY_SUPPORT: {
        UINT queried = 0;
        std::memcpy(&queried, data, sizeof(queried));
        return IsSupported(queried) ? 1 : 0;
      }
      case IME_ESC_MAX_KEY: {
        const DWORD maxKey = kMaxKey;
        std::memcpy(data, &maxKey, sizeof(maxKey));
        return 1;
      }
      case IME_ESC_IME_NAME:
        return WithEngineContext(imc, [data](const InputContext& context) -> LRESULT {
          CopyTerminated(kal::engine::Soft(context).Text(kal::settings::soft_field::kDisplayName),
                         kNameUnits, data);
          return 1;
        });
      case IME_ESC_GETHELPFILENAME:
        return WithEngineContext(imc, [data](const InputContext& context) -> LRESULT {
          // The join adds no separator, so the install location has to end with one.
          const std::u16string path =
              context.resources->locations.installLocation + std::u16string(kHelpFileName);
          // A cut path would name some other file.
          if (path.size() >= kHelpFileUnits) return 0;
          // At most 259 units get this far, so nothing is cut and the terminator fills the last of
          // the MAX_PATH (260) units.
          CopyTerminated(path, kHelpFileUnits - 1, data);
          return 1;
        });
      default:
        return 0;
    }
  });
}
