// The module's COM life: one reference count shared by every COM object of the module, the
// class factory's references and server locks. It starts at -1 (nothing outstanding); when a
// release takes it below zero the class factory is deleted, to be made again on the next
// DllGetClassObject. Changed only by interlocked operations, from any thread.
#pragma once

#include <windows.h>

namespace kal::host::win32::tsf {

void ModuleAddRef();
void ModuleRelease();
LONG ModuleReferenceCount();

// The module lock that guards the class factory's creation and deletion: made at process attach
// (the load fails without it) and deleted at unload.
bool CreateModuleLock();
void DeleteModuleLock();

// A member that counts its owner into the module count for the owner's whole life, so that no
// constructor or destructor path can forget one side.
class ModuleReference {
 public:
  ModuleReference() { ModuleAddRef(); }
  ~ModuleReference() { ModuleRelease(); }
  ModuleReference(const ModuleReference&) : ModuleReference() {}
  ModuleReference& operator=(const ModuleReference&) { return *this; }
};

}  // namespace kal::host::win32::tsf
