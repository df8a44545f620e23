// What the programs that drive the module's text service on the fake host share: loading the
// installed module as COM would, one activation with the checks that everything was given back
// after it, settings changed for one program, and the module's windows.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/wine/tsf/fake_tsf.h"

namespace kal::wine_test::tsf {

// Whether the program runs the checks of this group: its second argument names one group, or
// none for all.
bool Wanted(const char* group);

// The folder for screenshots, the program's third argument (empty when none is given).
std::wstring ArtifactFolder();

// The identities the text service shows the framework.
inline constexpr GUID kInputAttribute = {
    0x5b0e7c21, 0x4a9d, 0x4f3b, {0x8e, 0x61, 0x2d, 0x7a, 0x9c, 0x04, 0xb1, 0xe5}};
inline constexpr GUID kConvertedAttribute = {
    0x6c1f8d32, 0x5bae, 0x4a4c, {0x9f, 0x72, 0x3e, 0x8b, 0xad, 0x15, 0xc2, 0xf6}};
inline constexpr GUID kNoneAttribute = {
    0x7d2a9e43, 0x6cbf, 0x4b5d, {0xa0, 0x83, 0x4f, 0x9c, 0xbe, 0x26, 0xd3, 0x07}};
inline constexpr GUID kShiftSpaceKey = {
    0x8e3baf54, 0x7dc0, 0x4c6e, {0xb1, 0x94, 0x50, 0xad, 0xcf, 0x37, 0xe4, 0x18}};
inline constexpr GUID kCtrlPeriodKey = {
    0x9f4cb065, 0x8ed1, 0x4d7f, {0xa2, 0xa5, 0x61, 0xbe, 0xd0, 0x48, 0xf5, 0x29}};
// Language-bar items before Windows 8: Chinese/English, full/half width, punctuation, soft
// keyboard, function menu.
inline constexpr GUID kOldInputModeItem = {
    0xa05dc176, 0x9fe2, 0x4e80, {0x93, 0xb6, 0x72, 0xcf, 0xe1, 0x59, 0x06, 0x3a}};
inline constexpr GUID kWidthItem = {
    0xb27ed287, 0xa0f3, 0x4f91, {0x84, 0xc7, 0x83, 0xd0, 0xf2, 0x6a, 0x17, 0x4b}};
inline constexpr GUID kPunctuationItem = {
    0xc27fe398, 0xb105, 0x4da2, {0x95, 0xd8, 0x94, 0xe1, 0x03, 0x7b, 0x28, 0x5c}};
inline constexpr GUID kSoftKeyboardItem = {
    0xd380f4a9, 0xc215, 0x4bb3, {0xa6, 0xe9, 0xa5, 0xf2, 0x14, 0x8c, 0x39, 0x6d}};
inline constexpr GUID kOptionItem = {
    0xe491a5ba, 0xd326, 0x4cc4, {0xb7, 0xfa, 0xb6, 0x03, 0x25, 0x9d, 0x4a, 0x7e}};
// The cookie every item hands out for its one sink.
inline constexpr DWORD kItemSinkCookie = 0x0FAB0FA1;

// Whether the system reports Windows 8 or later to this program (Wine: the prefix's or the
// program's configured version).
bool Windows8OrLater();

// The text service's class identifier.
CLSID ServiceClsid();

// The installed module (system32\kalIME.ime) loaded as an in-process server.
class ServiceModule {
 public:
  ServiceModule();
  bool loaded() const { return module_ != nullptr; }
  HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out) const;
  HRESULT CanUnloadNow() const;
  // A new text service through the module's class factory (null, with the reason printed, when
  // there is none).
  Ref<ITfTextInputProcessorEx> CreateService() const;

 private:
  HMODULE module_ = nullptr;
};

// One activation of a text service on a fake host, and the checks after its deactivation: no
// sink, key, element or item left, and every object of the host back at its count.
class ActiveService {
 public:
  ActiveService(const ServiceModule& module, FakeHost& host) : module_(module), host_(host) {}
  HRESULT Activate(DWORD flags);
  void DeactivateAndCheck(const char* what);
  // The checks alone, for a service that deactivated itself (a failed activation).
  void CheckReleased(const char* what);
  ITfTextInputProcessorEx* get() const { return service_.Get(); }
  template <class T>
  Ref<T> As(REFIID iid) const {
    return QueryRef<T>(service_.Get(), iid);
  }

 private:
  const ServiceModule& module_;
  FakeHost& host_;
  Ref<ITfTextInputProcessorEx> service_;
  std::map<std::string, ULONG> baseline_;
};

// The module's data for one program: a fresh copy of the default data folder given as the
// program's first argument, where the registry points the module while this object lives.
// Commits do not reorder candidates there ("词频调整=禁止调整"), so every code keeps the
// table's order whatever ran before.
class TestData {
 public:
  explicit TestData(const wchar_t* name);
  ~TestData();
  TestData(const TestData&) = delete;
  TestData& operator=(const TestData&) = delete;
  bool ready() const { return ready_; }

 private:
  std::wstring previous_;
  bool ready_ = false;
};

// The folder the module reads now: the live TestData's, else the installed one.
const std::wstring& DataFolder();

// IME settings changed in the data folder's config.ksc for the life of this object.
class ImeSettings {
 public:
  using Line = std::pair<std::u16string_view, std::u16string_view>;
  explicit ImeSettings(std::initializer_list<Line> lines);
  ~ImeSettings();
  ImeSettings(const ImeSettings&) = delete;
  ImeSettings& operator=(const ImeSettings&) = delete;
  bool applied() const { return applied_; }
  // The change stays after this object.
  void Keep() { original_.clear(); }

 private:
  std::vector<uint8_t> original_;
  bool applied_ = false;
};

// Whether a window of the given class, created by this thread, is visible.
bool ThreadWindowShown(const wchar_t* className);
// The screen rectangle of a visible window of the class, created by this thread.
bool ShownWindowRect(const wchar_t* className, RECT* rect);
// Whether any window of the module's own classes exists on this thread.
bool AnyModuleWindow();

std::string Narrow(const std::wstring& text);
// Checks a document's text, printing both when they differ.
void CheckText(const Context* context, const std::wstring& want, const char* what);
// Checks the display attribute of every character against one GUID (GUID_NULL: none).
void CheckAttributes(const Context* context, const GUID& want, const char* what);

}  // namespace kal::wine_test::tsf
