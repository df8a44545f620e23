/*
 * Reads and writes LONG values in TSF compartments: both directions first look the compartment up
 * through the owner's ITfCompartmentMgr, and a failure on the way ends as an empty pointer or
 * false.
 */
#include "host/win32/tsf/compartments.h"

namespace kal::host::win32::tsf {

ComPtr<ITfCompartment> FindCompartment(IUnknown* owner, REFGUID guid) {
  ComPtr<ITfCompartment> compartment;
  if (!owner) return compartment;
  ComPtr<ITfCompartmentMgr> manager;
  if (FAILED(
          owner->QueryInterface(IID_ITfCompartmentMgr, reinterpret_cast<void**>(manager.Put()))) ||
      !manager) {
    return compartment;
  }
  if (FAILED(manager->GetCompartment(guid, compartment.Put()))) compartment.Reset();
  return compartment;
}

bool ReadCompartment(IUnknown* owner, REFGUID guid, LONG* value) {
  const ComPtr<ITfCompartment> compartment = FindCompartment(owner, guid);
  if (!compartment) return false;
  VARIANT v;
  VariantInit(&v);
  // GetValue answers S_FALSE, a success code, for a compartment that holds no value, so the test
  // is for S_OK itself.
  if (compartment->GetValue(&v) != S_OK) {
    VariantClear(&v);
    return false;
  }
  const bool ok = v.vt == VT_I4;
  // On a false return *value is left untouched, so the caller's initial value survives as its
  // default.
  if (ok) *value = v.lVal;
  VariantClear(&v);
  return ok;
}

bool WriteCompartment(IUnknown* owner, REFGUID guid, LONG value, TfClientId clientId) {
  const ComPtr<ITfCompartment> compartment = FindCompartment(owner, guid);
  if (!compartment) return false;
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return SUCCEEDED(compartment->SetValue(clientId, &v));
}

}  // namespace kal::host::win32::tsf
