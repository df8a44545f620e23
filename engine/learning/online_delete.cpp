// "在线删词": delete, or bring back, the main.kmg entry that was committed last.
#include <string>

#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/learning/learning.h"
#include "engine/learning/learning_records.h"
#include "platform/desktop.h"
#include "platform/text.h"
#include "store/changes.h"

namespace kal::engine {

namespace {

// The remembered record is a pointer into the mapping of the commit. After the host refreshed
// the tables it may point at the same offset of a new mapping, where another record (or free
// space) may lie by now: it is used only while the offset table still lists that offset.
bool StillListed(const store::CodeTable& table, uint32_t offset) {
  const uint32_t count = store::EntryCount(table);
  for (uint32_t k = 0; k < count; ++k) {
    if (store::OffsetAt(table, k) == offset) return true;
  }
  return false;
}

}  // namespace

bool OnlineDeleteDialog(InputContext& context) {
  if (context.resources == nullptr || context.lastSelected.kind != kKindMain) return false;
  const auto record = FindTableRecord(context, context.lastSelected.record, kMainOnly);
  if (!record || !StillListed(*record->table, record->entry.offset)) return false;
  const bool deleted = (record->entry.Flags() & store::kDeletedFlag) != 0;
  std::u16string text = u"编码: " + store::UnpackCodeText(record->entry.code);
  text += u"\r\n词条: " + platform::Utf8ToUtf16(record->entry.PhraseText());
  text += deleted ? u"\r\n\r\n该词条已被删除，是否取消删除?" : u"\r\n\r\n是否删除这个词条?";
  if (context.desktop == nullptr) return true;
  const platform::MessageBoxAnswer answer = context.desktop->ShowMessageBoxWithIcon(
      text, u"操作提示", platform::MessageBoxStyle::YesNo, platform::MessageBoxIcon::Question);
  if (answer == platform::MessageBoxAnswer::Yes) {
    store::SetEntryDeleted(*record->table, record->entry, !deleted);
  }
  return true;
}

}  // namespace kal::engine
