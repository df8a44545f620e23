/*
 * Parses Rime and OpenCC text and turns the entries into text or pairs for the table builders.
 * ParseRimeDictionary yields the entries in file order and SortByWeight reorders them in place.
 * CodeTableText, AssociationWordList and ReadingInitials then follow the order they are given, and
 * the last two keep the first of repeated items, so a sort has to come before them to have an
 * effect. ParseOpenccText works on its own and yields pairs directly.
 */
#include "tabletools/dictionary_sources.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "platform/text.h"
#include "tabletools/text_lines.h"

namespace kal::tabletools {

namespace {

enum class Column { Text, Code, Weight, Other };

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
  return s;
}

Column ColumnNamed(std::u16string_view name) {
  if (name == u"text") return Column::Text;
  if (name == u"code") return Column::Code;
  if (name == u"weight") return Column::Weight;
  return Column::Other;
}

// strtod stops at the first character that cannot belong to the number, and its decimal point
// follows the C locale of the process. A field with no number at its start counts as missing, like
// an empty one.
double ParseWeight(std::u16string_view field) {
  const std::string ascii = platform::Utf16ToUtf8(Trim(field));
  if (ascii.empty()) return RimeEntry::kNoWeight;
  char* end = nullptr;
  const double value = std::strtod(ascii.c_str(), &end);
  return end == ascii.c_str() ? RimeEntry::kNoWeight : value;  // "12.5%" reads as 12.5
}

// Empty fields are kept so that a field's index matches its column: "a TAB TAB b" gives "a", ""
// and "b".
std::vector<std::u16string_view> SplitTabs(std::u16string_view line) {
  std::vector<std::u16string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find(u'\t', start);
    // Without a further TAB, tab is npos and the length is far too large; substr clamps it to the
    // rest of the line.
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::u16string_view::npos) break;
    start = tab + 1;
  }
  return fields;
}

}  // namespace

size_t CharacterCount(std::u16string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // An unpaired surrogate falls through and counts as one character; the pair D840 DC00 also
    // counts as one.
    if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;
    }
    ++count;
  }
  return count;
}

std::vector<RimeEntry> ParseRimeDictionary(std::u16string_view yaml) {
  std::vector<Column> columns = {Column::Text, Column::Code, Column::Weight};
  std::vector<Column> declared;
  bool inColumns = false;
  bool body = false;
  std::vector<RimeEntry> entries;
  LineScanner scanner(yaml);
  std::u16string_view line;
  while (scanner.Next(line)) {
    if (!body) {
      const std::u16string_view trimmed = Trim(line);
      if (trimmed == u"...") {
        // The declared columns take effect only here. A text without a "..." line stays in the
        // header to its end and gives no entries.
        body = true;
        if (!declared.empty()) columns = declared;
      } else if (trimmed == u"columns:") {
        inColumns = true;
      } else if (inColumns && trimmed.starts_with(u"- ")) {
        // Unknown names are stored as Other rather than dropped, because the position matters:
        // with text, stem, code the code must be read from field 2.
        declared.push_back(ColumnNamed(Trim(trimmed.substr(2))));
      } else if (!trimmed.empty() && !trimmed.starts_with(u"#")) {
        // Any other line that is neither blank nor a comment ends the list, so that the "- " items
        // of a later header list are not taken for columns.
        inColumns = false;
      }
      continue;
    }
    if (line.starts_with(u"#")) continue;
    const auto fields = SplitTabs(line);
    RimeEntry entry;
    // A short line leaves the remaining members at their defaults, so a missing weight stays
    // kNoWeight; fields beyond the known columns are ignored.
    for (size_t i = 0; i < fields.size() && i < columns.size(); ++i) {
      switch (columns[i]) {
        case Column::Text:
          entry.text = fields[i];
          break;
        case Column::Code:
          entry.code = Trim(fields[i]);
          break;
        case Column::Weight:
          entry.weight = ParseWeight(fields[i]);
          break;
        case Column::Other:
          break;
      }
    }
    if (entry.text.empty() || entry.code.empty()) continue;
    entries.push_back(std::move(entry));
  }
  return entries;
}

void SortByWeight(std::vector<RimeEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const RimeEntry& a, const RimeEntry& b) { return a.weight > b.weight; });
}

std::u16string CodeTableText(const std::vector<RimeEntry>& entries) {
  std::u16string out;
  for (const auto& e : entries) {
    // Our text form has no escape for a leading "//"; "///" stands for it on the build path.
    if (e.text.starts_with(u"//")) out += u'/';
    // A backslash is doubled because the build path unescapes the phrase: a literal backslash
    // followed by "t" would otherwise come back as a TAB.
    for (const char16_t c : e.text) {
      if (c == u'\\') {
        out += u"\\\\";
      } else {
        out += c;
      }
    }
    out += u'\t';
    out += e.code;
    out += u"\r\n";
  }
  return out;
}

std::u16string AssociationWordList(const std::vector<RimeEntry>& entries) {
  std::u16string out;
  // Holds views into the entries' texts, which is valid because the entries are not changed during
  // the call.
  std::unordered_set<std::u16string_view> seen;
  for (const auto& e : entries) {
    if (CharacterCount(e.text) < 2 || !seen.insert(e.text).second) continue;
    if (e.text.starts_with(u"//")) out += u'/';
    out += e.text;
    out += u"\r\n";
  }
  return out;
}

std::vector<MapPair> ReadingInitials(const std::vector<RimeEntry>& entries) {
  std::vector<MapPair> pairs;
  std::unordered_set<std::u16string> seen;
  for (const auto& e : entries) {
    if (CharacterCount(e.text) != 1) continue;
    // For an empty code this reads the string's terminating zero, which the range check below
    // drops.
    char16_t initial = e.code[0];
    if (initial >= u'A' && initial <= u'Z') initial = initial - u'A' + u'a';
    if (initial < u'a' || initial > u'z') continue;
    // The key is character plus initial: readings "zhong", "chong" and "zhou" of one character
    // give z and c, and the third is dropped as a repeated z.
    if (!seen.insert(e.text + initial).second) continue;
    pairs.push_back({platform::Utf16ToUtf8(e.text), std::string(1, static_cast<char>(initial))});
  }
  return pairs;
}

std::vector<MapPair> ParseOpenccText(std::u16string_view text) {
  std::vector<MapPair> pairs;
  LineScanner scanner(text);
  std::u16string_view line;
  while (scanner.Next(line)) {
    const size_t tab = line.find(u'\t');
    if (tab == std::u16string_view::npos || tab == 0) continue;
    const std::string key = platform::Utf16ToUtf8(line.substr(0, tab));
    std::u16string_view values = line.substr(tab + 1);
    // Two spaces in a row give an empty value, which is skipped; a space at the end leaves values
    // empty and ends the loop.
    while (!values.empty()) {
      const size_t space = values.find(u' ');
      const std::u16string_view value = values.substr(0, space);
      if (!value.empty()) pairs.push_back({key, platform::Utf16ToUtf8(value)});
      if (space == std::u16string_view::npos) break;
      values.remove_prefix(space + 1);
    }
  }
  return pairs;
}

}  // namespace kal::tabletools
