// The candidate menu (window command 514 and the TSF menu path) and the texts it shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kal::engine {

struct InputContext;

enum CandidateMenuItem : int {
  kMenuMoveUp = 1,
  kMenuMoveDown = 2,
  kMenuMoveToGroupTop = 3,
  kMenuMoveToGroupBottom = 4,
  kMenuTogglePinned = 5,
  kMenuToggleSecondary = 6,
  kMenuDelete = 7,
  kMenuEntryInformation = 8,
  kMenuWebDictionary = 9,
};

// "词条信息 - %s" with the candidate's display text.
std::u16string EntryInformationCaption(std::u16string_view displayText);
// The body of the entry-information box: the searched table (scope 次 or not), pinned, category.
std::u16string EntryInformationText(bool secondaryScope, uint32_t flags);

// Percent-encodes every byte outside the unreserved set (A-Z a-z 0-9 - . _ ~) as %XX.
std::string PercentEncode(std::string_view bytes);

// Where the online dictionary lives: scheme and host of the input method's web address (SoftGroup)
// when it has one, else the maker's default.
inline constexpr std::u16string_view kDefaultDictionaryOrigin = u"http://www.kalido.net";
inline constexpr std::u16string_view kDictionaryPath = u"/dic/index.php";
// The scheme and host part of an address ("http://host" of "http://host/path?q"); empty when the
// address has no "scheme://host".
std::u16string AddressOrigin(std::u16string_view address);
// origin + "/dic/index.php?c=" + the percent-encoded UTF-8 of the text.
std::u16string DictionaryAddress(std::u16string_view origin, std::u16string_view text);

}  // namespace kal::engine
