// The word a candidate is looked up by, the lookup in dict.kms with its filtered retry, and the
// short explanation shown.
#include "engine/commands/command_words.h"
#include "platform/text.h"
#include "store/search.h"
#include "ui/dictionary_popup/dictionary_popup.h"

namespace kal::ui {

namespace {

std::u16string Cut(std::u16string_view text, size_t max) {
  size_t n = std::min(text.size(), max);
  // A cut between the halves of a surrogate pair would leave a broken character, so the leading
  // half goes too: at a limit of 127 with a high surrogate as the last unit, 126 units remain.
  if (n < text.size() && n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  return std::u16string(text.substr(0, n));
}

}  // namespace

bool IsActionText(std::u16string_view output) {
  const engine::CommandWord word = engine::FindCommandWord(output).word;
  // "readfile(" is a command too, but the popup's list does not hold it: such a word is shown.
  return word != engine::CommandWord::None && word != engine::CommandWord::ReadFile;
}

std::u16string LookupWord(std::u16string_view output, bool hasOutput, std::u16string_view display) {
  if (hasOutput && !output.empty() && !IsActionText(output)) {
    return Cut(output, kMaxLookupWordChars);
  }
  return Cut(display, kMaxLookupWordChars);
}

std::u16string FilterLookupWord(std::u16string_view word) {
  std::u16string out;
  for (char16_t c : word) {
    // Digits, spaces and ASCII punctuation fall out, as does Latin-1 below U+00FF. Surrogate
    // halves lie above that bound, so pairs survive whole: "A1中" becomes "A中".
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c >= 0x00FF) out += c;
  }
  if (out.empty()) out = kFallbackLookupWord;
  return out;
}

MapLookupFunction DictionaryLookup(const store::CodeTable* dict) {
  // The function holds the bare pointer, so the table must outlive every copy of it.
  return [dict](std::u16string_view word) -> std::optional<std::u16string> {
    if (!dict || word.empty()) return std::nullopt;
    const std::vector<store::MapRecord> records = store::MapLookup(*dict, word);
    if (records.empty()) return std::nullopt;
    return Cut(platform::Utf8ToUtf16(records.front().value), kMaxLookupTextChars);
  };
}

LookupResult LookUpWord(std::u16string_view word, const MapLookupFunction& lookup) {
  LookupResult result;
  result.word = Cut(word, kMaxLookupWordChars);
  result.value = lookup(result.word);
  if (!result.value) {
    // The filtered word replaces the original even if the retry also fails, so ShortExplanation
    // then shows the filtered one. "123" filters to nothing and is retried as the fallback word.
    result.word = FilterLookupWord(result.word);
    result.value = lookup(result.word);
  }
  return result;
}

std::u16string ShortExplanation(const LookupResult& result) {
  if (!result.value) return result.word;
  const std::u16string_view value = *result.value;
  const size_t cut = value.find(u"\r\n \r\n");
  // A value that is present but empty gives an empty text, not the word.
  return std::u16string(cut == std::u16string_view::npos ? value : value.substr(0, cut));
}

}  // namespace kal::ui
