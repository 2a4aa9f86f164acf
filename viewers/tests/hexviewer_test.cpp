// The hex viewer's data: the row widths, the line-end guess, the patches
// and their saving (with failing writes), and the desktop form.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/collect.h"
#include "core/streams.h"
#include "platform/faults.h"
#include "viewers/hex/hexviewer.h"
#include "viewers/tests/hexkit.h"

namespace qor {
namespace {

using test::HexTest;
using V = std::vector<std::string>;

// Grouping is assigned straight to its field, so SetLayout has to run before BytesPerLine is read.
// The 300-byte file is longer than the widest row expected here, 44 bytes.
TEST_F(HexTest, BytesPerRowFollowTheWidthAndGrouping) {
  const std::string f = File("W.BIN", std::string(300, 'x'));
  struct Case {
    int32_t Width, Grouping, Bytes;
  };
  // Widths 99 and 100 stand on either side of a step: one column more takes the row from 16 to 20
  // bytes. Ungrouped rows grow by whole fours (16, 20, 32, 44), and grouped rows hold whole
  // groups: 18 bytes are nine words, 20 are five dwords, 16 are two qwords.
  for (const Case c : {Case{80, hgBytes, 16}, Case{99, hgBytes, 16}, Case{100, hgBytes, 20}, Case{160, hgBytes, 32},
                       Case{200, hgBytes, 44}, Case{80, hgWords, 18}, Case{80, hgDwords, 20}, Case{80, hgQwords, 16},
                       Case{80, hgBinary, 5}}) {
    Owned<THexViewer> v(Viewer(f, c.Width));
    ASSERT_TRUE(v);
    v->Grouping = c.Grouping;
    v->SetLayout();
    EXPECT_EQ(v->BytesPerLine, c.Bytes) << c.Width << " " << c.Grouping;
  }
}

TEST_F(HexTest, LineEndGuessTakesTheLargestCount) {
  struct Case {
    std::string Bytes;
    int32_t Mode;
  };
  // The strings with a NUL inside pass their length, since a plain literal would end at the first
  // NUL. The 9-byte one has two LF CR, one LF and one NUL; the 7-byte one has three NUL against
  // one LF. With no line end at all, as in "plain" or the empty file, the mode is CR LF.
  for (const Case& c : {Case{"a\r\nb\r\n", leCrLf}, Case{"a\rb\r", leCr}, Case{"a\nb\nc", leLf},
                        Case{"a\n\rb\n\rc\n", leLfCr},     // two LF CR, one LF: LF CR
                        Case{std::string("a\n\rb\nc\n\r\0", 9), leLfCr},
                        Case{std::string("a\0b\0c\0\n", 7), leNul}, Case{"plain", leCrLf}, Case{"", leCrLf}}) {
    const std::string f = File("L.TXT", c.Bytes);
    Owned<THexViewer> v(Viewer(f));
    ASSERT_TRUE(v);
    // The guess never says "mixed".
    EXPECT_NE(v->DetectLineEnd(), leMixed);
    EXPECT_EQ(v->LineEndMode, c.Mode) << c.Bytes;
  }
  // LF CR as often as LF (the earlier kind wins a tie), and more than NUL.
  const std::string f = File("T.TXT", std::string("\n\r\n\r\n\n\0", 7));
  // Nothing here calls DetectLineEnd, so the guess must already be made when Viewer returns. Read
  // from the left, the bytes are LF CR, LF CR, LF, LF, NUL: two against two against one, and LF
  // wins.
  Owned<THexViewer> v(Viewer(f));
  EXPECT_EQ(v->LineEndMode, leLf);
  // One LF fewer breaks the tie: two LF CR, one LF, one NUL.
  const std::string g = File("U.TXT", std::string("\n\r\n\r\n\0", 6));
  Owned<THexViewer> w(Viewer(g));
  EXPECT_EQ(w->LineEndMode, leLfCr);
}

TEST_F(HexTest, ChangingBackDropsThePatchAndSaveIsDisabled) {
  const std::string f = File("P.BIN", "ABCDEF");
  Owned<THexViewer> v(Viewer(f));
  v->ChangeByte(2, 'x');
  v->ChangeByte(2, 'y');
  v->ChangeByte(4, 'E');  // its own value: no patch
  // A patch reads as offset:old>new. The old value is the file's 'C' (67), not the 'x' written in
  // between, so two changes of one byte stay one patch and can still be compared with the file.
  EXPECT_EQ(PatchList(*v), (V{"2:67>121"}));
  v->UpdateCommands();
  EXPECT_TRUE(CommandEnabled(cmHexSave));
  uint8_t seen[6] = {};
  // ReadBlock lays the pending patches over the file's bytes; nothing has been saved yet, but
  // offset 2 already reads 'y'.
  ASSERT_EQ(v->ReadBlock(0, 6, seen), 6);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(seen), 6), "AByDEF");
  // One bit per byte: offset 2 is bit 2 of the first element, mask 4. It has to go again together
  // with the patch.
  EXPECT_TRUE(v->ModifiedBits[0] & 4);
  v->ChangeByte(2, 'C');
  EXPECT_TRUE(PatchList(*v).empty());
  EXPECT_FALSE(v->ModifiedBits[0] & 4);
  v->UpdateCommands();
  EXPECT_FALSE(CommandEnabled(cmHexSave));
  EXPECT_FALSE(CommandEnabled(cmHexUndoAll));
  // Reading past the end gives nothing.
  EXPECT_EQ(v->ReadBlock(6, 10, seen), 0);
  // The count is cut at the end of the file: from offset 4 of 6 only two bytes are left, though
  // ten were asked for.
  EXPECT_EQ(v->ReadBlock(4, 10, seen), 2);
}

// SaveChanges answers true when the user cancelled, not when the save worked: it is false after a
// save, after No, and also after a failed write. With the argument false it saves without using
// Answer.
TEST_F(HexTest, SaveWritesEveryPatchAndNoDropsThem) {
  const std::string f = File("S.BIN", "0123456789");
  Owned<THexViewer> v(Viewer(f));
  v->ChangeByte(1, 'a');
  v->ChangeByte(8, 'b');
  EXPECT_FALSE(v->SaveChanges(false));
  EXPECT_EQ(v->Patches->Count, 0);
  EXPECT_EQ(Host("S.BIN"), "0a234567b9");
  v->ChangeByte(0, 'z');
  Answer() = cmNo;
  EXPECT_FALSE(v->SaveChanges(true));
  EXPECT_EQ(v->Patches->Count, 0);
  EXPECT_EQ(Host("S.BIN"), "0a234567b9");
  // The callers read the window again after a save.
  v->FillBuffer();
  // After No the dropped 'z' must not linger in the window, so the buffer shows the file's '0'
  // again.
  EXPECT_EQ(v->Buffer[0], '0');
  v->ChangeByte(0, 'z');
  Answer() = cmCancel;
  EXPECT_TRUE(v->SaveChanges(true));
  EXPECT_EQ(v->Patches->Count, 1);
  // Closing with Cancel keeps the view and its change.
  EXPECT_FALSE(v->Valid(cmClose));
  EXPECT_EQ(v->Patches->Count, 1);
  // The patch is still pending and Answer is still Cancel, yet cmNext passes: the pending change
  // holds back closing, not this command.
  EXPECT_TRUE(v->Valid(cmNext));
}

// A write that fails part way leaves the patches from it on pending,
// says so, and the file holds exactly the ones before it.
TEST_F(HexTest, AFailingWriteKeepsTheUnwrittenPatches) {
  for (int failAt = 0; failAt < 4; ++failAt) {
    // The file is written anew in each round, because the round before left all four stars in it.
    const std::string f = File("F.BIN", "abcdefgh");
    Owned<THexViewer> v(Viewer(f));
    for (int32_t at : {1, 3, 5, 7}) v->ChangeByte(at, '*');
    Boxes().clear();
    // One write fails after failAt good ones. With failAt 2 the patches at 1 and 3 reach the file,
    // the one at 5 fails, and 5 and 7 stay pending: the count is 2 and the file holds "a*c*efgh".
    os::FailNextCalls(os::FaultCall::Write, EIO, 1, failAt);
    EXPECT_FALSE(v->SaveChanges(false));
    // The faults are cleared before the file is compared and saved again, so the second save meets
    // a working disk.
    os::ClearInjectedFaults();
    EXPECT_EQ(v->Patches->Count, 4 - failAt) << failAt;
    std::string expect = "abcdefgh";
    for (int i = 0; i < failAt; ++i) expect[static_cast<std::size_t>(1 + 2 * i)] = '*';
    EXPECT_EQ(Host("F.BIN"), expect) << failAt;
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("T:\\F.BIN"), std::string::npos) << Boxes()[0];
    v->UpdateCommands();
    EXPECT_TRUE(CommandEnabled(cmHexSave));
    // The next save writes the rest.
    EXPECT_FALSE(v->SaveChanges(false));
    EXPECT_EQ(Host("F.BIN"), "a*c*e*g*");
  }
}

TEST_F(HexTest, AReadOnlyFileIsNeverWritten) {
  const std::string f = File("R.BIN", "abcd");
  ASSERT_EQ(chmod((Dir + "/R.BIN").c_str(), 0444), 0);
  Owned<THexViewer> v(Viewer(f));
  ASSERT_TRUE(v);
  EXPECT_TRUE(v->OpenedReadOnly);
  EXPECT_TRUE(v->ReadOnly);
  Key(*v, os::PcKey::F3);
  EXPECT_FALSE(v->EditMode) << "no editing of a read-only file";
  // ChangeByte is called directly and does not go through edit mode, so a patch does exist and
  // SaveChanges itself has to leave the file alone. The patch stays pending afterwards.
  v->ChangeByte(0, 'x');
  os::FailNextCalls(os::FaultCall::Write, EIO, 1000);
  v->SaveChanges(false);
  os::ClearInjectedFaults();
  EXPECT_EQ(v->Patches->Count, 1);
  EXPECT_EQ(Host("R.BIN"), "abcd");
}

TEST_F(HexTest, MissingFileMakesNoViewer) { EXPECT_EQ(Viewer("T:\\NONE.BIN"), nullptr); }

// The stored form of P as plain bytes, to be compared, cut or damaged. Put leaves the stream at
// its end, so it goes back to 0 before the read.
std::string Stored(TBaseObject* P) {
  Local<TMemoryStream> s;
  s.Put(P);
  std::string bytes(static_cast<std::size_t>(s.GetSize()), '\0');
  s.Seek(0);
  s.Read(bytes.data(), bytes.size());
  return bytes;
}

// The caller owns the object returned. Status is handed out separately because the stream ends
// with this function, and because null alone does not mean an error: a viewer whose file is gone
// gives null with stOk.
TBaseObject* Loaded(std::string_view Bytes, int32_t& Status) {
  Local<TMemoryStream> s;
  s.Write(Bytes.data(), Bytes.size());
  s.Seek(0);
  TBaseObject* p = s.Get();
  Status = s.Status;
  return p;
}

TEST_F(HexTest, DesktopFormRoundTrip) {
  const std::string f = File("D.BIN", std::string(5000, 'q'));
  Owned<THexViewer> v(Viewer(f));
  v->SetPosition(1234, true);
  v->DisasmBits = 32;
  v->VideoLineWidth = 160;
  v->ByteOperand = 7;
  v->CharFilter = 2;
  v->AbsoluteRipTargets = 1;
  v->NameSets = 3;
  v->Mode = hmAsm;
  v->AddressBase = 0x1000;
  v->RawTabs = 1;
  v->CharSide = 1;
  v->WrapText = 1;
  v->LeftColumn = 5;
  v->Marks[3] = 77;
  // This mark needs more than 32 bits, so a form that stored marks in 32 would lose its top digit.
  v->Marks[9] = 0x123456789;
  const std::string bytes = Stored(v.get());
  int32_t status = 0;
  Owned<TBaseObject> o(Loaded(bytes, status));
  ASSERT_EQ(status, stOk);
  auto* l = dynamic_cast<THexViewer*>(o.get());
  ASSERT_TRUE(l);
  EXPECT_EQ(l->FileName, v->FileName);
  EXPECT_EQ(l->CursorFilePos(), 1234);
  EXPECT_EQ(l->DisasmBits, 32);
  EXPECT_EQ(l->VideoLineWidth, 160);
  EXPECT_EQ(l->ByteOperand, 7);
  EXPECT_EQ(l->CharFilter, 2);
  // CharMap is not set above, only CharFilter is; the loaded viewer must still come with entry 5
  // at 250.
  EXPECT_EQ(l->CharMap[5], 250);
  EXPECT_EQ(l->AbsoluteRipTargets, 1);
  EXPECT_EQ(l->NameSets, 3);
  EXPECT_EQ(l->Mode, hmAsm);
  EXPECT_EQ(l->AddressBase, 0x1000);
  EXPECT_EQ(l->RawTabs, 1);
  EXPECT_EQ(l->CharSide, 1);
  EXPECT_EQ(l->WrapText, 1);
  EXPECT_EQ(l->LeftColumn, 5);
  EXPECT_EQ(l->Marks, v->Marks);
  EXPECT_EQ(l->VirtualAddresses, 1);
  EXPECT_FALSE(l->ReadOnly);
  // The same form again.
  EXPECT_EQ(Stored(l), bytes);
  // A stored grouping makes the view read-only.
  v->Grouping = hgWords;
  Owned<TBaseObject> g(Loaded(Stored(v.get()), status));
  ASSERT_TRUE(g);
  EXPECT_TRUE(static_cast<THexViewer*>(g.get())->ReadOnly);
}

TEST_F(HexTest, AViewerOfAGoneFileIsDropped) {
  const std::string f = File("G.BIN", "abc");
  Owned<THexViewer> v(Viewer(f));
  // The form is taken while the file still exists; both loads below use these same bytes, so only
  // the state of the disk differs.
  const std::string bytes = Stored(v.get());
  ASSERT_EQ(unlink((Dir + "/G.BIN").c_str()), 0);
  int32_t status = 0;
  EXPECT_EQ(Loaded(bytes, status), nullptr);
  EXPECT_EQ(status, stOk) << "the stream goes on";
  // Now a directory of that name.
  ASSERT_EQ(mkdir((Dir + "/G.BIN").c_str(), 0700), 0);
  EXPECT_EQ(Loaded(bytes, status), nullptr);
  EXPECT_EQ(status, stOk);
}

// Every cut of a stored viewer, and bytes flipped at fixed places, read
// as a viewer or are refused, without leaks or faults.
TEST_F(HexTest, DamagedFormsLoadOrAreRefused) {
  const std::string f = File("X.BIN", std::string(3000, 'z'));
  Owned<THexViewer> v(Viewer(f));
  v->Marks[1] = 10;
  const std::string bytes = Stored(v.get());
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    int32_t status = 0;
    Owned<TBaseObject> o(Loaded(bytes.substr(0, cut), status));
    // A cut form gives either nothing or a viewer with a good status; an object together with an
    // error would be wrong.
    EXPECT_TRUE(!o || status == stOk) << cut;
  }
  uint32_t seed = 12345;
  for (int round = 0; round < 300; ++round) {
    std::string b = bytes;
    for (int k = 0; k < 3; ++k) {
      // A fixed seed and unsigned arithmetic, which wraps by definition, give the same damage on
      // every run.
      seed = seed * 1103515245 + 12345;
      // The mask is 1 to 128, never 0, so each step really changes its byte.
      b[(seed >> 8) % b.size()] ^= static_cast<char>(1 + ((seed >> 20) & 0x7F));
    }
    int32_t status = 0;
    Owned<TBaseObject> o(Loaded(b, status));
    if (auto* h = dynamic_cast<THexViewer*>(o.get())) {
      h->Relayout();
      // A damaged position must still end up inside the file; for an empty file the bound of 1
      // leaves only offset 0.
      EXPECT_LT(h->CursorFilePos(), std::max<int64_t>(h->FileSize, 1));
    }
  }
}

}  // namespace
}  // namespace qor
