// The language-bar items: one class per item over a shared base with ITfLangBarItemButton
// first and ITfSource second. Each keeps at most one sink, held until it is unadvised or the
// item goes.
#pragma once

#include "host/text_service_rules.h"
#include "host/win32/tsf/com_module.h"
#include "host/win32/tsf/com_ptr.h"
#include "host/win32/tsf/tsf_api.h"

namespace kal::host::win32::tsf {

class CTextService;

inline constexpr DWORD kLangBarSinkCookie = 0x0FAB0FA1;

class CLangBarItem : public ITfLangBarItemButton, public ITfSource {
 public:
  CLangBarItem(CTextService* service, const LangBarItemSpec& spec);
  virtual ~CLangBarItem();
  CLangBarItem(const CLangBarItem&) = delete;
  CLangBarItem& operator=(const CLangBarItem&) = delete;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // ITfLangBarItem
  STDMETHODIMP GetInfo(TF_LANGBARITEMINFO* info) override;
  STDMETHODIMP GetStatus(DWORD* status) override;
  STDMETHODIMP Show(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP GetTooltipString(BSTR* text) override;

  // ITfLangBarItemButton
  STDMETHODIMP OnClick(TfLBIClick click, POINT point, const RECT* area) override;
  STDMETHODIMP InitMenu(ITfMenu* menu) override;
  STDMETHODIMP OnMenuSelect(UINT id) override;
  STDMETHODIMP GetIcon(HICON* icon) override;
  STDMETHODIMP GetText(BSTR* text) override;

  // ITfSource
  STDMETHODIMP AdviseSink(REFIID iid, IUnknown* sink, DWORD* cookie) override;
  STDMETHODIMP UnadviseSink(DWORD cookie) override;

  LangBarItemKind Kind() const { return spec_.kind; }
  void Notify(DWORD flags);
  void Detach() { service_ = nullptr; }
  // Hidden while the thread has no focus (the items embedded for the status bar); the sink
  // hears of a change.
  void SetHidden(bool hidden);

 private:
  std::u16string Text() const;

  LONG refs_ = 1;
  ModuleReference moduleRef_;
  CTextService* service_;
  LangBarItemSpec spec_;
  TF_LANGBARITEMINFO info_{};
  ComPtr<ITfLangBarItemSink> sink_;
  bool hidden_ = false;
};

// The five classes, named as the language bar's users know them.
class CLangBarItemButton_Openclose final : public CLangBarItem {
 public:
  using CLangBarItem::CLangBarItem;
};
class CLanguageBar_Quanban final : public CLangBarItem {
 public:
  using CLangBarItem::CLangBarItem;
};
class CLanguageBar_Cnen final : public CLangBarItem {
 public:
  using CLangBarItem::CLangBarItem;
};
class CLanguageBar_SoftKBD final : public CLangBarItem {
 public:
  using CLangBarItem::CLangBarItem;
};
class CLangBarItemButton_Option final : public CLangBarItem {
 public:
  using CLangBarItem::CLangBarItem;
};

// A new item of the kind its description names (null when it cannot be made).
CLangBarItem* CreateLangBarItem(CTextService* service, const LangBarItemSpec& spec);

GUID ToGuid(const ServiceGuid& guid);

}  // namespace kal::host::win32::tsf
