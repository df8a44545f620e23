// CEnumDisplayAttributeInfo: Input, Converted and None in this order, each handed out as a new
// information object.
#include <new>

#include "host/win32/tsf/com_object.h"
#include "host/win32/tsf/display_attributes.h"

namespace kal::host::win32::tsf {

namespace {

constexpr ULONG kEnd = 3;

const GUID& GuidAt(ULONG position) {
  switch (position) {
    case 0:
      return kDisplayAttributeInput;
    case 1:
      return kDisplayAttributeConverted;
    default:
      return kDisplayAttributeNone;
  }
}

class CEnumDisplayAttributeInfo final
    : public SingleInterfaceObject<IEnumTfDisplayAttributeInfo, &IID_IEnumTfDisplayAttributeInfo> {
 public:
  explicit CEnumDisplayAttributeInfo(ULONG position) : position_(position) {}

  STDMETHODIMP Clone(IEnumTfDisplayAttributeInfo** out) override {
    if (!out) return E_INVALIDARG;
    *out = new (std::nothrow) CEnumDisplayAttributeInfo(position_);
    return *out ? S_OK : E_OUTOFMEMORY;
  }

  STDMETHODIMP Next(ULONG count, ITfDisplayAttributeInfo** infos, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    if (count == 0) return S_OK;
    if (!infos) return E_INVALIDARG;
    ULONG made = 0;
    while (made < count && position_ + made < kEnd) {
      if (FAILED(CreateDisplayAttributeInfo(GuidAt(position_ + made), &infos[made]))) {
        // All or nothing: the caller owns no half-filled array.
        while (made > 0) {
          --made;
          infos[made]->Release();
          infos[made] = nullptr;
        }
        return E_OUTOFMEMORY;
      }
      ++made;
    }
    position_ += made;
    if (fetched) *fetched = made;
    return made == count ? S_OK : S_FALSE;
  }

  STDMETHODIMP Reset() override {
    position_ = 0;
    return S_OK;
  }

  // Moves by count; S_FALSE when that runs past the end (left at the end).
  STDMETHODIMP Skip(ULONG count) override {
    if (count > kEnd - position_) {
      position_ = kEnd;
      return S_FALSE;
    }
    position_ += count;
    return S_OK;
  }

 private:
  ~CEnumDisplayAttributeInfo() override = default;

  ULONG position_;
};

}  // namespace

HRESULT CreateDisplayAttributeEnumerator(IEnumTfDisplayAttributeInfo** out) {
  if (!out) return E_INVALIDARG;
  *out = new (std::nothrow) CEnumDisplayAttributeInfo(0);
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace kal::host::win32::tsf
