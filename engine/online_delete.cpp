// "在线删词": delete, or bring back, the main.kmg entry that was committed last.
#include <string>

#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/learning.h"
#include "engine/learning_records.h"
#include "platform/desktop.h"
#include "platform/text.h"
#include "store/changes.h"

namespace kal::engine {

bool OnlineDeleteDialog(InputContext& context) {
  if (context.resources == nullptr || context.lastSelectedKind != kKindMain) return false;
  // The remembered record is used only while it still lies inside this view of main.kmg.
  const auto record = FindTableRecord(context, context.lastSelectedRecord, false);
  if (!record) return false;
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
