/*
 * Writes the files of a data folder one after another and stops at the first failure, whose file
 * and step go into the error text through Fail. Files written before that point stay on disk, and
 * the report and word counts filled so far stay in the returned result. The main table comes first
 * and takes two steps, build and sign; ok turns true after the last write has succeeded.
 */
#include "tabletools/data_folder.h"

#include "settings/default_settings.h"
#include "store/new_table.h"
#include "tabletools/word_list_build.h"

namespace kal::tabletools {

namespace {

DataFolderResult Fail(DataFolderResult result, const platform::Path& file, const char* what) {
  result.ok = false;
  result.error = "cannot " + std::string(what) + " " + file.string();
  return result;
}

}  // namespace

DataFolderResult CreateDataFolder(const platform::Path& folder, DataFolderInputs inputs,
                                  const ProgressFn& mainProgress) {
  DataFolderResult result;
  if (!platform::CreateDirectories(folder)) return Fail(std::move(result), folder, "create");

  const platform::Path main = folder / "main.kmg";
  // BuildMainTable gives 0 both when no table came out of the text and when the file could not be
  // written, so the message can only suggest a cause.
  if (BuildMainTable(std::move(inputs.mainTableText), main, mainProgress, &result.mainReport) ==
      0) {
    return Fail(std::move(result), main, "build (no usable entry in the table text?)");
  }
  // The signature is written into the finished file, so this has to follow the build.
  if (!StampMainTableSignature(main)) return Fail(std::move(result), main, "sign");

  const struct {
    const char* name;
    std::vector<MapPair>* pairs;
  } maps[] = {{"danzi.kmi", &inputs.readingInitials},
              {"traditional.kms", &inputs.toTraditional},
              {"simplified.kms", &inputs.toSimplified}};
  for (const auto& map : maps) {
    const platform::Path path = folder / map.name;
    // The pairs are moved out of inputs, which this function owns by value; a list is empty or
    // unspecified after its turn.
    if (!platform::WriteFileBytes(path, MakeStringMapImage(std::move(*map.pairs)))) {
      return Fail(std::move(result), path, "write");
    }
  }

  const platform::Path engl = folder / "engl.kmg";
  const WordListBuild english = BuildWordListTable(inputs.englishWords, engl);
  if (!english.ok) return Fail(std::move(result), engl, "build");
  result.englishWords = english.words;
  const platform::Path sysl = folder / "sysl.kmg";
  const WordListBuild association = BuildWordListTable(inputs.associationWords, sysl);
  if (!association.ok) return Fail(std::move(result), sysl, "build");
  result.associationWords = association.words;

  const platform::Path temp = folder / "temp.kmg";
  if (!store::CreateEmptyTempTable(temp)) return Fail(std::move(result), temp, "write");
  const platform::Path config = folder / "config.ksc";
  if (!settings::WriteDefaultContainer(config)) return Fail(std::move(result), config, "write");
  result.ok = true;
  return result;
}

}  // namespace kal::tabletools
