// Recognising command words and parsing their arguments.
#include <gtest/gtest.h>

#include <string>

#include "engine/commands/command_words.h"
#include "platform/text.h"

namespace kal::engine {
namespace {

std::string Utf8(std::u16string_view text) { return platform::Utf16ToUtf8(std::u16string(text)); }

// Covers both the word found and the kind value derived from the match. Text before keyboard( adds
// 0x1000, the kind plain text gets, so 0x82000 becomes 0x83000. Text before newkey( leaves its
// kind at 0x4000.
TEST(CommandWordsTest, RecognisesWordsAndTheirKinds) {
  struct Row {
    std::u16string text;
    CommandWord word;
    uint32_t kind;
    size_t wordStart;
    std::u16string argument;
  };
  // Words match in any case. An inner parenthesis does not end the argument, and without a closing
  // one the argument runs to the end of the text. keyboard( and newkey( may follow other text, and
  // wordStart then counts the characters before the word.
  const Row rows[] = {
      {u"run(notepad.exe)", CommandWord::Run, 0x12000, 0, u"notepad.exe"},
      {u"RUN(a(b)c)", CommandWord::Run, 0x12000, 0, u"a(b)c"},
      {u"run(no close", CommandWord::Run, 0x12000, 0, u"no close"},
      {u"ReadFile(a.txt)", CommandWord::ReadFile, 0x802000, 0, u"a.txt"},
      {u"readme(a.txt)", CommandWord::None, 0x1000, 0, u""},
      {u"readme.txt", CommandWord::None, 0x1000, 0, u""},
      {u"help(a.html,600,500)", CommandWord::Help, 0x42000, 0, u"a.html,600,500"},
      {u"set([-IME设置-],k=v)", CommandWord::Set, 0x202000, 0, u"[-IME设置-],k=v"},
      {u"convert(全半角,全角)", CommandWord::Convert, 0x102000, 0, u"全半角,全角"},
      {u"skbd()", CommandWord::SoftKeyboard, 0x402000, 0, u""},
      {u"config(/do about)", CommandWord::Config, 0x22000, 0, u"/do about"},
      {u"keyboard(<13>)", CommandWord::Keyboard, 0x82000, 0, u"<13>"},
      {u"好的KEYBOARD(<13>)", CommandWord::Keyboard, 0x83000, 2, u"<13>"},
      {u"abnewkey()", CommandWord::NewKey, 0x4000, 2, u""},
      {u"a run(x)", CommandWord::None, 0x1000, 0, u""},  // run( must begin the text
      {u"runner", CommandWord::None, 0x1000, 0, u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Utf8(row.text));
    const CommandMatch match = FindCommandWord(row.text);
    EXPECT_EQ(match.word, row.word);
    EXPECT_EQ(CommitKindOf(match), row.kind);
    EXPECT_EQ(match.wordStart, row.wordStart);
    EXPECT_EQ(Utf8(match.argument), Utf8(row.argument));
  }
  // The argument holds at most 511 characters.
  const std::u16string longRun = u"run(" + std::u16string(600, u'x') + u")";
  EXPECT_EQ(FindCommandWord(longRun).argument.size(), 511u);
}

TEST(CommandWordsTest, ProgramFolderReplacesAppPath) {
  // The folder already ends in a backslash, so the one after the macro is swallowed and both
  // spellings join with a single separator. The macro matches in any case, but only at the start
  // of the text.
  EXPECT_EQ(WithProgramFolder(u"%apppath%\\tools\\a.exe", u"C:\\ime\\"), u"C:\\ime\\tools\\a.exe");
  EXPECT_EQ(WithProgramFolder(u"%APPPATH%a.exe", u"C:\\ime\\"), u"C:\\ime\\a.exe");
  EXPECT_EQ(WithProgramFolder(u"x%apppath%", u"C:\\ime\\"), u"x%apppath%");
}

TEST(CommandWordsTest, PercentEncodesWebAddresses) {
  EXPECT_TRUE(IsWebAddress(u"HTTP://x"));
  EXPECT_FALSE(IsWebAddress(u"notepad.exe"));
  // Only characters outside ASCII are encoded, as their UTF-8 bytes. The space and the ampersand
  // pass through unchanged.
  EXPECT_EQ(PercentEncodeAddress(u"http://s.cn/?q=中 a&b=é"),
            u"http://s.cn/?q=%E4%B8%AD a&b=%C3%A9");
  // The surrogate pair is encoded as one code point, giving four bytes rather than two groups of
  // three.
  EXPECT_EQ(PercentEncodeAddress(u"http://x/\U0001F600"), u"http://x/%F0%9F%98%80");
  // At most 511 characters, and an encoding is never cut in half.
  const std::u16string encoded = PercentEncodeAddress(u"http://x/" + std::u16string(200, u'中'));
  EXPECT_LE(encoded.size(), 511u);
  // The prefix has 9 characters and each 中 becomes 9 more, so at most 55 whole encodings fit: 9 +
  // 55 * 9 = 504. A remainder here would mean a cut inside one.
  EXPECT_EQ((encoded.size() - 9) % 9, 0u);
}

// Writes strokes as key code plus v for down or ^ for up, so a row shows the whole press and
// release order.
std::string Strokes(std::u16string_view argument) {
  std::string out;
  for (const platform::KeyStroke& k : KeyboardKeyStrokes(argument)) {
    if (!out.empty()) out += ' ';
    out += std::to_string(k.virtualKey) + (k.keyUp ? "^" : "v");
  }
  return out;
}

TEST(CommandWordsTest, KeyboardTokensPressKeysWithModifiersAndCounts) {
  struct Row {
    std::u16string argument;
    std::string strokes;
  };
  // Modifiers go down in the fixed order Win, Ctrl, Shift, Alt, whatever order the token names
  // them in, and come up as Ctrl, Shift, Alt, Win. They stay down across all repeats. The count
  // may follow the key or a modifier. Text outside the brackets is skipped, as are key codes 0 and
  // 255, tokens without a number and an unclosed token.
  const Row rows[] = {
      {u"<65>", "65v 65^"},
      {u"<13.3>", "13v 13^ 13v 13^ 13v 13^"},
      {u"<86+Ctrl>", "17v 86v 86^ 17^"},
      {u"<9+shift+ctrl>", "17v 16v 9v 9^ 17^ 16^"},
      {u"<68.2+Alt+Win+Shift+Ctrl>", "91v 17v 16v 18v 68v 68^ 68v 68^ 17^ 16^ 18^ 91^"},
      {u"<37+Shift.2>", "16v 37v 37^ 37v 37^ 16^"},
      {u"<13.0><13.257>", "13v 13^ 13v 13^"},  // counts outside 1..256 count as 1
      {u"text <37> more <39>", "37v 37^ 39v 39^"},
      {u"<0><255><x><+Ctrl><65", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Strokes(row.argument), row.strokes) << Utf8(row.argument);
  }
  // 256 is the largest count accepted, and each repeat is one down and one up.
  EXPECT_EQ(KeyboardKeyStrokes(u"<65.256>").size(), 512u);
  EXPECT_TRUE(KeyboardKeyStrokes(u"<91>")[0].extended);
}

TEST(CommandWordsTest, SetArguments) {
  struct Row {
    std::u16string argument;
    bool ok;
    std::u16string section, key, value;
  };
  // Quotes let a key be = itself and let a value contain a comma or a parenthesis. Unquoted, the
  // value ends at the first parenthesis, so k=v)rest gives v. An empty value is accepted, but a
  // missing = or an unclosed quote fails the whole argument.
  const Row rows[] = {
      {u"[-IME设置-],候选列表显示个数=3", true, u"[-IME设置-]", u"候选列表显示个数", u"3"},
      {u"\"[-按键功能-]\",\"=\"=\"a,b)c\"", true, u"[-按键功能-]", u"=", u"a,b)c"},
      {u"[-KME设置-],查询输入字符=", true, u"[-KME设置-]", u"查询输入字符", u""},
      {u"[-IME设置-],k=v)rest", true, u"[-IME设置-]", u"k", u"v"},
      {u"[-IME设置-],novalue", false, u"", u"", u""},
      {u"no section", false, u"", u"", u""},
      {u"\"[-IME设置-],k=v", false, u"", u"", u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Utf8(row.argument));
    SetArgument set;
    // Fatal, so the fields are compared only after a parse with the expected result.
    ASSERT_EQ(ParseSetArgument(row.argument, &set), row.ok);
    if (!row.ok) continue;
    EXPECT_EQ(Utf8(set.section), Utf8(row.section));
    EXPECT_EQ(Utf8(set.key), Utf8(row.key));
    EXPECT_EQ(Utf8(set.value), Utf8(row.value));
  }
}

TEST(CommandWordsTest, HelpConvertAndExtensions) {
  HelpArgument help = ParseHelpArgument(u"keyboardmap.html,600,500");
  EXPECT_EQ(help.page, u"keyboardmap.html");
  EXPECT_EQ(help.width, 600);
  EXPECT_EQ(help.height, 500);
  help = ParseHelpArgument(u"a.html,600");
  // A width without a height is dropped and reads as 0.
  EXPECT_EQ(help.width, 0);
  help = ParseHelpArgument(u"");
  EXPECT_TRUE(help.page.empty());

  const ConvertArgument convert = ParseConvertArgument(u"全半角,全角");
  EXPECT_EQ(convert.mode, u"全半角");
  EXPECT_EQ(convert.value, u"全角");

  EXPECT_EQ(LowerExtension(u"C:\\a\\Pic.PNG"), u"png");
  EXPECT_EQ(LowerExtension(u"a.docx"), u"docx");
  // The dot belongs to the folder name, so the file has no extension.
  EXPECT_EQ(LowerExtension(u"dir.x\\file"), u"");
}

}  // namespace
}  // namespace kal::engine
