// The Text Services Framework as the module uses it: mingw's msctf.h and ctfutb.h, plus what they
// lack, written here from the documented interfaces. Each interface keeps the guard that a
// MIDL-generated header uses, so a later mingw that declares it wins and these step aside; the
// plain GUID constants live in kal::host::win32::tsf, where lookup from our code finds them first
// even if mingw grows global ones of the same name.
#pragma once

#include <windows.h>
// windows.h first: the COM headers rely on its types.
#include <ctfutb.h>
#include <msctf.h>
#include <ole2.h>

// Declares IID_<type> for an interface declared here and ties it to the type for __uuidof.
#define KAL_TSF_IID(type, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)               \
  inline constexpr IID IID_##type = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}; \
  __CRT_UUID_DECL(type, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)

// ---------------------------------------------------------------------------------------------
// Constants.

// Activation flags handed to ITfTextInputProcessorEx::ActivateEx.
#ifndef TF_TMF_NOACTIVATETIP
#define TF_TMF_NOACTIVATETIP 0x00000001
#endif
#ifndef TF_TMF_SECUREMODE
// Pairs with GUID_TFCAT_TIPCAP_SECUREMODE below: the category declares that the service may run in
// secure mode, and this bit tells it that it now does.
#define TF_TMF_SECUREMODE 0x00000002
#endif
#ifndef TF_TMF_UIELEMENTENABLEDONLY
// The host may draw the UI itself, so a service has to announce its windows as UI elements and
// show one only when the host allows it.
#define TF_TMF_UIELEMENTENABLEDONLY 0x00000004
#endif
#ifndef TF_TMF_COMLESS
// With this bit set the service cannot count on COM being initialised on the thread, so creating
// objects through CoCreateInstance may fail.
#define TF_TMF_COMLESS 0x00000008
#endif
#ifndef TF_TMF_WOW16
#define TF_TMF_WOW16 0x00000010
#endif
#ifndef TF_TMF_CONSOLE
// The bits are not contiguous: 0x20 has no name here. Several can arrive together, so test each
// with & and never compare the whole value.
#define TF_TMF_CONSOLE 0x00000040
#endif
#ifndef TF_TMF_IMMERSIVEMODE
#define TF_TMF_IMMERSIVEMODE 0x40000000
#endif
#ifndef TF_TMF_ACTIVATED
// The literal does not fit a 32-bit int and is therefore unsigned. Keep the flags in a DWORD,
// since widening a signed copy would set the upper bits too.
#define TF_TMF_ACTIVATED 0x80000000
#endif

#ifndef TF_CLIENTID_NULL
// Zero, so a zero-initialised TfClientId already reads as "not activated".
#define TF_CLIENTID_NULL 0
#endif
#ifndef TF_INVALID_GUIDATOM
#define TF_INVALID_GUIDATOM 0
#endif
#ifndef TF_INVALID_UIELEMENTID
// All ones, unlike the other null values here. A zero-initialised element id does not read as
// invalid, so a member that holds one has to be set to this explicitly.
#define TF_INVALID_UIELEMENTID 0xffffffff
#endif
#ifndef TF_INVALID_EDIT_COOKIE
#define TF_INVALID_EDIT_COOKIE 0
#endif

// Language-bar item styles (TF_LANGBARITEMINFO::dwStyle).
#ifndef TF_LBI_STYLE_HIDDENSTATUSCONTROL
#define TF_LBI_STYLE_HIDDENSTATUSCONTROL 0x00000001
#endif
#ifndef TF_LBI_STYLE_SHOWNINTRAY
#define TF_LBI_STYLE_SHOWNINTRAY 0x00000002
#endif
#ifndef TF_LBI_STYLE_SHOWNINTRAYONLY
#define TF_LBI_STYLE_SHOWNINTRAYONLY 0x00000004
#endif
#ifndef TF_LBI_STYLE_HIDDENBYDEFAULT
#define TF_LBI_STYLE_HIDDENBYDEFAULT 0x00000008
#endif
#ifndef TF_LBI_STYLE_TEXTCOLORICON
#define TF_LBI_STYLE_TEXTCOLORICON 0x00000010
#endif
#ifndef TF_LBI_STYLE_BTN_BUTTON
// Button kinds sit in the upper half of the word and combine with the placement bits in the lower
// half: a button shown in the tray is 0x00010000 | 0x00000002 = 0x00010002.
#define TF_LBI_STYLE_BTN_BUTTON 0x00010000
#endif
#ifndef TF_LBI_STYLE_BTN_MENU
// This style makes the language bar fill a menu through InitMenu and report the choice through
// OnMenuSelect, instead of calling OnClick.
#define TF_LBI_STYLE_BTN_MENU 0x00020000
#endif
#ifndef TF_LBI_STYLE_BTN_TOGGLE
// The style only makes the button a toggle. Whether it is pressed is reported separately, by
// TF_LBI_STATUS_BTN_TOGGLED from GetStatus.
#define TF_LBI_STYLE_BTN_TOGGLE 0x00040000
#endif

// What changed, for ITfLangBarItemSink::OnUpdate.
#ifndef TF_LBI_ICON
#define TF_LBI_ICON 0x00000001
#endif
#ifndef TF_LBI_TEXT
#define TF_LBI_TEXT 0x00000002
#endif
#ifndef TF_LBI_TOOLTIP
#define TF_LBI_TOOLTIP 0x00000004
#endif
#ifndef TF_LBI_BITMAP
#define TF_LBI_BITMAP 0x00000008
#endif
#ifndef TF_LBI_BALLOON
#define TF_LBI_BALLOON 0x00000010
#endif
#ifndef TF_LBI_CUSTOMUI
#define TF_LBI_CUSTOMUI 0x00000020
#endif
#ifndef TF_LBI_STATUS
// Tells the sink to call GetStatus again. It has the same value as TF_LBI_STYLE_BTN_BUTTON and
// TF_LBI_STATUS_BTN_TOGGLED, but the three belong to different fields, and the compiler will not
// notice a mix-up.
#define TF_LBI_STATUS 0x00010000
#endif

// Item status (ITfLangBarItem::GetStatus).
#ifndef TF_LBI_STATUS_HIDDEN
#define TF_LBI_STATUS_HIDDEN 0x00000001
#endif
#ifndef TF_LBI_STATUS_DISABLED
#define TF_LBI_STATUS_DISABLED 0x00000002
#endif
#ifndef TF_LBI_STATUS_BTN_TOGGLED
#define TF_LBI_STATUS_BTN_TOGGLED 0x00010000
#endif

// Menu entry flags (ITfMenu::AddMenuItem).
#ifndef TF_LBMENUF_CHECKED
#define TF_LBMENUF_CHECKED 0x00000001
#endif
#ifndef TF_LBMENUF_SUBMENU
#define TF_LBMENUF_SUBMENU 0x00000002
#endif
#ifndef TF_LBMENUF_SEPARATOR
#define TF_LBMENUF_SEPARATOR 0x00000004
#endif
#ifndef TF_LBMENUF_RADIOCHECKED
// A bit of its own, not a modifier of TF_LBMENUF_CHECKED: a radio mark is 0x08 alone, and 0x08 |
// 0x10 = 0x18 is the same entry grayed.
#define TF_LBMENUF_RADIOCHECKED 0x00000008
#endif
#ifndef TF_LBMENUF_GRAYED
#define TF_LBMENUF_GRAYED 0x00000010
#endif

// What ITfCandidateListUIElement::GetUpdatedFlags reports.
#ifndef TF_CLUIE_DOCUMENTMGR
#define TF_CLUIE_DOCUMENTMGR 0x00000001
#endif
#ifndef TF_CLUIE_COUNT
// The bits combine: a new list that also moves the selection reports at least 0x02 | 0x04 | 0x08 =
// 0x0E.
#define TF_CLUIE_COUNT 0x00000002
#endif
#ifndef TF_CLUIE_SELECTION
#define TF_CLUIE_SELECTION 0x00000004
#endif
#ifndef TF_CLUIE_STRING
#define TF_CLUIE_STRING 0x00000008
#endif
#ifndef TF_CLUIE_PAGEINDEX
#define TF_CLUIE_PAGEINDEX 0x00000010
#endif
#ifndef TF_CLUIE_CURRENTPAGE
// The six bits together make 0x3F, which reports every part as changed, as suits a list that the
// host has not read yet.
#define TF_CLUIE_CURRENTPAGE 0x00000020
#endif

// What ITfReadingInformationUIElement::GetUpdatedFlags reports.
#ifndef TF_RIUIE_CONTEXT
#define TF_RIUIE_CONTEXT 0x00000001
#endif
#ifndef TF_RIUIE_STRING
#define TF_RIUIE_STRING 0x00000002
#endif
#ifndef TF_RIUIE_MAXREADINGSTRINGLENGTH
#define TF_RIUIE_MAXREADINGSTRINGLENGTH 0x00000004
#endif
#ifndef TF_RIUIE_ERRORINDEX
#define TF_RIUIE_ERRORINDEX 0x00000008
#endif
#ifndef TF_RIUIE_VERTICALORDER
// The five bits together make 0x1F, the value for "read everything again".
#define TF_RIUIE_VERTICALORDER 0x00000010
#endif

// Conversion-mode bits of the input-mode compartment (same values as IME_CMODE_*).
#ifndef TF_CONVERSIONMODE_ALPHANUMERIC
#define TF_CONVERSIONMODE_ALPHANUMERIC 0x0000
// The guard above tests TF_CONVERSIONMODE_ALPHANUMERIC alone, so the whole group is defined or
// skipped together. That first value is zero and cannot be tested with &: alphanumeric mode is the
// absence of this bit.
#define TF_CONVERSIONMODE_NATIVE 0x0001
#define TF_CONVERSIONMODE_KATAKANA 0x0002
// Width is independent of the language bit: native full-width input is 0x0001 | 0x0008 = 0x0009,
// while 0x0008 alone is full-width alphanumeric.
#define TF_CONVERSIONMODE_FULLSHAPE 0x0008
#define TF_CONVERSIONMODE_ROMAN 0x0010
#define TF_CONVERSIONMODE_CHARCODE 0x0020
#define TF_CONVERSIONMODE_SOFTKEYBOARD 0x0080
#define TF_CONVERSIONMODE_NOCONVERSION 0x0100
#define TF_CONVERSIONMODE_EUDC 0x0200
#define TF_CONVERSIONMODE_SYMBOL 0x0400
#define TF_CONVERSIONMODE_FIXED 0x0800
#endif

namespace kal::host::win32::tsf {

// Language-bar item of the system's input-mode (tray) button.
inline constexpr GUID GUID_LBI_INPUTMODE = {
    0x2c77a81e, 0x41cc, 0x4178, {0xa3, 0xa7, 0x5f, 0x8a, 0x98, 0x75, 0x68, 0xe6}};
// Compartments of the keyboard input mode.
inline constexpr GUID GUID_COMPARTMENT_KEYBOARD_INPUTMODE_CONVERSION = {
    0xccf05dd8, 0x4a87, 0x11d7, {0xa6, 0xe2, 0x00, 0x06, 0x5b, 0x84, 0x43, 0x5c}};
// Differs from the conversion compartment only in the last digit of the first field, dd9 against
// dd8, and GUID_TFCAT_TIPCAP_INPUTMODECOMPARTMENT below is dd7. A slip there compiles and silently
// addresses another object.
inline constexpr GUID GUID_COMPARTMENT_KEYBOARD_INPUTMODE_SENTENCE = {
    0xccf05dd9, 0x4a87, 0x11d7, {0xa6, 0xe2, 0x00, 0x06, 0x5b, 0x84, 0x43, 0x5c}};
// Integration style of a search box (ITfIntegratableCandidateListUIElement).
inline constexpr GUID GUID_INTEGRATIONSTYLE_SEARCHBOX = {
    0xe6d1bd11, 0x82f7, 0x4903, {0xae, 0x21, 0x1a, 0x63, 0x97, 0xcd, 0xe2, 0xeb}};
// Capability categories of a text service.
inline constexpr GUID GUID_TFCAT_TIPCAP_SECUREMODE = {
    0x49d2f9ce, 0x1f5e, 0x11d7, {0xa6, 0xd3, 0x00, 0x06, 0x5b, 0x84, 0x43, 0x5c}};
// Registering under this category is what lets a service be activated when the host asked for
// TF_TMF_UIELEMENTENABLEDONLY.
inline constexpr GUID GUID_TFCAT_TIPCAP_UIELEMENTENABLED = {
    0x49d2f9cf, 0x1f5e, 0x11d7, {0xa6, 0xd3, 0x00, 0x06, 0x5b, 0x84, 0x43, 0x5c}};
inline constexpr GUID GUID_TFCAT_TIPCAP_INPUTMODECOMPARTMENT = {
    0xccf05dd7, 0x4a87, 0x11d7, {0xa6, 0xe2, 0x00, 0x06, 0x5b, 0x84, 0x43, 0x5c}};
// The counterpart of TF_TMF_COMLESS. It is a promise that the service works without COM set up on
// the thread, so it should be registered only if that holds.
inline constexpr GUID GUID_TFCAT_TIPCAP_COMLESS = {
    0x364215d9, 0x75bc, 0x11d7, {0xa6, 0xef, 0x00, 0x06, 0x5b, 0x84, 0x43, 0x5c}};
inline constexpr GUID GUID_TFCAT_TIPCAP_WOW16 = {
    0x364215da, 0x75bc, 0x11d7, {0xa6, 0xef, 0x00, 0x06, 0x5b, 0x84, 0x43, 0x5c}};
// Immersive (Store) applications load only text services that are registered under this category.
inline constexpr GUID GUID_TFCAT_TIPCAP_IMMERSIVESUPPORT = {
    0x13a016df, 0x560b, 0x46cd, {0x94, 0x7a, 0x4c, 0x3a, 0xf1, 0xe0, 0xe3, 0x5d}};
inline constexpr GUID GUID_TFCAT_TIPCAP_SYSTRAYSUPPORT = {
    0x25504fb4, 0x7bab, 0x4bc1, {0x9c, 0x69, 0xcf, 0x81, 0x89, 0x0f, 0x0e, 0xf5}};

}  // namespace kal::host::win32::tsf

// ---------------------------------------------------------------------------------------------
// Enumerations that belong to the interfaces below.

#ifndef __ITfTextLayoutSink_INTERFACE_DEFINED__
typedef enum TfLayoutCode { TF_LC_CREATE = 0, TF_LC_CHANGE = 1, TF_LC_DESTROY = 2 } TfLayoutCode;
#endif

#ifndef __ITfLangBarItemButton_INTERFACE_DEFINED__
// Right is 1 and left is 2, the reverse of what one might expect, so compare with the names. The
// enumerations use the guards of their interfaces and must stay above the interface blocks: those
// blocks define the guards, and an enumeration placed after them would be skipped.
typedef enum TfLBIClick { TF_LBI_CLK_RIGHT = 1, TF_LBI_CLK_LEFT = 2 } TfLBIClick;
#endif

#ifndef __ITfIntegratableCandidateListUIElement_INTERFACE_DEFINED__
// An unscoped enumeration at global scope, so both STYLE_ names are visible to everything that
// includes this header.
typedef enum TfIntegratableCandidateListSelectionStyle {
  STYLE_ACTIVE_SELECTION = 0,
  STYLE_IMPLIED_SELECTION = 1,
} TfIntegratableCandidateListSelectionStyle;
#endif

// ---------------------------------------------------------------------------------------------
// Interfaces, each in its documented method order (the vtable).

// Returned by ITfFnReconversion::GetReconversion; the module never implements it.
#ifndef __ITfCandidateList_FWD_DEFINED__
#define __ITfCandidateList_FWD_DEFINED__
// An incomplete type is enough, because GetReconversion only passes a pointer to it. Calling
// through such a pointer needs the full declaration.
struct ITfCandidateList;
#endif
#ifndef __ITfCandidateList_INTERFACE_DEFINED__
// Only the IID constant is supplied, without a tie to __uuidof, and the guard is left undefined
// because the interface itself is not declared here.
inline constexpr IID IID_ITfCandidateList = {
    0xa3ad50fb, 0x9bdb, 0x49e3, {0xa8, 0x43, 0x6c, 0x76, 0x52, 0x0f, 0xbf, 0x5d}};
#endif

#ifndef __ITfTextInputProcessorEx_INTERFACE_DEFINED__
#define __ITfTextInputProcessorEx_INTERFACE_DEFINED__
// Deriving from ITfTextInputProcessor keeps Activate and Deactivate in slots 3 and 4, after the
// three of IUnknown, and puts ActivateEx in slot 5. An implementation has to answer QueryInterface
// for both interfaces.
struct ITfTextInputProcessorEx : public ITfTextInputProcessor {
  // The framework calls this in place of Activate when the service offers the interface, and flags
  // carries the TF_TMF_ bits. The inherited Deactivate ends either kind of activation.
  virtual HRESULT STDMETHODCALLTYPE ActivateEx(ITfThreadMgr* thread_mgr, TfClientId client_id,
                                               DWORD flags) = 0;
};
// The arguments follow the printed GUID, with the fourth group as the first two bytes:
// 6e4e2102-f9cd-433d-b496-303ce03a6507 ends in b4, 96, then 30 to 07. The macro specialises a
// mingw template, so its uses must stay at global scope.
KAL_TSF_IID(ITfTextInputProcessorEx, 0x6e4e2102, 0xf9cd, 0x433d, 0xb4, 0x96, 0x30, 0x3c, 0xe0, 0x3a,
            0x65, 0x07)
#endif

#ifndef __ITfDisplayAttributeProvider_INTERFACE_DEFINED__
#define __ITfDisplayAttributeProvider_INTERFACE_DEFINED__
struct ITfDisplayAttributeProvider : public IUnknown {
  // By the COM rule for out parameters, the object handed back carries a reference that the caller
  // releases.
  virtual HRESULT STDMETHODCALLTYPE EnumDisplayAttributeInfo(IEnumTfDisplayAttributeInfo** out) = 0;
  // Looks up one attribute by the GUID that the service attached to its text, so it must know each
  // GUID that the enumerator above lists.
  virtual HRESULT STDMETHODCALLTYPE GetDisplayAttributeInfo(REFGUID guid,
                                                            ITfDisplayAttributeInfo** out) = 0;
};
KAL_TSF_IID(ITfDisplayAttributeProvider, 0xfee47777, 0x163c, 0x4769, 0x99, 0x6a, 0x6e, 0x9c, 0x50,
            0xad, 0x8f, 0x54)
#endif

#ifndef __ITfTextLayoutSink_INTERFACE_DEFINED__
#define __ITfTextLayoutSink_INTERFACE_DEFINED__
struct ITfTextLayoutSink : public IUnknown {
  // Reaches only sinks that were advised on the context through ITfSource. On TF_LC_DESTROY the
  // view is going away, so no position should be asked of it or kept.
  virtual HRESULT STDMETHODCALLTYPE OnLayoutChange(ITfContext* context, TfLayoutCode code,
                                                   ITfContextView* view) = 0;
};
KAL_TSF_IID(ITfTextLayoutSink, 0x2af2d06a, 0xdd5b, 0x4927, 0xa0, 0xb4, 0x54, 0xf1, 0x9c, 0x91, 0xfa,
            0xde)
#endif

#ifndef __ITfFunction_INTERFACE_DEFINED__
#define __ITfFunction_INTERFACE_DEFINED__
struct ITfFunction : public IUnknown {
  // The callee allocates the BSTR and the caller frees it with SysFreeString. This method takes
  // slot 3, so the methods of the derived function interfaces start at slot 4.
  virtual HRESULT STDMETHODCALLTYPE GetDisplayName(BSTR* name) = 0;
};
KAL_TSF_IID(ITfFunction, 0xdb593490, 0x098f, 0x11d3, 0x8d, 0xf0, 0x00, 0x10, 0x5a, 0x27, 0x99, 0xb5)
#endif

#ifndef __ITfFnConfigure_INTERFACE_DEFINED__
#define __ITfFnConfigure_INTERFACE_DEFINED__
struct ITfFnConfigure : public ITfFunction {
  // parent is meant to own the dialog, which keeps the dialog above that window.
  virtual HRESULT STDMETHODCALLTYPE Show(HWND parent, LANGID langid, REFGUID profile) = 0;
};
KAL_TSF_IID(ITfFnConfigure, 0x88f567c6, 0x1757, 0x49f8, 0xa1, 0xb2, 0x89, 0x23, 0x4c, 0x1e, 0xef,
            0xf9)
#endif

#ifndef __ITfFnReconversion_INTERFACE_DEFINED__
#define __ITfFnReconversion_INTERFACE_DEFINED__
struct ITfFnReconversion : public ITfFunction {
  // The range that can be reconverted may differ from the one passed in; it comes back in
  // new_range, with a reference that the caller releases.
  virtual HRESULT STDMETHODCALLTYPE QueryRange(ITfRange* range, ITfRange** new_range,
                                               BOOL* convertible) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetReconversion(ITfRange* range,
                                                    ITfCandidateList** candidates) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reconvert(ITfRange* range) = 0;
};
KAL_TSF_IID(ITfFnReconversion, 0x4cea93c0, 0x0a58, 0x11d3, 0x8d, 0xf0, 0x00, 0x10, 0x5a, 0x27, 0x99,
            0xb5)
#endif

#ifndef __ITfCandidateListUIElement_INTERFACE_DEFINED__
#define __ITfCandidateListUIElement_INTERFACE_DEFINED__
struct ITfCandidateListUIElement : public ITfUIElement {
  // Returns TF_CLUIE_ bits, from which the host decides which of the getters below to call again
  // after an update.
  virtual HRESULT STDMETHODCALLTYPE GetUpdatedFlags(DWORD* flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDocumentMgr(ITfDocumentMgr** document_mgr) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCount(UINT* count) = 0;
  // Counts from 0 through the whole list, not within the page, and so matches the index that
  // GetString takes.
  virtual HRESULT STDMETHODCALLTYPE GetSelection(UINT* index) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetString(UINT index, BSTR* text) = 0;
  // index may be null (the caller asks for the page count only); size is its length.
  virtual HRESULT STDMETHODCALLTYPE GetPageIndex(UINT* index, UINT size, UINT* page_count) = 0;
  // The array holds the index of the first candidate of each page: 12 candidates in pages of 5
  // give {0, 5, 10} and a page_count of 3. Here the host supplies its own division.
  virtual HRESULT STDMETHODCALLTYPE SetPageIndex(UINT* index, UINT page_count) = 0;
  // A position in the page array, not a candidate: with pages starting at {0, 5, 10}, candidate 7
  // is on page 1.
  virtual HRESULT STDMETHODCALLTYPE GetCurrentPage(UINT* page) = 0;
};
KAL_TSF_IID(ITfCandidateListUIElement, 0xea1ea138, 0x19df, 0x11d7, 0xa6, 0xd2, 0x00, 0x06, 0x5b,
            0x84, 0x43, 0x5c)
#endif

#ifndef __ITfCandidateListUIElementBehavior_INTERFACE_DEFINED__
#define __ITfCandidateListUIElementBehavior_INTERFACE_DEFINED__
struct ITfCandidateListUIElementBehavior : public ITfCandidateListUIElement {
  // These three methods let a host that draws the list itself drive it: move the selection, commit
  // it with Finalize, or drop it with Abort.
  virtual HRESULT STDMETHODCALLTYPE SetSelection(UINT index) = 0;
  virtual HRESULT STDMETHODCALLTYPE Finalize() = 0;
  virtual HRESULT STDMETHODCALLTYPE Abort() = 0;
};
KAL_TSF_IID(ITfCandidateListUIElementBehavior, 0x85fad185, 0x58ce, 0x497a, 0x94, 0x60, 0x35, 0x53,
            0x66, 0xb6, 0x4b, 0x9a)
#endif

#ifndef __ITfIntegratableCandidateListUIElement_INTERFACE_DEFINED__
#define __ITfIntegratableCandidateListUIElement_INTERFACE_DEFINED__
struct ITfIntegratableCandidateListUIElement : public IUnknown {
  // The GUID is passed by value, as the binary interface requires. A reference would take 4 bytes
  // of stack instead of 16 on x86, where the callee pops the arguments, and would unbalance the
  // stack.
  virtual HRESULT STDMETHODCALLTYPE SetIntegrationStyle(GUID style) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  GetSelectionStyle(TfIntegratableCandidateListSelectionStyle* style) = 0;
  // eaten must be set on every successful call, because it tells the host whether the key was used
  // up or still needs handling.
  virtual HRESULT STDMETHODCALLTYPE OnKeyDown(WPARAM wparam, LPARAM lparam, BOOL* eaten) = 0;
  // Despite its name this is a query: the answer goes out through show, and nothing is displayed
  // by the call.
  virtual HRESULT STDMETHODCALLTYPE ShowCandidateNumbers(BOOL* show) = 0;
  // Commits the text as it was typed, whereas Finalize of the behavior interface commits the
  // selected candidate.
  virtual HRESULT STDMETHODCALLTYPE FinalizeExactCompositionString() = 0;
};
KAL_TSF_IID(ITfIntegratableCandidateListUIElement, 0xc7a6f54f, 0xb180, 0x416f, 0xb2, 0xbf, 0x7b,
            0xf2, 0xe4, 0x68, 0x3d, 0x7b)
#endif

#ifndef __ITfReadingInformationUIElement_INTERFACE_DEFINED__
#define __ITfReadingInformationUIElement_INTERFACE_DEFINED__
struct ITfReadingInformationUIElement : public ITfUIElement {
  // Uses the TF_RIUIE_ bits. They overlap in value with the TF_CLUIE_ bits but mean different
  // things: 0x02 is the string here and the count there.
  virtual HRESULT STDMETHODCALLTYPE GetUpdatedFlags(DWORD* flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetContext(ITfContext** context) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetString(BSTR* text) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMaxReadingStringLength(UINT* length) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetErrorIndex(UINT* index) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsVerticalOrderPreferred(BOOL* vertical) = 0;
};
KAL_TSF_IID(ITfReadingInformationUIElement, 0xea1ea139, 0x19df, 0x11d7, 0xa6, 0xd2, 0x00, 0x06,
            0x5b, 0x84, 0x43, 0x5c)
#endif

#ifndef __ITfMenu_INTERFACE_DEFINED__
#define __ITfMenu_INTERFACE_DEFINED__
struct ITfMenu : public IUnknown {
  // sub_menu receives the new submenu when flags has TF_LBMENUF_SUBMENU, else may be null.
  virtual HRESULT STDMETHODCALLTYPE AddMenuItem(UINT id, DWORD flags, HBITMAP bitmap,
                                                HBITMAP bitmap_mask, const WCHAR* text,
                                                ULONG length, ITfMenu** sub_menu) = 0;
};
KAL_TSF_IID(ITfMenu, 0x6f8a98e4, 0xaaa0, 0x4f15, 0x8c, 0x5b, 0x07, 0xe0, 0xdf, 0x0a, 0x3d, 0xd8)
#endif

#ifndef __ITfLangBarItemButton_INTERFACE_DEFINED__
#define __ITfLangBarItemButton_INTERFACE_DEFINED__
struct ITfLangBarItemButton : public ITfLangBarItem {
  virtual HRESULT STDMETHODCALLTYPE OnClick(TfLBIClick click, POINT point, const RECT* area) = 0;
  // The menu is filled anew through AddMenuItem, and the id given to each entry is what
  // OnMenuSelect later receives, so ids must be distinct among the entries that can be chosen.
  virtual HRESULT STDMETHODCALLTYPE InitMenu(ITfMenu* menu) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnMenuSelect(UINT id) = 0;
  // Asked for again after the item's sink was told TF_LBI_ICON; without that notice a changed icon
  // is not picked up.
  virtual HRESULT STDMETHODCALLTYPE GetIcon(HICON* icon) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetText(BSTR* text) = 0;
};
KAL_TSF_IID(ITfLangBarItemButton, 0x28c7f1d0, 0xde25, 0x11d2, 0xaf, 0xdd, 0x00, 0x10, 0x5a, 0x27,
            0x99, 0xb5)
#endif

#undef KAL_TSF_IID

// Additions by the other branches go below, each in a block marked with its branch name.

// ---- tsfhost: edit-session results and the language-bar item manager's class.
#ifndef TF_S_ASYNC
#define TF_S_ASYNC MAKE_HRESULT(SEVERITY_SUCCESS, FACILITY_ITF, 0x0300)
#endif
#ifndef TF_E_NOSELECTION
#define TF_E_NOSELECTION MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x0205)
#endif
#ifndef TF_E_SYNCHRONOUS
#define TF_E_SYNCHRONOUS MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x0208)
#endif
#ifndef TF_E_LOCKED
#define TF_E_LOCKED MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x0500)
#endif
namespace kal::host::win32::tsf {
// Identifies the class to create when asking COM for an ITfLangBarItemMgr.
inline constexpr CLSID CLSID_TF_LangBarItemMgr = {
    0xb9931692, 0xa2b3, 0x4fab, {0xbf, 0x33, 0x9e, 0xc6, 0xf9, 0xfb, 0x96, 0xac}};
}  // namespace kal::host::win32::tsf
