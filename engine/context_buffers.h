// The fixed-size texts a context keeps (code, composition, commit, result, last output): value
// types that stay zero-terminated and within their capacity whatever their callers ask.
#pragma once

#include <cstdint>
#include <string_view>

namespace kal::engine {

inline constexpr int kMaxCodeUnits = 128;    // code buffer, without terminator
inline constexpr int kMaxTextUnits = 128;    // composition, commit, last output, slot texts
inline constexpr int kMaxResultUnits = 320;  // application's result: candidate + punctuation

// At most N UTF-16 units and a terminator, with the length beside them.
template <int N>
struct FixedText {
  static constexpr int kCapacity = N;

  char16_t units[N + 1] = {};
  int length = 0;

  bool Empty() const { return length <= 0; }
  std::u16string_view View() const {
    return {units, static_cast<size_t>(length < 0 ? 0 : (length > N ? N : length))};
  }
  void Clear() {
    length = 0;
    units[0] = 0;
  }
  // Copies at most N units of `text`; returns the units kept.
  int Assign(std::u16string_view text) {
    const size_t n = text.size() < static_cast<size_t>(N) ? text.size() : static_cast<size_t>(N);
    for (size_t i = 0; i < n; ++i) units[i] = text[i];
    length = static_cast<int>(n);
    units[length] = 0;
    return length;
  }
  int Assign(const char16_t* text, int count) {
    return Assign(std::u16string_view(text, count > 0 ? static_cast<size_t>(count) : 0));
  }
  // Appends what still fits of `text`; returns the units appended.
  int Append(std::u16string_view text) {
    const int from = length < 0 ? 0 : (length > N ? N : length);
    const size_t room = static_cast<size_t>(N - from);
    const size_t n = text.size() < room ? text.size() : room;
    for (size_t i = 0; i < n; ++i) units[from + static_cast<int>(i)] = text[i];
    SetLength(from + static_cast<int>(n));
    return static_cast<int>(n);
  }
  int Append(const char16_t* text, int count) {
    return Append(std::u16string_view(text, count > 0 ? static_cast<size_t>(count) : 0));
  }
  // Sets the length after units were written in place (cut to the capacity) and terminates.
  void SetLength(int count) {
    length = count < 0 ? 0 : (count > N ? N : count);
    units[length] = 0;
  }

  friend bool operator==(const FixedText& a, const FixedText& b) { return a.View() == b.View(); }
};

// The code typed so far and the caret inside it.
struct CodeBuffer : FixedText<kMaxCodeUnits> {
  int cursor = 0;

  void Clear() {
    FixedText::Clear();
    cursor = 0;
  }
  // Inserts `unit` at the caret (a caret outside the code goes to its end first); false when
  // the code is full or `unit` is zero.
  bool Insert(char16_t unit) {
    if (unit == 0 || length >= kCapacity) return false;
    if (cursor < 0 || cursor > length) cursor = length;
    for (int i = length; i > cursor; --i) units[i] = units[i - 1];
    units[cursor] = unit;
    ++cursor;
    SetLength(length + 1);
    return true;
  }
  // Removes the unit at `index` (nothing when outside the code); the caret is not moved.
  void EraseAt(int index) {
    if (index < 0 || index >= length) return;
    for (int i = index; i < length - 1; ++i) units[i] = units[i + 1];
    SetLength(length - 1);
  }
  // Backspace: the unit before the caret.
  void EraseBefore() {
    if (cursor <= 0 || cursor > length) return;
    EraseAt(cursor - 1);
    --cursor;
  }
  // Delete: the unit at the caret.
  void EraseAfter() { EraseAt(cursor); }
  // The caret at `position`, kept inside the code.
  void SetCaret(int position) {
    cursor = position < 0 ? 0 : (position > length ? length : position);
  }
  // Replaces the code (cut to the capacity) and puts the caret at `caret` (inside the code).
  void Replace(std::u16string_view text, int caret) {
    Assign(text);
    SetCaret(caret);
  }
  // The code from the caret on becomes the whole code, the caret at its end.
  void KeepFromCaret() {
    const int from = cursor < 0 ? 0 : (cursor > length ? length : cursor);
    const int rest = length - from;
    for (int i = 0; i < rest; ++i) units[i] = units[from + i];
    SetLength(rest);
    cursor = rest;
  }

  friend bool operator==(const CodeBuffer& a, const CodeBuffer& b) {
    return a.cursor == b.cursor && a.View() == b.View();
  }
};

// What the host shows as the composition, and its caret.
struct CompositionText : FixedText<kMaxTextUnits> {
  int cursor = 0;

  void Clear() {
    FixedText::Clear();
    cursor = 0;
  }
  void SetCaret(int position) {
    cursor = position < 0 ? 0 : (position > length ? length : position);
  }
  // A single space with the caret after it: how association candidates are shown.
  void SetSpace() {
    FixedText::Assign(u" ");
    cursor = 1;
  }

  friend bool operator==(const CompositionText& a, const CompositionText& b) {
    return a.cursor == b.cursor && a.View() == b.View();
  }
};

// The text a commit produces and what kind of commit it is (CommitKind).
struct CommitBuffer : FixedText<kMaxTextUnits> {
  uint32_t kind = 0;

  void Clear() {
    FixedText::Clear();
    kind = 0;
  }
};

}  // namespace kal::engine
