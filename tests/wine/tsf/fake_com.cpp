/*
 * Keeps the reference count of each fake COM object and a process-wide registry of the live ones.
 * The Counted constructor enters an object under a numbered name and the destructor takes it out,
 * so two LiveObjects snapshots given to DescribeChanges show what appeared, vanished or changed
 * its count in between. SinkList holds one reference per advised sink and gives it back on
 * Unadvise or in its own destructor.
 */
#include "tests/wine/tsf/fake_com.h"

#include <olectl.h>

namespace kal::wine_test::tsf {
namespace {

struct Listing {
  std::map<const Counted*, std::string> names;
  std::map<std::string, int> made;
};

Listing& Live() {
  static Listing listing;
  return listing;
}

}  // namespace

Counted::Counted(std::string kind) : kind_(std::move(kind)) {
  Listing& live = Live();
  // The number runs per kind and is not reused after a destruction, so a replaced object shows as
  // one gone and one new instead of as unchanged.
  live.names[this] = kind_ + "#" + std::to_string(++live.made[kind_]);
}

Counted::~Counted() { Live().names.erase(this); }

ULONG Counted::ReleaseCount() {
  // A release too many shows in the listing as a count below its start, or the object gone.
  const ULONG left = --refs_;
  // The count is copied to a local first, because refs_ no longer exists once the object has
  // deleted itself.
  if (left == 0) delete this;
  return left;
}

HRESULT Counted::Query(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = Interface(iid);
  if (!*out) return E_NOINTERFACE;
  AddRefCount();
  return S_OK;
}

std::map<std::string, ULONG> LiveObjects() {
  std::map<std::string, ULONG> out;
  for (const auto& [object, name] : Live().names) {
    if (!object->OnlyHostHolds()) out[name] = object->refs();
  }
  return out;
}

std::string DescribeChanges(const std::map<std::string, ULONG>& before,
                            const std::map<std::string, ULONG>& after) {
  std::string out;
  for (const auto& [name, refs] : after) {
    const auto was = before.find(name);
    if (was == before.end()) {
      out += "  new " + name + " refs " + std::to_string(refs) + "\n";
    } else if (was->second != refs) {
      out += "  " + name + " refs " + std::to_string(was->second) + " -> " + std::to_string(refs) +
             "\n";
    }
  }
  for (const auto& [name, refs] : before) {
    if (!after.count(name)) out += "  gone " + name + "\n";
  }
  return out;
}

Faults& InjectedFaults() {
  static Faults faults;
  return faults;
}

DWORD NextCookie() {
  static DWORD next = 0x100;
  return ++next;
}

SinkList::~SinkList() {
  for (Entry& entry : entries_) entry.sink->Release();
}

HRESULT SinkList::Advise(REFIID iid, IUnknown* sink, DWORD* cookie) {
  if (!sink || !cookie) return E_INVALIDARG;
  *cookie = TF_INVALID_COOKIE;
  for (const IID& refused : InjectedFaults().advise) {
    if (IsEqualIID(refused, iid)) return E_FAIL;
  }
  IUnknown* typed = nullptr;
  // The reference that QueryInterface adds is the one the entry keeps, and the pointer is already
  // the asked-for interface, which is what lets Of cast it back.
  if (FAILED(sink->QueryInterface(iid, reinterpret_cast<void**>(&typed))) || !typed) {
    return CONNECT_E_CANNOTCONNECT;
  }
  *cookie = NextCookie();
  entries_.push_back({*cookie, iid, typed});
  return S_OK;
}

HRESULT SinkList::Unadvise(DWORD cookie) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->cookie == cookie) {
      IUnknown* sink = it->sink;
      // The entry goes before the release: releasing may destroy the sink and run its code, which
      // then finds the list already without it.
      entries_.erase(it);
      sink->Release();
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}

bool SinkList::Owns(DWORD cookie) const {
  for (const Entry& entry : entries_) {
    if (entry.cookie == cookie) return true;
  }
  return false;
}

size_t SinkList::Count(REFIID iid) const {
  size_t count = 0;
  for (const Entry& entry : entries_) count += IsEqualIID(entry.iid, iid) ? 1 : 0;
  return count;
}

}  // namespace kal::wine_test::tsf
