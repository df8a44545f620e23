// SetSoftKeyboardLayout's toggle rules, the label copy and the three drivers.
#include <algorithm>
#include <iterator>

#include "engine/modes/modes.h"
#include "tests/engine/engine_fixture.h"

namespace kal::engine::test {
namespace {

class SoftKeyboardStateTest : public EngineTest {
 protected:
  void SetUp() override {
    WriteWords({{u"a", u"工"}});
    Open();
  }
  bool On() { return (C().modes & kModeSoftKeyboard) != 0; }
  bool LabelsAre(int layout) {
    const SoftKeyboardLayout* keys = FindSoftKeyboardLayout(layout);
    return std::equal(std::begin(keys->keys), std::end(keys->keys),
                      std::begin(C().softKeyboardLabels), [](SoftKeyPair a, SoftKeyPair b) {
                        return a.normal == b.normal && a.shifted == b.shifted;
                      });
  }
  bool LabelsEmpty() {
    return std::all_of(std::begin(C().softKeyboardLabels), std::end(C().softKeyboardLabels),
                       [](SoftKeyPair p) { return p.normal == 0 && p.shifted == 0; });
  }
};

TEST_F(SoftKeyboardStateTest, TogglesWithoutTheFlagAndSwitchesWithIt) {
  struct Step {
    int layout;
    bool explicitFlag;
    int expected;  // 0: off
  };
  const Step steps[] = {
      {5, true, 5},    // a menu entry
      {0, false, 0},   // the status bar button closes an open keyboard
      {0, false, 5},   // and opens it again with the last layout used
      {0, true, 0},    // the close button and "关闭软键盘" switch off
      {0, true, 0},    // and stay off
      {-1, false, 5},  // a negative layout toggles, flag or not
      {-1, true, 0},   //
      {13, true, 13},  //
      {14, true, 0},   // beyond the last ("软键盘切换" from 13)
      {22, true, 0},   // "skbd(" sends 22
      {0, false, 13},  //
      {1, false, 1},   // a layout chosen without the flag is still chosen
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.layout << (s.explicitFlag ? " explicit" : ""));
    SetSoftKeyboardLayout(C(), s.layout, s.explicitFlag);
    EXPECT_EQ(On(), s.expected != 0);
    EXPECT_EQ(C().softKeyboardLayout, s.expected);
    if (s.expected != 0) {
      EXPECT_TRUE(LabelsAre(s.expected));
    } else {
      EXPECT_TRUE(LabelsEmpty());
    }
  }
}

TEST_F(SoftKeyboardStateTest, WindowCommandAndActionsDriveIt) {
  RunWindowCommand(C(), 513, 4, 1);
  EXPECT_EQ(C().softKeyboardLayout, 4);
  EXPECT_EQ(C().softKeyboardLabels[1].normal, u'ㄅ');
  SetPending(0, settings::kActionSoftKeyboard);
  RunKeyAction(C());
  EXPECT_EQ(C().softKeyboardLayout, 5);
  EXPECT_EQ(C().softKeyboardLabels[15].normal, u'ā');
  // "清除输入" with no composition switches it off, without the flag.
  SetPending(0, settings::kActionClearInput);
  EXPECT_TRUE(RunKeyAction(C()).handled);
  EXPECT_FALSE(On());
  RunWindowCommand(C(), 513, 0, 0);
  EXPECT_EQ(C().softKeyboardLayout, 5);
}

TEST_F(SoftKeyboardStateTest, HostKindsRememberTheirOwnLastLayout) {
  SetSoftKeyboardLayout(C(), 7, true);
  SetSoftKeyboardLayout(C(), 0, true);
  C().tsfHost = true;
  SetSoftKeyboardLayout(C(), 9, true);
  SetSoftKeyboardLayout(C(), 0, true);
  C().tsfHost = false;
  SetSoftKeyboardLayout(C(), 0, false);
  EXPECT_EQ(C().softKeyboardLayout, 7);
  SetSoftKeyboardLayout(C(), 0, true);
  C().tsfHost = true;
  SetSoftKeyboardLayout(C(), 0, false);
  EXPECT_EQ(C().softKeyboardLayout, 9);
}

}  // namespace
}  // namespace kal::engine::test
