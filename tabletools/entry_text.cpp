/*
 * Splits a code column into code and markers, and converts phrases between their escaped and plain
 * forms. ReadPath selects the marker order, whether a doubled "#" blocks a marker, and whether
 * "\s" is an escape. ParseCodeColumn returns a view into the caller's column, so that buffer must
 * outlive the result. UnescapePhrase runs the in-place pass on its own copy.
 */
#include "tabletools/entry_text.h"

#include "store/table_layout.h"
#include "tabletools/text_header.h"

namespace kal::tabletools {

namespace {

enum class Marker { Deleted, Order, Class, User, Secondary, Auxiliary, Pinned };

struct MarkerText {
  Marker marker;
  std::u16string_view text;
};

// A marker survives if it stands left of those searched before it. "ab#序5#删" first loses "#删",
// then gives order 5 and code "ab".
constexpr MarkerText kBuildOrder[] = {
    {Marker::Deleted, u"#删"}, {Marker::Order, u"#序"},     {Marker::Class, u"#类"},
    {Marker::User, u"#用"},    {Marker::Secondary, u"#次"}, {Marker::Auxiliary, u"#辅"},
    {Marker::Pinned, u"#固"},
};
// Here "#删" is searched last: in "ab#序5#删" the cut at "#序" removes it unseen, while "ab#删#序5"
// gives both.
constexpr MarkerText kImportOrder[] = {
    {Marker::Order, u"#序"},     {Marker::Class, u"#类"},     {Marker::User, u"#用"},
    {Marker::Secondary, u"#次"}, {Marker::Auxiliary, u"#辅"}, {Marker::Pinned, u"#固"},
    {Marker::Deleted, u"#删"},
};

size_t FindMarker(std::u16string_view column, std::u16string_view marker, ReadPath path) {
  size_t pos = column.find(marker);
  if (path == ReadPath::Build) {
    // In "ab##序5" the marker is found at 3 with a "#" at 2, so the search goes on from 4, finds
    // nothing, and the whole column stays code.
    while (pos != std::u16string_view::npos && pos > 0 && column[pos - 1] == u'#') {
      pos = column.find(marker, pos + 1);
    }
  }
  return pos;
}

}  // namespace

CodeColumn ParseCodeColumn(std::u16string_view column, ReadPath path) {
  CodeColumn out;
  const auto apply = [&](const MarkerText& m) {
    const size_t pos = FindMarker(column, m.text, path);
    if (pos == std::u16string_view::npos) return;
    const std::u16string_view argument = column.substr(pos + m.text.size());
    switch (m.marker) {
      case Marker::Deleted:
        out.deleted = true;
        break;
      case Marker::Order:
        out.order = ParseOrderNumber(argument);
        out.hasOrder = true;
        break;
      case Marker::Class:
        out.category = ClassCategory(argument);
        break;
      case Marker::User:
        out.category = store::kCategoryUser;
        break;
      case Marker::Secondary:
        out.category = store::kCategorySecondary;
        break;
      case Marker::Auxiliary:
        out.category = store::kCategoryAuxiliary;
        break;
      case Marker::Pinned:
        out.pinned = true;
        break;
    }
    // Later searches see only what stands before this marker. Category markers overwrite each
    // other, so in "ab#次#类3" the "#类" is read first and "#次" then decides.
    column = column.substr(0, pos);
  };
  if (path == ReadPath::Build) {
    for (const auto& m : kBuildOrder) apply(m);
  } else {
    for (const auto& m : kImportOrder) apply(m);
  }
  out.code = column;
  return out;
}

size_t UnescapePhraseInPlace(char16_t* text, size_t size, ReadPath path) {
  size_t out = 0;
  for (size_t i = 0; i < size; ++i) {
    const char16_t c = text[i];
    if (c != u'\\' || i + 1 >= size) {
      text[out++] = c;
      continue;
    }
    // Both units of an escape are consumed together, so two backslashes followed by "t" give one
    // backslash and a plain "t", not a TAB.
    const char16_t next = text[i + 1];
    if (next == u'r') {
      text[out++] = u'\r';
      text[out++] = u'\n';
      ++i;
    } else if (next == u't') {
      text[out++] = u'\t';
      ++i;
    } else if (next == u'\\') {
      text[out++] = u'\\';
      ++i;
    } else if (next == u's' && path == ReadPath::Build) {
      text[out++] = u' ';
      ++i;
    } else {
      // Only the backslash is copied; the unit behind it is handled by the next turn.
      text[out++] = c;
    }
  }
  return out;
}

std::u16string UnescapePhrase(std::u16string_view phrase, ReadPath path) {
  std::u16string out(phrase);
  out.resize(UnescapePhraseInPlace(out.data(), out.size(), path));
  return out;
}

std::u16string EscapePhrase(std::u16string_view phrase) {
  std::u16string out;
  out.reserve(phrase.size());
  for (size_t i = 0; i < phrase.size(); ++i) {
    const char16_t c = phrase[i];
    if (c == u'\r') {
      out += u"\\r";
      // CR LF becomes a single "\r". A lone CR or LF is written the same way, so it reads back as
      // CR LF.
      if (i + 1 < phrase.size() && phrase[i + 1] == u'\n') ++i;
    } else if (c == u'\n') {
      out += u"\\r";
    } else if (c == u'\t') {
      out += u"\\t";
    } else if (c == u'\\') {
      out += u"\\\\";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace kal::tabletools
