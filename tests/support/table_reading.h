// Reading tables back in tests: every entry with its flags, and the index order check.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "store/code_table.h"

namespace kal::test {

struct TableEntry {
  std::u16string code;
  std::u16string phrase;
  uint32_t flags = 0;
  friend bool operator==(const TableEntry&, const TableEntry&) = default;
};
void PrintTo(const TableEntry& entry, std::ostream* os);

// Every readable entry in index order.
std::vector<TableEntry> TableEntries(const store::CodeTable& table);

// True when every record is readable and the offset table is in entry order.
bool IsSorted(const store::CodeTable& table);

}  // namespace kal::test
