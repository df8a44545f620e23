// The status bar's tooltip text for modes, widths, punctuation, conversion tables and schemes.
#include <filesystem>

#include "engine/lookup/output_conversion.h"
#include "store/table_layout.h"
#include "tests/engine/punctuation_typing.h"

namespace kal::engine::test {
namespace {

namespace lo = settings::layout;

// One row of settings and the exact tooltip they must produce. A conversion table adds the 简体 or
// 繁体 label and a line break; a non-empty aux name adds the scheme line, and a non-empty secondary
// name adds the search remark.
struct StatusCase {
  const char* name;
  bool traditionalTable;
  bool simplifiedTable;
  uint32_t modes;
  int conversion;  // 0 none, 1 to traditional, 2 to simplified
  std::u16string aux;
  std::u16string secondary;
  uint32_t scheme;
  uint32_t search;  // kSearchSecondary, kSecondaryOnEmpty or 0
  std::u16string text;
};

class StatusTextTest : public TypingTest {};

TEST_F(StatusTextTest, TableOfModesTablesAndSchemes) {
  // The full mask is itself a scheme value: it selects the mixed scheme, shown as 五笔+拼音, while the
  // other two values show one name each.
  const uint32_t mix = lo::options::kSchemeMask;
  const uint32_t mainOnly = lo::options::kSchemeMain;
  const uint32_t aux = lo::options::kSchemeAux;
  const StatusCase cases[] = {
      {"chinese", false, false, 0, 0, u"", u"", mix, 0, u"当前状态：中文，半角，中文标点"},
      {"english, full, en punct", false, false,
       kModeEnglish | kModeFullWidth | kModeEnglishPunctuation, 0, u"", u"", mix, 0,
       u"当前状态：英文，全角，英文标点"},
      {"closed", false, false, kModeClosed | kModeEnglish, 0, u"", u"", mix, 0,
       u"当前状态：关闭，半角，中文标点"},
      {"disabled", false, false, kModeDisabled | kModeClosed, 0, u"", u"", mix, 0,
       u"当前状态：禁用，半角，中文标点"},
      {"s2t table, off", true, false, 0, 0, u"", u"", mix, 0,
       u"当前状态：中文，半角，中文标点，简体\r\n"},
      {"s2t table, on", true, true, 0, 1, u"", u"", mix, 0,
       u"当前状态：中文，半角，中文标点，繁体\r\n"},
      {"t2s table only, off", false, true, 0, 0, u"", u"", mix, 0,
       u"当前状态：中文，半角，中文标点，繁体\r\n"},
      {"t2s table only, on", false, true, 0, 2, u"", u"", mix, 0,
       u"当前状态：中文，半角，中文标点，简体\r\n"},
      {"mixed scheme", true, false, 0, 0, u"拼音", u"", mix, 0,
       u"当前状态：中文，半角，中文标点，简体\r\n输入方案：五笔+拼音"},
      {"main scheme", true, false, 0, 0, u"拼音", u"", mainOnly, 0,
       u"当前状态：中文，半角，中文标点，简体\r\n输入方案：五笔"},
      {"aux scheme, search", true, false, 0, 0, u"拼音", u"次码", aux,
       lo::options::kSearchSecondary,
       u"当前状态：中文，半角，中文标点，简体\r\n输入方案：拼音，检索次码"},
      {"search on empty", true, false, 0, 0, u"拼音", u"次码", mix, lo::options::kSecondaryOnEmpty,
       u"当前状态：中文，半角，中文标点，简体\r\n输入方案：五笔+拼音，空候选时检索次码"},
      {"no search", false, false, kModeFullWidth, 0, u"", u"次码", mix, 0,
       u"当前状态：中文，全角，中文标点，不检索次码"},
  };
  // Which table exists decides the label when conversion is off: with only the traditional table
  // the output counts as 简体, with only the simplified table as 繁体. Switching the conversion on
  // reverses the label.
  for (const StatusCase& c : cases) {
    std::vector<MapPair> traditional, simplified;
    if (c.traditionalTable) traditional = {{u"后", u"後"}};
    if (c.simplifiedTable) simplified = {{u"後", u"后"}};
    WriteData({{u"a", u"工"}}, traditional, simplified);
    Start();
    const settings::SoftGroupWriter soft = SettingsOf(C()).WriteSoft();
    soft.SetCategoryName(store::kCategoryNone, u"五笔");
    soft.SetCategoryName(store::kCategoryAuxiliary, c.aux);
    soft.SetCategoryName(store::kCategorySecondary, c.secondary);
    const settings::ImeGroupWriter ime = WriteIme(C());
    // Clears the scheme and both search bits first, so that defaults in the settings cannot mix
    // with the row's values. All other options stay as they were.
    const uint32_t options = ime.View().Get(settings::ime_field::kOptions) &
                             ~(lo::options::kSchemeMask | lo::options::kSearchSecondary |
                               lo::options::kSecondaryOnEmpty);
    ime.Set(settings::ime_field::kOptions, options | c.scheme | c.search);
    // Both directions are set in each row. For conversion 1 the first call switches traditional on
    // and the second switches simplified off, which must leave the first in force.
    SetOutputConversion(C(), true, c.conversion == 1);
    SetOutputConversion(C(), false, c.conversion == 2);
    // Replaces the whole mode word, so nothing left by the setup above reaches the text. Rows with
    // several bits also show precedence: closed wins over English, and disabled wins over closed.
    C().modes = c.modes;
    // Compared as UTF-8 so that a failure prints readable Chinese.
    EXPECT_EQ(Utf8(StatusSummaryText(C())), Utf8(c.text)) << c.name;
    // The typist is dropped before its folder is replaced; the next row then starts with a fresh
    // folder and only the tables it asks for.
    typist.reset();
    folder = ::kal::test::DataFolder();
  }
}

}  // namespace
}  // namespace kal::engine::test
