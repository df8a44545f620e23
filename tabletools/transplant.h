// Putting a freshly built table in place of the entries of an open main table: the open file
// keeps its own header fields (name, GUID, format mark), takes the new records, index and
// prefix table, and is grown first when it is too small.
#pragma once

#include "store/code_table.h"

namespace kal::tabletools {

enum class TransplantResult { Done, BadSource, BadTarget, GrowFailed };

TransplantResult TransplantTable(store::CodeTable& target, const store::CodeTable& built);

}  // namespace kal::tabletools
