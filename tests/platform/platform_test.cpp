/*
 * Exercises the platform layer against the real system: actual files in temporary folders, shared
 * mappings, the dynamic loader and forked processes. Text conversion and module loading are
 * checked alone, while the mapping tests first write a file and then open it, since a mapping
 * needs existing bytes. The registry tests point an environment variable at their own folder
 * before the first call and remove it at the end, because it is state shared by the whole process.
 * The lock test combines the parts: children map one file and count in it under the lock, and the
 * parent reads the file once they have exited.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/lock.h"
#include "platform/mapped_file.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "tests/support/temp_dir.h"

namespace kal::platform {
namespace {

TEST(Text, RoundTripsAndReplacesInvalid) {
  // The last character lies beyond U+FFFF and takes two UTF-16 units, so the round trip covers
  // surrogate pairs as well as one-unit characters.
  const std::u16string text = u"a\u4F60\U0001F600";
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
  EXPECT_EQ(Utf16ToUtf8(u"\u4F60"), "\xE4\xBD\xA0");
  // The literal is split because a hex escape takes in every hex digit that follows, and the b
  // would become part of \x80. C0 80 is an overlong form and not valid UTF-8; each of its bytes
  // gives one replacement character.
  EXPECT_EQ(Utf8ToUtf16("a\xC0\x80"
                        "b"),
            u"a\uFFFD\uFFFDb");
  EXPECT_EQ(Utf8ToUtf16("\xE4\xBD"), u"\uFFFD\uFFFD");  // truncated sequence
  // ED A0 80 would decode to U+D800, half of a surrogate pair, which UTF-8 does not permit
  // although the byte pattern looks regular.
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));            // encoded surrogate
  EXPECT_TRUE(IsValidUtf8("plain \xE4\xBD\xA0"));
}

TEST(LoadedModule, FindsExportsAndIsEmptyForMissingOrForeignFiles) {
  // A bare library name leaves the search to the system loader, unlike the full paths used below.
  const LoadedModule math(Path("libm.so.6"));
  ASSERT_TRUE(math.Loaded());
  EXPECT_NE(math.Find("cos"), nullptr);
  EXPECT_EQ(math.Find("kal_no_such_export"), nullptr);

  test::TempDir dir;
  const LoadedModule missing(dir / "none.so");
  EXPECT_FALSE(missing.Loaded());
  // Find may be called on a module that failed to load and then gives null, so callers can check
  // the result of Find alone.
  EXPECT_EQ(missing.Find("cos"), nullptr);
  // A Windows library, as the document plug-in is, never loads here.
  const Path foreign = dir / "lexhook.dll";
  ASSERT_TRUE(WriteFileBytes(foreign, std::vector<uint8_t>{'M', 'Z', 0x90, 0}));
  EXPECT_FALSE(LoadedModule(foreign).Loaded());
}

TEST(MappedFile, GrowKeepsDataAndZeroFillsAndOthersSeeWrites) {
  test::TempDir dir;
  const Path path = dir / "t.bin";
  const std::vector<uint8_t> bytes{1, 2, 3, 4};
  ASSERT_TRUE(WriteFileBytes(path, bytes));
  MappedFile a, b;
  ASSERT_TRUE(a.Open(path));
  ASSERT_TRUE(b.Open(path));
  ASSERT_TRUE(a.Grow(8192));
  EXPECT_EQ(a.Size(), 8192u);
  EXPECT_EQ(a.Data()[3], 4);
  // The last byte of the enlarged file stands for the whole new part, which must read as zero.
  EXPECT_EQ(a.Data()[8191], 0);
  a.Data()[0] = 9;
  EXPECT_EQ(b.Data()[0], 9);  // same pages
  // Size is the length of this object's own view and stays at 4 when another mapping grows the
  // file. CurrentFileSize shows the new length, and until Remap succeeds the bytes past the old
  // view must not be touched through b.
  EXPECT_EQ(b.Size(), 4u);
  EXPECT_EQ(b.CurrentFileSize(), 8192u);
  ASSERT_TRUE(b.Remap());
  EXPECT_EQ(b.Size(), 8192u);
}

TEST(MappedFile, MissingOrEmptyFileFails) {
  test::TempDir dir;
  MappedFile m;
  EXPECT_FALSE(m.Open(dir / "none"));
  ASSERT_TRUE(WriteFileBytes(dir / "empty", {}));
  // A mapping of length zero is not possible, so an empty file fails like a missing one and leaves
  // the object closed.
  EXPECT_FALSE(m.Open(dir / "empty"));
  EXPECT_FALSE(m.IsOpen());
}

TEST(Registry, FileBackedValues) {
  test::TempDir dir;
  setenv("KALIME_REGISTRY_DIR", dir.Path().c_str(), 1);
  const std::u16string key = u"Software\\KalidoIME3\\{3C7A1F52-9B64-4E0D-A815-62F0C4D9B7E3}";
  EXPECT_FALSE(RegReadString(RegistryRoot::LocalMachine, key, u"IMEName"));
  ASSERT_TRUE(RegWriteString(RegistryRoot::LocalMachine, key, u"IMEName", u"竹影输入法", false));
  // The value was written as IMEName and is read as imename: names match regardless of case, as in
  // the Windows registry.
  EXPECT_EQ(RegReadString(RegistryRoot::LocalMachine, key, u"imename"), u"竹影输入法");
  ASSERT_TRUE(RegWriteDword(RegistryRoot::CurrentUser, key, u"Features", 0x100));
  EXPECT_EQ(RegReadDword(RegistryRoot::CurrentUser, key, u"Features"), 0x100u);
  EXPECT_FALSE(RegReadString(RegistryRoot::CurrentUser, key, u"Features"));  // wrong type
  // Writing the value deeper down is enough for the parent key to exist, and key names ignore case
  // as well.
  EXPECT_TRUE(RegKeyExists(RegistryRoot::LocalMachine, u"software\\kalidoime3"));
  EXPECT_FALSE(RegKeyExists(RegistryRoot::LocalMachine, u"Software\\..\\x"));
  EXPECT_TRUE(RegDeleteTree(RegistryRoot::LocalMachine, u"Software\\KalidoIME3"));
  // Deleting the parent must also take the subkey that held the value.
  EXPECT_FALSE(RegReadString(RegistryRoot::LocalMachine, key, u"IMEName"));
  unsetenv("KALIME_REGISTRY_DIR");
}

// Binary values come back whole when they fit the reader's buffer, and not at all otherwise.
TEST(Registry, FileBackedBinaryValues) {
  test::TempDir dir;
  setenv("KALIME_REGISTRY_DIR", dir.Path().c_str(), 1);
  const std::u16string key = u"Software\\Kalido Text Service";
  // The zero in the middle would cut the value short if it were handled as a string.
  const std::vector<uint8_t> bytes = {1, 2, 3, 0, 5};
  EXPECT_FALSE(RegReadBinary(RegistryRoot::CurrentUser, key, u"Value", 16));
  ASSERT_TRUE(RegWriteBinary(RegistryRoot::CurrentUser, key, u"Value", bytes));
  // A limit of exactly 5 still fits the 5 bytes. With 4 the result is empty, not the first 4
  // bytes.
  EXPECT_EQ(RegReadBinary(RegistryRoot::CurrentUser, key, u"value", 5), bytes);
  EXPECT_EQ(RegReadBinary(RegistryRoot::CurrentUser, key, u"Value", 16), bytes);
  EXPECT_FALSE(RegReadBinary(RegistryRoot::CurrentUser, key, u"Value", 4));
  ASSERT_TRUE(RegWriteBinary(RegistryRoot::CurrentUser, key, u"Value", {}));
  // A value of zero length is present and differs from a missing one, which gave no result at the
  // start of the test.
  EXPECT_EQ(RegReadBinary(RegistryRoot::CurrentUser, key, u"Value", 4), std::vector<uint8_t>{});
  unsetenv("KALIME_REGISTRY_DIR");
}

// Several processes bump a counter in a shared mapping under the lock; none is lost.
TEST(CrossProcessLock, SerialisesProcesses) {
  test::TempDir dir;
  const Path path = dir / "counter.bin";
  ASSERT_TRUE(WriteFileBytes(path, std::vector<uint8_t>(8, 0)));
  constexpr int kProcs = 4, kRounds = 2000;
  for (int p = 0; p < kProcs; ++p) {
    // The child opens its own lock and mapping after the fork, so the processes share the file
    // alone, as unrelated programs would.
    if (fork() == 0) {
      MappedFile m;
      CrossProcessLock lock(path);
      if (!m.Open(path)) _exit(1);
      for (int i = 0; i < kRounds; ++i) {
        ScopedLock guard(lock);
        // volatile makes each round really load from and store to the shared page; otherwise the
        // compiler could keep the count in a register.
        volatile uint32_t* counter = reinterpret_cast<uint32_t*>(m.Data());
        uint32_t v = *counter;
        // Pausing between the read and the write gives the other processes time to interfere, so a
        // lock that did not exclude them would lose counts. It happens in 32 of the 2000 rounds,
        // which keeps the test short.
        if (i % 64 == 0) usleep(1);
        *counter = v + 1;
      }
      // _exit ends the child at once; a normal return would let it carry on with the parent's
      // remaining tests.
      _exit(0);
    }
  }
  for (int p = 0; p < kProcs; ++p) {
    int status = 0;
    // Every child has to be collected before the file is read, or the total could be taken too
    // early. A child that failed to open the file reports it here through its exit code.
    wait(&status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto bytes = ReadFileBytes(path);
  ASSERT_TRUE(bytes);
  uint32_t total = 0;
  std::memcpy(&total, bytes->data(), 4);
  EXPECT_EQ(total, static_cast<uint32_t>(kProcs * kRounds));
}

}  // namespace
}  // namespace kal::platform
