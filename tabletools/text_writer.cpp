/*
 * Builds the export text in one UTF-8 string that grows with each call and reaches the disk only
 * through Save. Callers write the header lines first and then the entries or words, since the
 * output keeps the call order. Category numbers become header values or markers, with class
 * categories shown as the number minus 15.
 */
#include "tabletools/text_writer.h"

#include <span>

#include "platform/text.h"
#include "store/table_layout.h"
#include "tabletools/entry_text.h"

namespace kal::tabletools {

namespace {

// Digits are inserted at the front, lowest first. The loop runs at least once, so 0 gives "0" and
// not an empty text.
std::u16string Number(uint32_t value) {
  std::u16string out;
  do {
    out.insert(out.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value);
  return out;
}

// A leading "//" would read back as a comment: the readers take "///" for it.
std::u16string_view CommentGuard(std::u16string_view text) {
  return text.starts_with(u"//") ? u"/" : u"";
}

}  // namespace

// With the mark in front, DecodeTableText takes the output as UTF-8 without having to examine its
// content.
TableTextWriter::TableTextWriter() { out_ = "\xEF\xBB\xBF"; }

void TableTextWriter::Append(std::u16string_view text) { out_ += platform::Utf16ToUtf8(text); }

void TableTextWriter::WriteLine(std::u16string_view text) {
  Append(text);
  out_ += "\r\n";
}

std::u16string CategoryMarker(uint32_t category) {
  switch (category) {
    case store::kCategoryUser:
      return u"#用";
    case store::kCategorySecondary:
      return u"#次";
    case store::kCategoryAuxiliary:
      return u"#辅";
    // The system category has no marker, so its entries in a whole-table export carry none.
    default:
      break;
  }
  if (category >= store::kCategoryClassFirst && category <= store::kCategoryClassLast) {
    // Reverses ClassCategory: category 18 gives "#类3".
    return u"#类" + Number(category - 15);
  }
  return {};
}

void TableTextWriter::WriteCategoryHeader(uint32_t category, std::u16string_view name) {
  switch (category) {
    case store::kCategorySystem:
      WriteLine(u"---config@码表分类=主码-系统码表");
      break;
    case store::kCategoryUser:
      WriteLine(u"---config@码表分类=主码-用户码表");
      break;
    case store::kCategorySecondary:
      WriteLine(u"---config@码表分类=主码-次显码表");
      break;
    case store::kCategoryAuxiliary:
      WriteLine(u"---config@码表分类=辅码码表");
      break;
    // Any category not named above is treated as a class, so the caller must pass one above 15; 20
    // gives "主码-5".
    default:
      WriteLine(u"---config@码表分类=主码-" + Number(category - 15));
      break;
  }
  WriteLine(u"---config@码表别名=" + std::u16string(name));
}

void TableTextWriter::WriteWholeTableHeader(const CategoryInfo& info) {
  const auto& names = info.names;
  // Index 0 holds the alias of the table itself, because no category has number 0 here.
  WriteLine(u"---config@主码别名=" + names[0]);
  if (info.Editable(1)) WriteLine(u"---config@主码-系统码表别名=" + names[1]);
  // The user category depends only on having a name; its editable flag is not consulted. The
  // secondary category below needs both.
  if (!names[2].empty()) WriteLine(u"---config@主码-用户码表别名=" + names[2]);
  if (info.Editable(3) && !names[3].empty()) {
    WriteLine(u"---config@主码-次显码表别名=" + names[3]);
  }
  for (uint32_t c = store::kCategoryClassFirst; c <= store::kCategoryClassLast; ++c) {
    // An editable class gets its line even when its name is empty.
    if (info.Editable(c)) {
      WriteLine(u"---config@主码-分类码表别名" + Number(c - 15) + u"=" + names[c]);
    }
  }
  if (info.Editable(4)) WriteLine(u"---config@辅码别名=" + names[4]);
}

void TableTextWriter::WriteEntry(std::u16string_view phrase, std::u16string_view code,
                                 uint32_t flags, bool withCategory) {
  // The guard checks the phrase before escaping, and its extra slash goes in front of the escaped
  // text.
  std::u16string line(CommentGuard(phrase));
  line += EscapePhrase(phrase);
  line += u'\t';
  line += code;
  // Deleted entries are written like the others and differ only by this marker, so filtering them
  // out is up to the caller.
  if (flags & store::kDeletedFlag) line += u"#删";
  if (flags & store::kPinnedFlag) line += u"#固";
  // A single-category export leaves the marker out because its header line already names the
  // category.
  if (withCategory) line += CategoryMarker(store::CategoryOf(flags));
  // The number closes the line, so its digits cannot run into another marker.
  if (const uint32_t order = store::OrderValue(flags)) line += u"#序" + Number(order);
  WriteLine(line);
}

void TableTextWriter::WriteWord(std::u16string_view word) {
  // Words get the guard but no escaping: "//x" is written as "///x", and WordFromLine removes the
  // extra slash again.
  std::u16string line(CommentGuard(word));
  line += word;
  WriteLine(line);
}

// Writes everything collected so far and leaves the buffer as it is, so later calls can extend it
// and save again.
bool TableTextWriter::Save(const platform::Path& path) const {
  return platform::WriteFileBytes(
      path, std::span(reinterpret_cast<const uint8_t*>(out_.data()), out_.size()));
}

}  // namespace kal::tabletools
