// The edit sessions through which the service reads and writes the document: all share one
// base (reference count, the context, the service, both held for the session's life).
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "host/win32/notice_delivery.h"
#include "host/win32/tsf/com_module.h"
#include "host/win32/tsf/com_ptr.h"
#include "host/win32/tsf/tsf_api.h"

namespace kal::host::win32::tsf {

class CTextService;

class CEditSessionBase : public ITfEditSession {
 public:
  CEditSessionBase(CTextService* service, ITfContext* context);
  virtual ~CEditSessionBase();
  CEditSessionBase(const CEditSessionBase&) = delete;
  CEditSessionBase& operator=(const CEditSessionBase&) = delete;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP DoEditSession(TfEditCookie ec) override;

 protected:
  virtual void Run(TfEditCookie ec) = 0;

 public:
  bool Ran() const { return ran_; }

 protected:
  CTextService* service_;
  ComPtr<ITfContext> context_;

 private:
  LONG refs_ = 1;
  bool ran_ = false;
  ModuleReference moduleRef_;
};

// Starts a composition at the selection.
class CStartCompositionEditSession final : public CEditSessionBase {
 public:
  using CEditSessionBase::CEditSessionBase;

 private:
  void Run(TfEditCookie ec) override;
};

// Ends the context's composition (the engine's composition was reset first).
class CEndCompositionEditSession final : public CEditSessionBase {
 public:
  using CEditSessionBase::CEditSessionBase;

 private:
  void Run(TfEditCookie ec) override;
};

// Measures the composition range and positions the candidate window.
class CGetTextExtentEditSession final : public CEditSessionBase {
 public:
  CGetTextExtentEditSession(CTextService* service, ITfContext* context, ITfContextView* view,
                            ITfRange* range);

 private:
  void Run(TfEditCookie ec) override;
  ComPtr<ITfContextView> view_;
  ComPtr<ITfRange> range_;
};

// Drives the engine inside the session (a key, a combination's action, or nothing for notices
// of a command that already ran) and shows the outcome in the document.
class CKeyHandlerEditSession final : public CEditSessionBase {
 public:
  CKeyHandlerEditSession(CTextService* service, ITfContext* context, std::function<void()> work,
                         std::optional<std::vector<NoticeRecord>> notices);

 private:
  void Run(TfEditCookie ec) override;
  std::function<void()> work_;
  std::optional<std::vector<NoticeRecord>> notices_;
};

// Requests `session` read/write (synchronously when the framework allows it) or read-only.
// Releases the creation reference; false when the framework refused.
bool RequestEditSession(CTextService& service, ITfContext* context, CEditSessionBase* session,
                        bool readWrite);

}  // namespace kal::host::win32::tsf
