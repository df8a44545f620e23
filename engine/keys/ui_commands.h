// The numbered UI commands that buttons, popup menus and language-bar items issue. Both hosts
// carry them out (host/command_dispatcher.h); the engine performs the ones that only touch the
// context (RunWindowCommand).
#pragma once

namespace kal::engine {

namespace ui_command {
inline constexpr int kConfigMain = 1;      // configuration program, main page
inline constexpr int kKeyboardMap = 3;     // the help file's keyboard map, shown by config
inline constexpr int kAbout = 4;           // "/do about"
inline constexpr int kHelp = 5;            // "/do help"
inline constexpr int kWebPage = 7;         // the input method's web address
inline constexpr int kAddUserWord = 8;     // "/do tianjiayonghuci"
inline constexpr int kCheckUpdate = 9;     // "/do update"
inline constexpr int kCodeTablePage = 16;  // "/do mabiao"
inline constexpr int kCommitSlot = 18;     // a: page slot
inline constexpr int kNextPage = 257;
inline constexpr int kPreviousPage = 258;
inline constexpr int kChineseInput = 259;  // English mode off
inline constexpr int kEnglishInput = 260;  // English mode on, then close the composition
inline constexpr int kToggleOpen = 261;    // open or close the keyboard input
inline constexpr int kCloseComposition = 262;
inline constexpr int kSoftKeyboard = 513;   // a: layout 0..13, b: explicit flag
inline constexpr int kCandidateMenu = 514;  // a: operation 1..9, b: page slot
inline constexpr int kFullWidthOn = 8193;
inline constexpr int kFullWidthOff = 8194;
inline constexpr int kEnglishPunctuation = 8195;
inline constexpr int kChinesePunctuation = 8196;
inline constexpr int kTraditionalOutput = 8197;      // toggles
inline constexpr int kSimplifiedOutput = 8198;       // toggles
inline constexpr int kEnglishPunctuationTsf = 8199;  // TSF: handled as 8195
inline constexpr int kToggleStatusEmbedding = 8201;  // TSF only
inline constexpr int kInputScheme = 8208;            // a: 0 主+辅, 1 主, 2 辅
inline constexpr int kSecondarySearch = 8209;        // a: 0 search, 1 do not, 2 when empty
}  // namespace ui_command

// One command with its arguments.
struct UiCommand {
  int id = 0;
  int a = 0;
  int b = 0;
  friend bool operator==(const UiCommand&, const UiCommand&) = default;
};

}  // namespace kal::engine
