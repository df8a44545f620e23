// Pieces the skin sources share among themselves; not part of the public face (ui/skin.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kal::ui::parts {

struct ZipMember {
  int id = -1;  // what the recogniser said
  std::vector<uint8_t> bytes;
};

// For a member name at the archive root: its id (>= 0) and the largest size accepted; -1 for
// a member that is not read.
struct MemberRule {
  int id = -1;
  size_t maxBytes = 0;
};
using MemberRecogniser = MemberRule (*)(std::string_view name);

enum class ZipStatus { Ok, Bad, TooLarge };

// Reads the recognised members of a ZIP image (stored or deflated, no encryption). Names in a
// folder, longer than 63 bytes or unknown are skipped without being read; a member that claims
// or inflates to more than its cap, or members that together exceed `maxTotal`, make the archive
// TooLarge. The first of two equal names wins.
ZipStatus ReadZipMembers(std::span<const uint8_t> archive, MemberRecogniser recognise,
                         size_t maxTotal, std::vector<ZipMember>* out);

// ASCII lower case of a member name.
std::string LowerAscii(std::string_view text);

}  // namespace kal::ui::parts
