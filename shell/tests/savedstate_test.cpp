// The saved-state view's blocks, the tool-state blocks, the archive-temp
// fields with their trailer, and stored rectangles fitted to the desktop.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <numeric>
#include <string>
#include <vector>

#include "core/fileapi.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/registry.h"
#include "core/streams.h"
#include "platform/fs.h"
#include "platform/osfile.h"
#include "shell/base/seams.h"
#include "shell/config/config.h"
#include "shell/gadgets/calendar.h"
#include "shell/registry.h"
#include "shell/tests/configkit.h"
#include "shell/windows/savedstate.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {
namespace {

using test::ConfigTest;

// Fills a block with consecutive bytes from Start, wrapping from 255 to 0, so a different Start
// per block makes swapped or shifted blocks show up in a comparison.
template <std::size_t N>
void Pattern(std::array<uint8_t, N>& A, uint8_t Start) {
  std::iota(A.begin(), A.end(), Start);
}

// The state under test lives in globals, so each test has to leave them empty for the next one.
class SavedStateTest : public ConfigTest {
 protected:
  void SetUp() override {
    ConfigTest::SetUp();
    // The stream tests write an object with Put and have Get rebuild it, which works only for
    // registered types, so both registrations come before the test body.
    RegisterCoreTypes();
    RegisterShellTypes();
  }
  void TearDown() override {
    // A load keeps a list that is already there, so one left behind would hide what the next test
    // reads.
    FreeAndClear(TempDriveFiles);
    FreeAndClear(TempDriveCompanion);
    // The constructor puts the view into this global, so a test that ends with a view still alive
    // can leave it to be freed here.
    FreeAndClear(SavedStateView);
    ViewerSearchRec = {}, EditorSearchRec = {}, ViewerWindowSettings = {}, ViewerWindowSetting = {};
    ToolState = TToolStateBlocks();
    ConfigTest::TearDown();
  }
};

// The caller owns the list and the heap copies NewStr makes; the tests hand it to a global that
// FreeAndClear empties.
TCollection* ListOf(std::initializer_list<const char*> Items) {
  auto* c = new TUnsortedStringCollection(4, 4);
  for (const char* i : Items) c->Insert(NewStr(i));
  return c;
}
// A null list gives an empty vector, so a list that was not loaded fails the comparison instead of
// crashing the test.
std::vector<std::string> Items(TCollection* C) {
  std::vector<std::string> out;
  for (int32_t i = 0; C && i < C->Count; ++i) out.emplace_back(PStrView(static_cast<PString>(C->At(i))));
  return out;
}

TEST_F(SavedStateTest, TheBlocksComeBackWithTheirPointersNil) {
  Pattern(ViewerSearchRec, 1);
  Pattern(EditorSearchRec, 2);
  Pattern(ViewerWindowSettings, 3);
  Pattern(ViewerWindowSetting, 4);
  TempDriveFiles = ListOf({"H:\\A", "H:\\B"});
  TempDriveCompanion = ListOf({"x"});
  auto viewer = ViewerSearchRec;
  auto editor = EditorSearchRec;
  // The last four bytes of both search records are the pointers of the test's name. The expected
  // copies have them zeroed, while the globals keep the pattern until they are stored.
  std::fill(viewer.end() - 4, viewer.end(), 0);
  std::fill(editor.end() - 4, editor.end(), 0);
  const auto settings = ViewerWindowSettings;
  const auto setting = ViewerWindowSetting;

  Local<TMemoryStream> s;
  auto* view = new TSavedStateView;
  EXPECT_EQ(SavedStateView, view);
  EXPECT_FALSE(view->State & sfVisible);
  s.Put(view);
  // Freeing the view has to clear the global as well, which the next line checks; the blocks are
  // separate globals and outlive it.
  FreeObject(view);
  EXPECT_EQ(SavedStateView, nullptr);
  // Everything is wiped before the load, so the values compared below can only come from the
  // stream.
  ViewerSearchRec = {}, EditorSearchRec = {}, ViewerWindowSettings = {}, ViewerWindowSetting = {};
  FreeAndClear(TempDriveFiles);
  FreeAndClear(TempDriveCompanion);

  s.Seek(0);
  TBaseObject* got = s.Get();
  ASSERT_EQ(s.Status, stOk);
  // Position equal to size means the load consumed all that Put wrote, neither more nor less.
  EXPECT_EQ(s.GetPos(), s.GetSize());
  EXPECT_EQ(got, SavedStateView);
  EXPECT_EQ(ViewerSearchRec, viewer);
  EXPECT_EQ(EditorSearchRec, editor);
  EXPECT_EQ(ViewerWindowSettings, settings);
  EXPECT_EQ(ViewerWindowSetting, setting);
  EXPECT_EQ(Items(TempDriveFiles), (std::vector<std::string>{"H:\\A", "H:\\B"}));
  EXPECT_EQ(Items(TempDriveCompanion), std::vector<std::string>{"x"});

  // Lists already there are kept, and a second view replaces the first.
  FreeAndClear(TempDriveCompanion);
  // The stored list {"x"} must still be read past although "mine" stays; otherwise the position
  // check below would fail.
  TempDriveCompanion = ListOf({"mine"});
  s.Seek(0);
  TBaseObject* again = s.Get();
  EXPECT_EQ(s.GetPos(), s.GetSize());
  EXPECT_EQ(again, SavedStateView);
  EXPECT_EQ(Items(TempDriveCompanion), std::vector<std::string>{"mine"});
  // Only the second view is freed here, since its load already freed the first; freeing got as
  // well would be a double free.
  FreeObject(again);
  (void)got;  // freed by the second load
}

// The view's own fields, then the blocks written by hand.
class Blocks {
 public:
  // Load reads the fields of the plain view before the first tag, so they are written by the
  // constructor, ahead of any Block call.
  Blocks() {
    Local<TView> v(TRect{});
    v.Store(S);
  }
  // Writes a 16-bit tag, a 16-bit length and the bytes. Length replaces only the stored number,
  // not what is written: Block(222, {1, 2}, 600) claims 600 bytes and supplies 2. With -1 the true
  // size is stored.
  Blocks& Block(uint16_t Tag, std::vector<uint8_t> Bytes, int Length = -1) {
    S.WriteNum<uint16_t>(Tag);
    S.WriteNum<uint16_t>(static_cast<uint16_t>(Length < 0 ? Bytes.size() : Length));
    S.Write(Bytes.data(), Bytes.size());
    return *this;
  }
  // Call it once, after the last Block: tag 0 ends the list and has no length of its own. The
  // stream comes back rewound and belongs to this object, so the reference is good only while the
  // Blocks lives.
  TMemoryStream& End() {
    S.WriteNum<uint16_t>(0);
    S.WriteNum<uint32_t>(0xDEADBEEF);  // what follows the view
    S.Seek(0);
    return S;
  }
  Local<TMemoryStream> S;
};

TEST_F(SavedStateTest, StoredLengthsAreOutsideInput) {
  std::vector<uint8_t> twenty(20), three = {7, 8, 9};
  // The values are 100 to 119; the place for tag 444 holds eight bytes, so 100 to 107 arrive and
  // the other twelve are skipped.
  std::iota(twenty.begin(), twenty.end(), 100);
  Blocks b;
  b.Block(999, {1, 2, 3, 4, 5})         // unknown: skipped
      .Block(444, twenty)               // longer than its place: the place's bytes, the rest skipped
      .Block(555, three);               // shorter: what it holds
  TMemoryStream& s = b.End();
  // The stream was written by hand without a type record, so the view is made directly and Load is
  // called on it instead of going through Get.
  auto* v = new TSavedStateView(kLoadTag);
  v->Load(s);
  EXPECT_EQ(SavedStateView, v);
  EXPECT_EQ(s.Status, stOk);
  // Reading the marker next proves that the load stopped right behind tag 0, with the unknown and
  // the overlong block skipped by their full stored lengths.
  EXPECT_EQ(s.ReadNum<uint32_t>(), 0xDEADBEEFu);
  EXPECT_EQ(ViewerWindowSetting, (std::array<uint8_t, 8>{100, 101, 102, 103, 104, 105, 106, 107}));
  // Bytes 7, 8, 9 fill indexes 0 to 2, and index 3 keeps the zero it had before the load.
  EXPECT_EQ(ViewerWindowSettings[2], 9);
  EXPECT_EQ(ViewerWindowSettings[3], 0);

  // A block that runs past the end is a read error, and the reading ends.
  Blocks cut;
  cut.Block(222, {1, 2}, 600);
  // S is taken directly, because End would add a terminator and a marker behind the short block.
  TMemoryStream& c = cut.S;
  c.Seek(0);
  auto* w = new TSavedStateView(kLoadTag);
  w->Load(c);  // the first one goes
  EXPECT_EQ(SavedStateView, w);
  EXPECT_NE(c.Status, stOk);
}

TEST_F(SavedStateTest, ToolStateBlocksRunToTheEndAndADamagedOneEndsTheReading) {
  Pattern(ToolState.CharTablePos, 1);
  CalendarPos = TPoint{7, 9};
  Pattern(ToolState.FindFileOptions, 3);
  ToolState.CharTableSetting[0] = 0x42;
  const TToolStateBlocks stored = ToolState;
  Local<TMemoryStream> s;
  StoreToolState(s);
  // Nine blocks, each with a 4-byte tag and a 4-byte length, make 72 bytes of headers; the nine
  // payloads add 671, so 743 in all. There is no end tag.
  EXPECT_EQ(s.GetSize(), 9 * 8 + 8 + 8 + 8 + 1 + 16 + 8 + 8 + 6 + 608);
  ToolState = TToolStateBlocks();
  // CalendarPos is stored with the tool state but is a global outside ToolState, so it needs its
  // own reset.
  CalendarPos = TPoint{};
  s.Seek(0);
  LoadToolState(s);
  EXPECT_EQ(s.Status, stOk);
  EXPECT_EQ(CalendarPos, (TPoint{7, 9}));
  EXPECT_EQ(ToolState.CharTablePos, stored.CharTablePos);
  EXPECT_EQ(ToolState.FindFileOptions, stored.FindFileOptions);
  EXPECT_EQ(ToolState.CharTableSetting, stored.CharTableSetting);

  // An unknown tag is skipped; a length that runs past the end stops the
  // loop (no endless seeking), the blocks before it kept.
  const struct {
    // Tag 3 is the calendar position. As a signed number 0xFFFFFFF0 is -16: a relative seek by it
    // from offset 34, behind the third header, would go back to 18, inside the second block, and
    // read the same data again.
    uint32_t Tag, Length;
  } damaged[] = {{77, 2}, {3, 8}, {1, 0xFFFFFFF0u}, {3, 8}};
  Local<TMemoryStream> d;
  for (const auto& b : damaged) {
    d.WriteNum<uint32_t>(b.Tag);
    d.WriteNum<uint32_t>(b.Length);
    // The huge length gets a header only; building a string of that size would need almost 4 GB.
    if (b.Length < 100) d.Write(std::string(b.Length, '\x11').data(), b.Length);
  }
  d.Seek(0);
  ToolState = TToolStateBlocks();
  LoadToolState(d);
  EXPECT_EQ(CalendarPos, (TPoint{0x11111111, 0x11111111}));
  EXPECT_EQ(ToolState.CharTablePos, (std::array<uint8_t, 8>{}));
}

TEST_F(SavedStateTest, StoredRectanglesFitTheDesktopOfToday) {
  // The desktop starts at row 1 of the screen but is 132 by 50 in its own coordinates, which is
  // what the stored rectangles use.
  Owned<TGroup> desk(new TGroup(TRect(0, 1, 132, 51)));
  Framework.Desktop = desk.get();
  const TRect whole(0, 0, 132, 50);
  // W and H are the desktop size when R was stored. Coordinates scale by 132/80 and 50/25, so
  // 40,12 becomes 66,24. In the last case -5 gives -8.25 and 30 gives 49.5, cut toward zero to -8
  // and 49. With an unchanged size even a rectangle reaching past the edge is kept.
  const struct {
    TRect R;
    int32_t W, H;
    TRect Want;
  } cases[] = {
      {TRect(0, 0, 40, 12), 80, 25, TRect(0, 0, 66, 24)},
      {TRect(100, 40, 150, 60), 132, 50, TRect(100, 40, 150, 60)},  // the same size: as it is
      {TRect(100, 40, 150, 60), 0, 0, TRect(100, 40, 150, 60)},     // 0: today's size
      {TRect(0, 0, 8, 3), 80, 25, whole},                           // too small
      {TRect(70, 0, 90, 10), 80, 25, whole},                        // beyond the right edge
      {TRect(-5, 0, 30, 10), 80, 25, TRect(-8, 0, 49, 20)},         // partly left of it, truncated
  };
  for (const auto& c : cases) {
    TRect r = c.R;
    FitBoundsToDesktop(r, c.W, c.H);
    EXPECT_TRUE(r == c.Want) << c.R.A.X << "," << c.R.A.Y << " " << c.W << "x" << c.H << ": " << r.A.X << ","
                             << r.A.Y << "-" << r.B.X << "," << r.B.Y;
  }
  // The global is a plain pointer to a group that desk frees at the end of the test, so it is
  // cleared first.
  Framework.Desktop = nullptr;
}

class ArcTempTest : public SavedStateTest {
 protected:
  void SetUp() override {
    SavedStateTest::SetUp();
    // Swap is the path as the program spells it and SwapHost the same directory on the host; names
    // in the fields use the first, checks on disk the second.
    Swap = SwapDirPath().str();
    ASSERT_EQ(os::ResolveHostPath(Swap, SwapHost), 0);
  }
  // A temporary file in the private swap directory.
  std::string TempFile(const std::string& Name) {
    test::WriteHostFile(SwapHost + "/" + Name, "member");
    return MakePath(Swap, Name).str();
  }
  bool HostExists(const std::string& Path) {
    struct stat st {};
    return stat(Path.c_str(), &st) == 0;
  }
  std::string Swap, SwapHost;
};

TEST_F(ArcTempTest, AViewRestoredWithATrailerErasesItsTemporaryFileAndKeepsTheNames) {
  TArcTempFields f;
  f.ArcFlags = kArcTempFile | kArcUpdateDue;
  f.TempName = TempFile("qor1234.tmp");
  f.ArcName = "H:\\A.ZIP";
  f.MemberName = "DIR\\M.TXT";
  Local<TMemoryStream> s;
  ArcTempViewStore(f, s);
  TArcTempFields plain;
  ArcTempViewStore(plain, s);  // no temporary copy: nothing
  s.WriteNum<uint8_t>(0x77);
  // Each name takes a length byte and its characters: 8 + 1 for the archive, 9 + 1 for the member.
  // The last 1 is the 0x77 byte, so the plain fields added nothing.
  EXPECT_EQ(s.GetSize(), 4 + 1 + 1 + f.TempName.size() + 9 + 10 + 1);
  s.Seek(0);
  TArcTempFields got;
  ArcTempViewLoad(got, s);
  // The temporary-file flag goes because the file is erased, while the other flag survives the
  // load.
  EXPECT_EQ(got.ArcFlags, kArcUpdateDue);
  EXPECT_EQ(got.TempName, f.TempName);
  EXPECT_EQ(got.ArcName, "H:\\A.ZIP");
  EXPECT_EQ(got.MemberName, "DIR\\M.TXT");
  EXPECT_FALSE(HostExists(SwapHost + "/qor1234.tmp"));
  // Without a trailer the stream stays where it was.
  TArcTempFields none;
  // Only one byte is left here, less than a trailer needs, and the stream must still be readable
  // afterwards.
  ArcTempViewLoad(none, s);
  EXPECT_EQ(s.ReadNum<uint8_t>(), 0x77);
  EXPECT_EQ(none.ArcFlags, 0);

  // A name outside the private swap directory is another's file: kept.
  test::WriteHostFile(HomeHost + "/keep.txt", "mine");
  f.TempName = "H:\\keep.txt";
  Local<TMemoryStream> t;
  ArcTempViewStore(f, t);
  t.Seek(0);
  ArcTempViewLoad(got, t);
  EXPECT_EQ(got.TempName, "H:\\keep.txt");
  EXPECT_TRUE(HostExists(HomeHost + "/keep.txt"));
  // The flag is dropped here too; the location decides only whether the file is erased.
  EXPECT_FALSE(IsArcTempFile(got));
}

struct Update {
  std::string Arc, Member;
};
// The replaced seams capture nothing and record their calls here. The lists last for the whole
// run, so the test clears them first.
std::vector<Update>& Updates() {
  static std::vector<Update> u;
  return u;
}
std::vector<std::string>& Changed() {
  static std::vector<std::string> c;
  return c;
}

TEST_F(ArcTempTest, APendingExtractionIsTakenOverAndPutBackWhenChanged) {
  Updates().clear();
  Changed().clear();
  ShellSeams.Archives.UpdateArchiveMember = [](std::string_view A, std::string_view M) {
    Updates().push_back({std::string(A), std::string(M)});
    return true;
  };
  ShellSeams.Editor.BroadcastFileChanged = [](std::string_view N) { Changed().emplace_back(N); };
  PendingTempName = TempFile("qor9.tmp");
  // Archive and member are joined by a bar, and attaching splits them into ArcName and MemberName.
  PendingArcInfo = "H:\\B.ARJ|SUB\\F.C";
  TArcTempFields f;
  // Starting with all bits set shows that attaching replaces the old flags instead of adding to
  // them.
  f.ArcFlags = 0xFF;
  ASSERT_TRUE(AttachArcTempFile(f));
  EXPECT_EQ(f.ArcFlags, kArcTempFile);
  EXPECT_EQ(f.ArcName, "H:\\B.ARJ");
  EXPECT_EQ(f.MemberName, "SUB\\F.C");
  EXPECT_TRUE(PendingTempName.empty());
  EXPECT_TRUE(PendingArcInfo.empty());
  EXPECT_TRUE(HasTempFileName(f));

  // A save notes the change; closing after it asks and puts the file back.
  EXPECT_FALSE(UpdateArchiveFromTemp(false, false, f));
  EXPECT_TRUE(ArcUpdatePending(f));
  EXPECT_TRUE(Updates().empty());
  Owned<TGroup> desk(new TGroup(TRect(0, 0, 80, 23)));
  Framework.Desktop = desk.get();
  bool baseDone = false;
  // The closing asks in one box, calls the update seam, announces the member as archive path,
  // backslash and member name, erases the copy and runs the base callback. The desktop is set only
  // around this call.
  ArcTempViewDone(f, [&] { baseDone = true; });
  Framework.Desktop = nullptr;
  EXPECT_TRUE(baseDone);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, "T1087");
  EXPECT_EQ(Boxes()[0].Options, 0x10403u);
  ASSERT_EQ(Updates().size(), 1u);
  EXPECT_EQ(Updates()[0].Arc, "H:\\B.ARJ");
  EXPECT_EQ(Updates()[0].Member, "SUB\\F.C");
  EXPECT_EQ(Changed(), std::vector<std::string>{"H:\\B.ARJ\\SUB\\F.C"});
  EXPECT_FALSE(HostExists(SwapHost + "/qor9.tmp"));

  // Without the Archives option, or without a temporary copy, nothing.
  const struct {
    // The first case has both flags but the option off; the second has the option on but no
    // temporary copy. The count of updates must stay at the one made by the closing above.
    uint16_t Options;
    uint8_t Flags;
  } idle[] = {{0, kArcTempFile | kArcUpdateDue}, {1, kArcUpdateDue}};
  for (const auto& c : idle) {
    ArchiveOptions = c.Options;
    TArcTempFields g = f;
    g.ArcFlags = c.Flags;
    EXPECT_FALSE(UpdateArchiveNow(g));
  }
  ArchiveOptions = 1;
  EXPECT_EQ(Updates().size(), 1u);

  // Detaching gives the copy back to the next view, unless it is kept.
  f.ArcFlags = kArcTempFile;
  DetachArcTempFile(f, false);
  EXPECT_EQ(PendingTempName, f.TempName);
  // Detaching is the reverse of attaching: the two names are joined with the bar again.
  EXPECT_EQ(PendingArcInfo, "H:\\B.ARJ|SUB\\F.C");
  EXPECT_FALSE(IsArcTempFile(f));
  PendingTempName.clear();
  PendingArcInfo.clear();
  // The first detach cleared the flag, so it is set again before the variant that keeps the copy
  // and leaves the pending names empty.
  f.ArcFlags = kArcTempFile;
  DetachArcTempFile(f, true);
  EXPECT_TRUE(PendingTempName.empty());
  // Nothing pending: nothing taken.
  EXPECT_FALSE(AttachArcTempFile(f));
  EXPECT_EQ(f.ArcFlags, 0);
}

}  // namespace
}  // namespace qor
