// Cutting decoded table text into lines and classifying them. The build path (full build) and
// the import path (batch add) differ in a few rules, so every classification names its path.
#pragma once

#include <cstddef>
#include <string_view>

namespace kal::tabletools {

enum class ReadPath { Build, Import };

enum class LineKind {
  Comment,     // "//" line
  Header,      // "---config@key=value"
  Entry,       // phrase TAB code
  PhraseOnly,  // import path: a phrase whose code the word rules make
  Unparsable,  // build path: no TAB, or nothing after the TAB
};

struct TextLine {
  LineKind kind = LineKind::Comment;
  // The line as parsed: on the build path a leading "///" has lost its first "/".
  std::u16string_view text;
  size_t tab = std::u16string_view::npos;  // position of the first TAB in text
  std::u16string_view Phrase() const { return text.substr(0, tab); }
  std::u16string_view CodeColumn() const {
    return tab == std::u16string_view::npos ? std::u16string_view{} : text.substr(tab + 1);
  }
};

TextLine ClassifyLine(std::u16string_view line, ReadPath path);

// Lines end at CR or LF; a whole run of CR and LF is one line end, so no line is empty.
class LineScanner {
 public:
  explicit LineScanner(std::u16string_view text) : text_(text) {}
  bool Next(std::u16string_view& line);
  // Units of the text consumed so far, for progress reports.
  size_t Consumed() const { return pos_; }
  size_t Total() const { return text_.size(); }
  // Offset of the line returned last within the text.
  size_t LineStart() const { return lineStart_; }

 private:
  std::u16string_view text_;
  size_t pos_ = 0;
  size_t lineStart_ = 0;
};

// The raw line count of a text: its line ends (runs of CR and LF) plus one.
size_t CountRawLines(std::u16string_view text);

// Lines of word lists: "//" comments are skipped and "///" stands for the word without its
// first "/"; everything else is the word. Returns false for a comment.
bool WordFromLine(std::u16string_view line, std::u16string_view& word);

}  // namespace kal::tabletools
