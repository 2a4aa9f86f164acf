// Keyboard macros: recording and playing through the application's event
// fetch, and the buffer's stored form.
#include <gtest/gtest.h>

#include <vector>

#include "core/registry.h"
#include "core/streams.h"
#include "platform/keycodes.h"
#include "shell/cmdline/macros.h"
#include "shell/config/config.h"
#include "shell/registry.h"
#include "shell/tests/appkit.h"
#include "ui/screen/drivers.h"

namespace qor {
namespace {

using test::AppTest;

// The keys that reach the views, with their shift bytes.
struct TypedKey {
  uint32_t Code;
  uint8_t Shift;
  // Lets EXPECT_EQ compare single keys and whole vectors, the code and the shift byte together.
  bool operator==(const TypedKey&) const = default;
};

// Sends scripted keys through the application's GetEvent and looks at what is left for the views.
// Key, Record and Play only queue a key at a delay from now; nothing is recorded or played until
// Keys fetches the events.
class MacroTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // The macro keys work only with this bit set; one test below clears it again.
    SystemSetup.Options |= 0x10;
  }
  // The key events the application's fetch gives for ForMs.
  std::vector<TypedKey> Keys(int64_t ForMs) {
    std::vector<TypedKey> out;
    const int64_t until = Con.Now() + ForMs;
    Con.Wake(until);
    // The console's clock ends the loop, not the number of keys, so even a macro that repeats
    // without end stops at the given time. Events other than keys are fetched and dropped.
    while (Con.Now() < until) {
      TEvent e;
      App->GetEvent(e);
      if (e.What == evKeyDown) out.push_back({e.Key.KeyCode, e.Key.ShiftByte});
    }
    return out;
  }
  // Alt+Shift+N records, Ctrl+Alt+N plays.
  void Record(int64_t At, int N) { Key(At, static_cast<os::PcKey>(static_cast<int>(os::PcKey::D1) + N - 1), os::kModAlt | os::kModShift); }
  // N counts from 1: for 3 the code is that of D1 plus 2.
  void Play(int64_t At, int N) { Key(At, static_cast<os::PcKey>(static_cast<int>(os::PcKey::D1) + N - 1), os::kModAlt | os::kModCtrl); }
};

const uint32_t kA = os::KeyCodeOf(os::PcKey::A), kB = os::KeyCodeOf(os::PcKey::B);
const uint32_t kShiftC = os::KeyCodeOf(os::PcKey::C, os::kModShift);

TEST_F(MacroTest, RecordedKeysPlayBackWithTheirShiftState) {
  Record(10, 3);
  Key(20, os::PcKey::A);
  Key(30, os::PcKey::C, os::kModShift);
  Key(40, os::PcKey::B);
  // The same key that started the recording ends it.
  Record(50, 3);
  const std::vector<TypedKey> typed = Keys(100);
  ASSERT_EQ(typed.size(), 3u);  // the macro keys themselves reach nobody
  EXPECT_FALSE(AppState.Recording);
  Play(10, 3);
  const std::vector<TypedKey> played = Keys(100);
  ASSERT_EQ(played.size(), 3u);
  EXPECT_EQ(played[0], (TypedKey{kA, 0}));
  EXPECT_EQ(played[1], (TypedKey{kShiftC, kbLeftShift}));  // the program sees the key shifted
  EXPECT_EQ(played[2], (TypedKey{kB, 0}));
  EXPECT_FALSE(AppState.Playing);
}

// Started twice in a row, a macro plays again and again while Ctrl is
// held; Esc stops it.
TEST_F(MacroTest, PlayedTwiceInARowItLoopsWhileCtrlIsHeld) {
  Record(10, 5);
  Key(20, os::PcKey::A);
  Record(30, 5);
  Play(40, 5);
  EXPECT_EQ(Keys(100).size(), 2u);  // a recorded, then played once
  Play(10, 5);
  // Con.Shift takes a time on the console's clock, while Key and Play take a delay from now.
  Con.Shift(Con.Now() + 5, os::kShCtrl | os::kShLeftCtrlDown);
  // The macro holds a single key, so more than ten keys within 50 ms can only come from repeated
  // playing.
  EXPECT_GT(Keys(50).size(), 10u);
  EXPECT_TRUE(AppState.Playing);
  Key(10, os::PcKey::Esc);
  // The keys are thrown away: the loop may go on giving some until Esc arrives at 10 ms.
  Keys(20);
  EXPECT_FALSE(AppState.Playing);
  // Another key between the two starts: played once, even with Ctrl held.
  Key(10, os::PcKey::B);
  Play(20, 5);
  // The two are the typed B and one played A; a loop would give many more.
  EXPECT_EQ(Keys(100).size(), 2u);
  EXPECT_FALSE(AppState.Playing);
}

TEST_F(MacroTest, WithoutTheSettingTheMacroKeysDoNothing) {
  SystemSetup.Options &= ~0x10;
  Record(10, 1);
  Key(20, os::PcKey::A);
  Record(30, 1);
  Play(40, 1);
  EXPECT_EQ(Keys(100), (std::vector<TypedKey>{{kA, 0}}));
  // With the setting off not even the slots are created.
  EXPECT_EQ(AppState.MacroSlots, nullptr);
}

TEST_F(MacroTest, ARecordingReplacesTheSlotsMacro) {
  Record(10, 2);
  Key(20, os::PcKey::A);
  Record(30, 2);
  Record(40, 2);
  Key(50, os::PcKey::B);
  Record(60, 2);
  Play(70, 2);
  const std::vector<TypedKey> keys = Keys(200);
  // Typed A, typed B and one played B. Had the second recording been added to the first, A and B
  // would be played and the count would be 4.
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[2].Code, kB);
}

// ---------------------------------------------------------------- the buffer

class MacroBufferTest : public testing::Test {
 protected:
  void SetUp() override {
    // The types must be registered before a stream can turn a stored type number back into an
    // object.
    RegisterCoreTypes();
    RegisterShellTypes();
  }
  // A stored form: the limit, the count and the entries.
  static std::string Form(uint16_t Limit, uint16_t Count, int Entries) {
    // Count and Entries are separate so that a form can claim more entries than it holds.
    Local<TMemoryStream> m;
    m.WriteNum<int32_t>(TMacroBuffer::TypeNumber);
    m.WriteNum(Limit);
    m.WriteNum(Count);
    for (int i = 0; i < Entries; ++i) m.WriteNum<uint32_t>(0x00021E61u + static_cast<uint32_t>(i));
    std::string bytes(static_cast<std::size_t>(m.GetSize()), '\0');
    // Writing leaves the position at the end; without going back there would be nothing to read.
    m.Seek(0);
    m.Read(bytes.data(), bytes.size());
    return bytes;
  }
  // The caller owns the object returned. Status is taken before the local stream goes away, so a
  // failed load can be told from a good one.
  static TBaseObject* Read(const std::string& Bytes, int32_t& Status) {
    Local<TMemoryStream> m;
    m.Write(Bytes.data(), Bytes.size());
    m.Seek(0);
    TBaseObject* o = m.Get();
    Status = m.Status;
    return o;
  }
};

TEST_F(MacroBufferTest, GrowsByTenAndSurvivesAStoreAndLoad) {
  Local<TMacroBuffer> b;
  // The shift byte runs through 0 to 3, so neighbouring entries differ. Room is added in tens, and
  // 25 keys therefore end with a limit of 30.
  for (int i = 0; i < 25; ++i) ASSERT_TRUE(b.Add(os::KeyCodeOf(os::PcKey::A), static_cast<uint8_t>(i & 3)));
  EXPECT_EQ(b.Count, 25);
  EXPECT_EQ(b.Limit, 30);
  Local<TMemoryStream> m;
  m.Put(&b);
  m.Seek(0);
  Owned<TMacroBuffer> back(dynamic_cast<TMacroBuffer*>(m.Get()));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->Count, 25);
  EXPECT_EQ(back->Limit, 30);
  for (int i = 0; i < 25; ++i) {
    EXPECT_EQ(back->Keys[i], b.Keys[i]);
    EXPECT_EQ(back->Get(i), os::ComposeKeyCode('a', 0x1E, static_cast<uint8_t>(i & 3)));
    // Get leaves the shift byte in the global ShiftState, so this check has to follow the call
    // above; for entry 6 it is 2.
    EXPECT_EQ(ShiftState, i & 3);
  }
}

TEST_F(MacroBufferTest, HoldsAtMost65530Keys) {
  int32_t status = 0;
  // Starts from a stored buffer with limit 65520 and 65519 keys. The first Add fills it, the
  // second has to grow it by ten to exactly 65530, and the eleventh takes the last place.
  Owned<TMacroBuffer> b(dynamic_cast<TMacroBuffer*>(Read(Form(kMaxMacroKeys - 10, kMaxMacroKeys - 11, kMaxMacroKeys - 11), status)));
  ASSERT_TRUE(b);
  for (int i = 0; i < 11; ++i) EXPECT_TRUE(b->Add(os::kbEnter, 0)) << i;
  EXPECT_EQ(b->Count, kMaxMacroKeys);
  // A refused key must leave the count and the limit as they were.
  EXPECT_FALSE(b->Add(os::kbEnter, 0));
  EXPECT_EQ(b->Count, kMaxMacroKeys);
  EXPECT_EQ(b->Limit, kMaxMacroKeys);
  // The entry has more above its low 16 bits, so only those are compared with the key.
  EXPECT_EQ(b->Keys[kMaxMacroKeys - 1] & 0xFFFF, os::kbEnter);
}

TEST_F(MacroBufferTest, ADamagedStoredBufferMakesNone) {
  const struct {
    const char* What;
    std::string Bytes;
  } cases[] = {
      {"more entries than room", Form(10, 11, 11)},
      {"a limit beyond the largest buffer", Form(65535, 1, 1)},
      {"entries missing", Form(10, 5, 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    int32_t status = 0;
    TBaseObject* o = Read(c.Bytes, status);
    EXPECT_EQ(o, nullptr);
    // EXPECT_EQ goes on after a failure, so an object that was made after all is released here.
    FreeObject(o);
    EXPECT_NE(status, stOk);
  }
  int32_t status = 0;
  // The counterpart to the first case: a count equal to the limit is still valid, one more is not.
  Owned<TBaseObject> good(Read(Form(10, 10, 10), status));
  EXPECT_TRUE(good);
  EXPECT_EQ(status, stOk);
}

}  // namespace
}  // namespace qor
