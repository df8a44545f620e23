/*
 * Splits text into lines and decides what each line is, without copying: all results are views
 * into the caller's text, which must outlive them. LineScanner delivers the lines one by one, and
 * ClassifyLine or WordFromLine then interprets a line according to its use.
 */
#include "tabletools/text_lines.h"

namespace kal::tabletools {

namespace {

constexpr std::u16string_view kConfigLinePrefix = u"---config@";

bool IsLineEnd(char16_t c) { return c == u'\r' || c == u'\n'; }

}  // namespace

TextLine ClassifyLine(std::u16string_view line, ReadPath path) {
  TextLine out;
  out.text = line;
  if (line.starts_with(u"//")) {
    // Only the builder reads "///" as an escaped leading "//".
    if (path == ReadPath::Import || !line.starts_with(u"///")) {
      out.kind = LineKind::Comment;
      return out;
    }
    // Dropping one slash turns "///a" into "//a". The TAB is searched for after this, so tab is an
    // offset into the shortened text.
    out.text = line.substr(1);
  } else if (line.starts_with(kConfigLinePrefix) && line.size() > kConfigLinePrefix.size()) {
    out.kind = LineKind::Header;
    return out;
  }
  out.tab = out.text.find(u'\t');
  if (out.tab == std::u16string_view::npos) {
    out.kind = path == ReadPath::Build ? LineKind::Unparsable : LineKind::PhraseOnly;
    return out;
  }
  // With nothing after the TAB, the import path still returns an Entry, whose CodeColumn is empty.
  out.kind = (path == ReadPath::Build && out.tab + 1 == out.text.size()) ? LineKind::Unparsable
                                                                         : LineKind::Entry;
  return out;
}

// For "a\r\n\r\nb" the lines start at 0 and 5. Line ends after a line are consumed with it, so
// Consumed equals Total once the last line is returned.
bool LineScanner::Next(std::u16string_view& line) {
  while (pos_ < text_.size() && IsLineEnd(text_[pos_])) ++pos_;
  if (pos_ >= text_.size()) return false;
  lineStart_ = pos_;
  while (pos_ < text_.size() && !IsLineEnd(text_[pos_])) ++pos_;
  line = text_.substr(lineStart_, pos_ - lineStart_);
  while (pos_ < text_.size() && IsLineEnd(text_[pos_])) ++pos_;
  return true;
}

size_t CountRawLines(std::u16string_view text) {
  size_t ends = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Counts only the last unit of each run. "a\r\nb\n" has two line ends and gives 3, one more
    // than the scanner's lines; an empty text gives 1.
    if (IsLineEnd(text[i]) && (i + 1 == text.size() || !IsLineEnd(text[i + 1]))) ++ends;
  }
  return ends + 1;
}

// For a comment, word is left untouched.
bool WordFromLine(std::u16string_view line, std::u16string_view& word) {
  if (line.starts_with(u"//")) {
    if (!line.starts_with(u"///")) return false;
    line.remove_prefix(1);
  }
  word = line;
  return true;
}

}  // namespace kal::tabletools
