// The host-session tests' data folder: the shipped config.ksc and a main.kmg of a handful of
// entries (no temp.kmg), written by the support library, and typed with its Typist.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "host/sim/host_simulation.h"
#include "tests/support/support.h"

namespace kal::host::test {

using kal::test::DataFolder;
using kal::test::Typist;
using kal::test::Word;

// Entries with distinct order values so that the order of candidates is known: earlier
// entries of one code come first.
inline std::vector<Word> DefaultEntries() {
  return {
      {u"a", u"啊", 900},          {u"a", u"阿", 800},  {u"ab", u"呵", 700},
      {u"nihk", u"你好", 900},     {u"wo", u"我", 900}, {u"wo", u"窝", 800},
      {u"zgrm", u"中国人民", 900}, {u"uu", u"唯", 900},  // the only entry of uu
  };
}

// A fresh folder with the shipped settings and main.kmg of the entries.
inline DataFolder SessionFolder(const std::vector<Word>& entries = DefaultEntries()) {
  DataFolder folder;
  folder.Settings().Main(entries);
  EXPECT_TRUE(folder.Ok()) << folder.Error();
  return folder;
}

}  // namespace kal::host::test
