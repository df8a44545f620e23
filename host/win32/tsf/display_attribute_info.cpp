// CDisplayAttributeInfo and its three attributes: each answers its GUID, description and the
// user's override of its attribute (or the default), and stores a new one.
#include <new>

#include "host/display_attribute_store.h"
#include "host/entry_barrier.h"
#include "host/win32/tsf/bstr.h"
#include "host/win32/tsf/com_object.h"
#include "host/win32/tsf/display_attributes.h"

namespace kal::host::win32::tsf {

// The service registers these same GUIDs with the category manager to get the atoms that mark
// text. The framework comes back with a GUID to have it described, so changing one here changes
// both sides together.
const GUID kDisplayAttributeInput = {
    0x5b0e7c21, 0x4a9d, 0x4f3b, {0x8e, 0x61, 0x2d, 0x7a, 0x9c, 0x04, 0xb1, 0xe5}};
const GUID kDisplayAttributeConverted = {
    0x6c1f8d32, 0x5bae, 0x4a4c, {0x9f, 0x72, 0x3e, 0x8b, 0xad, 0x15, 0xc2, 0xf6}};
const GUID kDisplayAttributeNone = {
    0x7d2a9e43, 0x6cbf, 0x4b5d, {0xa0, 0x83, 0x4f, 0x9c, 0xbe, 0x26, 0xd3, 0x07}};

namespace {

TF_DISPLAYATTRIBUTE ToPlatform(const DisplayAttributeRecord& r) {
  TF_DISPLAYATTRIBUTE a{};
  a.crText.type = static_cast<TF_DA_COLORTYPE>(r.textType);
  a.crText.cr = r.textValue;
  a.crBk.type = static_cast<TF_DA_COLORTYPE>(r.backgroundType);
  a.crBk.cr = r.backgroundValue;
  a.lsStyle = static_cast<TF_DA_LINESTYLE>(r.lineStyle);
  a.fBoldLine = static_cast<BOOL>(r.bold);
  a.crLine.type = static_cast<TF_DA_COLORTYPE>(r.lineType);
  a.crLine.cr = r.lineValue;
  // The step through int keeps negative values: TF_ATTR_OTHER is -1, is stored as 0xFFFFFFFF by
  // FromPlatform and becomes -1 again here.
  a.bAttr = static_cast<TF_DA_ATTR_INFO>(static_cast<int>(r.attribute));
  return a;
}

// The inverse of ToPlatform. The record is filled by position, so this list must keep the order of
// its fields: text colour, background, line style, bold, line colour, attribute. A swapped pair of
// numbers would still compile.
DisplayAttributeRecord FromPlatform(const TF_DISPLAYATTRIBUTE& a) {
  return {static_cast<uint32_t>(a.crText.type), a.crText.cr,
          static_cast<uint32_t>(a.crBk.type),   a.crBk.cr,
          static_cast<uint32_t>(a.lsStyle),     static_cast<uint32_t>(a.fBoldLine),
          static_cast<uint32_t>(a.crLine.type), a.crLine.cr,
          static_cast<uint32_t>(a.bAttr)};
}

// Holds only its GUID and kind. The attribute is not cached: GetAttributeInfo reads the store at
// each call, so a change made through one object is seen by the others of the same kind.
class CDisplayAttributeInfo
    : public SingleInterfaceObject<ITfDisplayAttributeInfo, &IID_ITfDisplayAttributeInfo> {
 public:
  CDisplayAttributeInfo(const GUID& guid, DisplayAttributeKind kind) : guid_(guid), kind_(kind) {}

  STDMETHODIMP GetGUID(GUID* out) override {
    if (!out) return E_INVALIDARG;
    *out = guid_;
    return S_OK;
  }
  STDMETHODIMP GetDescription(BSTR* out) override {
    if (!out) return E_INVALIDARG;
    const std::u16string_view text = TraitsOf(kind_).description;
    *out = NewString(text);
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  STDMETHODIMP GetAttributeInfo(TF_DISPLAYATTRIBUTE* out) override {
    if (!out) return E_INVALIDARG;
    return GuardEntry<HRESULT>(E_FAIL, [&] {
      *out = ToPlatform(ReadDisplayAttribute(kind_));
      return S_OK;
    });
  }
  STDMETHODIMP SetAttributeInfo(const TF_DISPLAYATTRIBUTE* attribute) override {
    if (!attribute) return E_INVALIDARG;
    return GuardEntry<HRESULT>(E_FAIL, [&] {
      return WriteDisplayAttribute(kind_, FromPlatform(*attribute)) ? S_OK : E_FAIL;
    });
  }
  // Writes the defaults as a new override instead of removing the stored one, so it can fail with
  // E_FAIL just as SetAttributeInfo can.
  STDMETHODIMP Reset() override {
    const TF_DISPLAYATTRIBUTE defaults = ToPlatform(TraitsOf(kind_).defaults);
    return SetAttributeInfo(&defaults);
  }

 protected:
  // Protected, so that an object ends through Release and not by a direct delete from outside.
  ~CDisplayAttributeInfo() override = default;

 private:
  const GUID guid_;
  const DisplayAttributeKind kind_;
};

// The three subclasses only tie a GUID to its kind. The pairs must match, or an object would
// answer one attribute's GUID with another's description and colours.
class CDisplayAttributeInfoInput final : public CDisplayAttributeInfo {
 public:
  CDisplayAttributeInfoInput()
      : CDisplayAttributeInfo(kDisplayAttributeInput, DisplayAttributeKind::Input) {}
};

class CDisplayAttributeInfoConverted final : public CDisplayAttributeInfo {
 public:
  CDisplayAttributeInfoConverted()
      : CDisplayAttributeInfo(kDisplayAttributeConverted, DisplayAttributeKind::Converted) {}
};

class CDisplayAttributeNone final : public CDisplayAttributeInfo {
 public:
  CDisplayAttributeNone()
      : CDisplayAttributeInfo(kDisplayAttributeNone, DisplayAttributeKind::None) {}
};

}  // namespace

// Serves both the enumerator, which asks by position, and the service's GetDisplayAttributeInfo,
// which asks with whatever GUID the framework passes. *out is cleared before the GUID is looked
// at, so each later failure leaves it null.
HRESULT CreateDisplayAttributeInfo(REFGUID guid, ITfDisplayAttributeInfo** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  CDisplayAttributeInfo* info = nullptr;
  if (IsEqualGUID(guid, kDisplayAttributeInput)) {
    info = new (std::nothrow) CDisplayAttributeInfoInput;
  } else if (IsEqualGUID(guid, kDisplayAttributeConverted)) {
    info = new (std::nothrow) CDisplayAttributeInfoConverted;
  } else if (IsEqualGUID(guid, kDisplayAttributeNone)) {
    info = new (std::nothrow) CDisplayAttributeNone;
  } else {
    return E_INVALIDARG;
  }
  if (!info) return E_OUTOFMEMORY;
  *out = info;  // the creation reference goes to the caller
  return S_OK;
}

}  // namespace kal::host::win32::tsf
