// The reference-counting and sink bookkeeping that every object of the fake TSF host shares. Each
// live object is listed, so a test can compare what is alive, and with which count, before the
// service is activated and after it is deactivated.
#pragma once

#include <windows.h>
// windows.h first: the COM headers rely on its types.
#include <msctf.h>
#include <objbase.h>

#include <map>
#include <string>
#include <vector>

namespace kal::wine_test::tsf {

// A small owning COM pointer for the test side.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* raw) : raw_(raw) {}  // takes over one reference
  Ref(const Ref& other) : raw_(other.raw_) {
    if (raw_) raw_->AddRef();
  }
  Ref& operator=(const Ref& other) {
    if (other.raw_) other.raw_->AddRef();
    Reset(other.raw_);
    return *this;
  }
  ~Ref() { Reset(); }
  void Reset(T* raw = nullptr) {
    if (raw_) raw_->Release();
    raw_ = raw;
  }
  T** Put() {
    Reset();
    return &raw_;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }
  T* Get() const { return raw_; }
  T* operator->() const { return raw_; }
  explicit operator bool() const { return raw_ != nullptr; }
  // Another reference for a caller's out parameter.
  T* Copy() const {
    if (raw_) raw_->AddRef();
    return raw_;
  }
  template <class U>
  Ref<U> As(REFIID iid) const {
    Ref<U> out;
    if (raw_) raw_->QueryInterface(iid, out.PutVoid());
    return out;
  }

 private:
  T* raw_ = nullptr;
};

// Another interface of an object, or null.
template <class U>
Ref<U> QueryRef(IUnknown* object, REFIID iid) {
  Ref<U> out;
  if (object) object->QueryInterface(iid, out.PutVoid());
  return out;
}

// Base of every fake object: a plain count (TSF objects live on one thread) and the listing.
class Counted {
 public:
  explicit Counted(std::string kind);
  virtual ~Counted();
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;

  ULONG AddRefCount() { return ++refs_; }
  ULONG ReleaseCount();
  ULONG refs() const { return refs_; }
  const std::string& kind() const { return kind_; }
  // Made by the host on request and held by it alone until someone else takes a reference: left
  // out of the listing while only the host holds it.
  void MarkHostOwned() { hostOwned_ = true; }
  bool OnlyHostHolds() const { return hostOwned_ && refs_ == 1; }

 protected:
  // The pointer for an interface this object answers, or null.
  virtual void* Interface(REFIID iid) = 0;
  HRESULT Query(REFIID iid, void** out);

 private:
  std::string kind_;
  ULONG refs_ = 1;
  bool hostOwned_ = false;
};

// Every live fake object with its count, named "kind#n" in order of creation.
std::map<std::string, ULONG> LiveObjects();
// What differs between two listings, one line per object; empty when they are equal.
std::string DescribeChanges(const std::map<std::string, ULONG>& before,
                            const std::map<std::string, ULONG>& after);

#define KAL_FAKE_IUNKNOWN                                                                  \
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return Query(iid, out); } \
  STDMETHODIMP_(ULONG) AddRef() override { return AddRefCount(); }                         \
  STDMETHODIMP_(ULONG) Release() override { return ReleaseCount(); }

// The sinks advised on one ITfSource, each held (AddRef) until it is unadvised.
class SinkList {
 public:
  SinkList() = default;
  SinkList(const SinkList&) = delete;
  SinkList& operator=(const SinkList&) = delete;
  ~SinkList();

  // As TSF does: the sink is asked for the interface it is advised for.
  HRESULT Advise(REFIID iid, IUnknown* sink, DWORD* cookie);
  HRESULT Unadvise(DWORD cookie);
  bool Owns(DWORD cookie) const;
  // The advised sinks of one interface, already cast.
  template <class T>
  std::vector<T*> Of(REFIID iid) const {
    std::vector<T*> out;
    for (const Entry& entry : entries_) {
      if (IsEqualIID(entry.iid, iid)) out.push_back(static_cast<T*>(entry.sink));
    }
    return out;
  }
  size_t Count(REFIID iid) const;
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    DWORD cookie;
    IID iid;
    IUnknown* sink;
  };
  std::vector<Entry> entries_;
};

// Refusals the tests arrange, to see how the service unwinds a failed activation step.
struct Faults {
  std::vector<IID> advise;  // AdviseSink for these interfaces fails, on every source
  bool keySink = false;     // AdviseKeyEventSink fails
  bool registerGuid = false;
  bool preserveKey = false;
};
Faults& InjectedFaults();

// Process-wide cookies, so that a cookie of one source is never valid on another.
DWORD NextCookie();

}  // namespace kal::wine_test::tsf
