// Windows side of the skin code: the folder listing in the file system's order and the
// built-in package, resource "COL" 1 of the module that holds this code.
#include <windows.h>

#include <climits>

#include "platform/win32/wide.h"
#include "ui/skin.h"

namespace kal::ui {

namespace {

struct FindHandle {
  HANDLE handle = INVALID_HANDLE_VALUE;
  ~FindHandle() {
    if (handle != INVALID_HANDLE_VALUE) FindClose(handle);
  }
};

std::u16string DecodeAnsi(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return {};
  const int size = static_cast<int>(bytes.size());
  const int chars = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
  if (chars <= 0) return {};
  std::wstring wide(static_cast<size_t>(chars), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, wide.data(), chars);
  return platform::win32::Narrow16(wide);
}

HMODULE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

}  // namespace

std::vector<std::u16string> ListSkinFolder(const platform::Path& folder) {
  std::vector<std::u16string> names;
  const std::wstring pattern = (folder / L"*").wstring();
  WIN32_FIND_DATAW data{};
  FindHandle find;
  find.handle = FindFirstFileW(pattern.c_str(), &data);
  if (find.handle == INVALID_HANDLE_VALUE) return names;
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    names.push_back(platform::win32::Narrow16(data.cFileName));
  } while (FindNextFileW(find.handle, &data));
  return names;
}

std::span<const uint8_t> BuiltInSkinPackage() {
  const HMODULE module = ThisModule();
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), L"COL");
  if (resource == nullptr) return {};
  HGLOBAL loaded = LoadResource(module, resource);
  const DWORD size = SizeofResource(module, resource);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (data == nullptr || size == 0) return {};
  // Resources stay mapped as long as the module is loaded; nothing to free.
  return {static_cast<const uint8_t*>(data), size};
}

settings::AnsiDecoder SystemAnsiDecoder() { return &DecodeAnsi; }

}  // namespace kal::ui
