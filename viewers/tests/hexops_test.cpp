// The hex viewer's commands, search and replace, and its operations on
// the file itself, with the dialogs answered by the tests and failing
// reads and writes.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "core/arrays.h"
#include "core/collect.h"
#include "panels/clipboard.h"
#include "platform/faults.h"
#include "viewers/hex/hexdialogs.h"
#include "viewers/hex/hexviewer.h"
#include "viewers/tests/exebuilders.h"
#include "viewers/tests/hexkit.h"

namespace qor {
namespace {

using os::PcKey;

class HexOps : public test::HexTest {
 protected:
  void SetUp() override {
    HexTest::SetUp();
    Dialog() = nullptr;
    HexRunDialog = [](int32_t Number, void* Record) -> uint32_t {
      return Dialog() ? Dialog()(Number, Record) : static_cast<uint32_t>(cmCancel);
    };
  }
  static std::function<uint32_t(int32_t, void*)>& Dialog() {
    static std::function<uint32_t(int32_t, void*)> f;
    return f;
  }
  Owned<THexViewer> Editing(const std::string& Bytes, const std::string& Name = "O.BIN") {
    Owned<THexViewer> v(Viewer(File(Name, Bytes)));
    Key(*v, PcKey::F3);
    return v;
  }
  static std::string Numbered(int N) {
    std::string s;
    for (int i = 0; i < N; ++i) s += static_cast<char>('a' + i % 26);
    return s;
  }
};

TEST_F(HexOps, ByteOperationsWalkThroughTheBytes) {
  auto v = Editing(std::string("\x10\x20\x30\x40\x50\x60", 6));
  Command(*v, cmHexNop);
  EXPECT_EQ(v->Buffer[0], 0x90);
  EXPECT_EQ(v->CursorFilePos(), 1);
  v->ByteOperand = 0x01;
  Command(*v, cmHexNegateOperand);
  EXPECT_EQ(v->ByteOperand, 0xFF);
  Command(*v, cmHexNotOperand);
  EXPECT_EQ(v->ByteOperand, 0x00);
  v->ByteOperand = 0x0F;
  struct Case {
    uint32_t Cmd;
    uint8_t Expect;
  };
  // On 0x20, 0x30, ... one after the other.
  for (const Case c : {Case{cmHexAnd, 0x20 & 0x0F}, Case{cmHexOr, 0x30 | 0x0F}, Case{cmHexXor, 0x40 ^ 0x0F},
                       Case{cmHexAdd, 0x5F}, Case{cmHexSubtract, 0x51}}) {
    const int64_t at = v->CursorFilePos();
    Command(*v, c.Cmd);
    EXPECT_EQ(v->Buffer[static_cast<std::size_t>(at)], c.Expect) << c.Cmd;
  }
  // Not without edit mode.
  Key(*v, PcKey::F3);
  Command(*v, cmHexNot);
  EXPECT_EQ(v->Buffer[5], 0x51);
}

TEST_F(HexOps, GoToReadsPositionsFromEveryOrigin) {
  auto v = Editing(std::string(5000, 'g'));
  struct Case {
    const char* Text;
    int32_t Origin;
    int64_t Expect;
  };
  for (const Case c : {Case{"1000h", 0, 4096}, Case{"$100", 0, 256}, Case{"10", 3, 500}, Case{"10%", 3, 500},
                       Case{"-100", 2, 4900}, Case{"1k", 0, 1024}, Case{"7", 1, 1031}}) {
    Dialog() = [&](int32_t Number, void* Record) {
      EXPECT_EQ(Number, kHexGoToDialog);
      auto* r = static_cast<THexGoToRec*>(Record);
      r->Text = c.Text;
      r->Origin = c.Origin;
      return static_cast<uint32_t>(cmOK);
    };
    Command(*v, cmHexGoToDialog);
    EXPECT_EQ(v->CursorFilePos(), c.Expect) << c.Text;
  }
}

// In a PE file the addresses are virtual ones, and a leading dot goes to
// the file offset of a virtual address, with or without the image base.
TEST_F(HexOps, VirtualAddressesOfAnExecutable) {
  const viewers::test::Bytes pe = viewers::test::MakePe({.ImageBase = 0x400000});
  auto v = Editing(std::string(pe.begin(), pe.end()), "P.EXE");
  ASSERT_TRUE(v->ExeInfo);
  EXPECT_EQ(v->DisplayAddress(0x410), 0x402010);
  struct Case {
    const char* Text;
    int64_t Expect;
  };
  for (const Case c : {Case{".1000h", 0x200}, Case{".401010h", 0x210}, Case{"1000h", 0x1000}}) {
    Dialog() = [&](int32_t, void* Record) {
      auto* r = static_cast<THexGoToRec*>(Record);
      r->Text = c.Text;
      r->Origin = 0;
      return static_cast<uint32_t>(cmOK);
    };
    Command(*v, cmHexGoToDialog);
    EXPECT_EQ(v->CursorFilePos(), c.Expect) << c.Text;
  }
}

TEST_F(HexOps, AddressBaseMovesTheAsmAddresses) {
  // A call to itself: its target in the file stays where it is.
  auto v = Editing(std::string("\xE8\xFD\xFF\x90", 4));
  Dialog() = [](int32_t, void* Record) {
    static_cast<THexAddressBaseRec*>(Record)->Text = "0x1000";
    return static_cast<uint32_t>(cmOK);
  };
  Command(*v, cmHexAddressBase);
  EXPECT_EQ(v->AddressBase, 0x1000);
  v->Mode = hmAsm;
  v->Relayout();
  EXPECT_EQ(v->JumpTargets[0], 0);
  EXPECT_NE(v->RowTexts[0].view().find("1000"), std::string_view::npos) << v->RowTexts[0].str();
}

TEST_F(HexOps, PasteChangesAtMost255Bytes) {
  auto v = Editing(std::string(1000, '.'));
  FreeAndClear(InternalClipboard);
  InternalClipboard = new TStreamList;
  InternalClipboard->InsertStr(std::string(300, 'P'), -1);
  Key(*v, PcKey::Insert, os::kModShift);
  EXPECT_EQ(v->Patches->Count, 255);
  // Copying a block takes the bytes with their changes.
  v->BlockStart = 250;
  v->BlockEnd = 260;
  v->BlockState = 2;
  Key(*v, PcKey::Insert, os::kModCtrl);
  ASSERT_TRUE(InternalClipboard);
  EXPECT_EQ(InternalClipboard->GetStr(0), "PPPPP.....");
  FreeAndClear(InternalClipboard);
}

// ---- Search and replace ----------------------------------------------------------

class HexSearch : public HexOps {
 protected:
  int64_t Find(THexViewer& V, const std::string& Text, uint32_t Options = 0, int32_t Direction = 0,
               int32_t Origin = 0) {
    HexFindRec.Text = Text;
    HexFindRec.Options = Options;
    HexFindRec.Direction = Direction;
    HexFindRec.Origin = Origin;
    Boxes().clear();
    Command(V, cmHexFindAgain);
    return Boxes().empty() ? V.FoundPos : -1;
  }
};

TEST_F(HexSearch, AMatchAcrossTwoWindowsIsFound) {
  std::string bytes(200000, '-');
  bytes.replace(65534, 6, "NEEDLE");
  bytes.replace(150000, 6, "NEEDLE");
  auto v = Editing(bytes);
  HexFindRec.Text = "NEEDLE";
  v->NextSearchPos = 0;
  Command(*v, cmHexFindAgain);
  EXPECT_EQ(v->FoundPos, 65534);
  EXPECT_EQ(v->CursorFilePos(), 65534);
  Command(*v, cmHexFindAgain);
  EXPECT_EQ(v->FoundPos, 150000);
  Boxes().clear();
  Command(*v, cmHexFindAgain);
  EXPECT_EQ(Boxes().size(), 1u) << "not found";
  EXPECT_EQ(v->NextSearchPos, 0);
  // Backwards from the end, across the same window boundary.
  HexFindRec.Direction = 1;
  v->NextSearchPos = v->FileSize;
  Command(*v, cmHexFindAgain);
  EXPECT_EQ(v->FoundPos, 150000);
  Command(*v, cmHexFindAgain);
  EXPECT_EQ(v->FoundPos, 65534);
}

TEST_F(HexSearch, WholeWordsOverlapsCaseAndPendingChanges) {
  auto v = Editing("xabc abc aaaa Abc");
  v->NextSearchPos = 0;
  EXPECT_EQ(Find(*v, "abc", 2), 5) << "the first is preceded by a letter";
  v->NextSearchPos = 0;
  EXPECT_EQ(Find(*v, "aa"), 9);
  EXPECT_EQ(Find(*v, "aa"), 10) << "overlapping finds one by one";
  EXPECT_EQ(Find(*v, "aa"), 11);
  EXPECT_EQ(Find(*v, "aa"), -1);
  v->NextSearchPos = 0;
  EXPECT_EQ(Find(*v, "Abc", 1), 14);
  // A pending change is searched as the file would read.
  v->ChangeByte(0, 'Q');
  v->NextSearchPos = 0;
  EXPECT_EQ(Find(*v, "Qabc", 1), 0);
}

TEST_F(HexSearch, ABadExpressionIsReportedOnce) {
  std::string bytes(300000, 'r');
  auto v = Editing(bytes);
  v->NextSearchPos = 0;
  Find(*v, "(unclosed", 8);
  // The compiler's report and then "not found".
  EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(HexSearch, ReplaceOverwritesAsManyBytesAsItHas) {
  auto v = Editing("one WXYZ two WXYZ");
  HexReplaceRec.Text = "WXYZ";
  HexReplaceRec.Replacement = "ab";
  Answer() = cmYes;
  v->NextSearchPos = 0;
  Command(*v, cmHexReplaceAgain);
  uint8_t b[17];
  ASSERT_EQ(v->ReadBlock(0, 17, b), 17);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 17), "one abYZ two WXYZ");
  EXPECT_EQ(v->FileSize, 17);
  // All of them, from the dialog ending with 12.
  Dialog() = [](int32_t Number, void*) {
    EXPECT_EQ(Number, kHexReplaceDialog);
    return static_cast<uint32_t>(cmYes);
  };
  HexReplaceRec.Origin = 0;
  Command(*v, cmHexReplace);
  ASSERT_EQ(v->ReadBlock(0, 17, b), 17);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 17), "one abYZ two abYZ");
  EXPECT_EQ(Host("O.BIN"), "one WXYZ two WXYZ") << "only pending changes";
}

// ---- The file operations ---------------------------------------------------------

class HexFileOps : public HexOps {
 protected:
  // The next dialog gets Fill on its record and ends with OK.
  template <class R>
  void Answering(std::function<void(R&)> Fill) {
    Dialog() = [Fill](int32_t, void* Record) {
      Fill(*static_cast<R*>(Record));
      return static_cast<uint32_t>(cmOK);
    };
  }
};

TEST_F(HexFileOps, InsertAppendAndDelete) {
  const std::string old = Numbered(100);
  auto v = Editing(old);
  Answering<THexCountFillRec>([](THexCountFillRec& R) {
    R.Count = "10";
    R.Fill = '#';
  });
  Command(*v, cmHexInsert);
  EXPECT_EQ(Host("O.BIN"), std::string(10, '#') + old);
  EXPECT_EQ(v->FileSize, 110);
  Command(*v, cmHexAppend);
  EXPECT_EQ(Host("O.BIN"), std::string(10, '#') + old + std::string(10, '#'));
  // Deleting more than follows the cursor cuts the file there.
  v->SetPosition(100, false);
  Answering<THexDeleteCountRec>([](THexDeleteCountRec& R) { R.Count = "5000"; });
  Command(*v, cmHexDelete);
  EXPECT_EQ(Host("O.BIN"), std::string(10, '#') + old.substr(0, 90));
  // A count that is no number changes nothing.
  Answering<THexDeleteCountRec>([](THexDeleteCountRec& R) { R.Count = "12x"; });
  Boxes().clear();
  v->SetPosition(0, false);
  Command(*v, cmHexDelete);
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(v->FileSize, 100);
  // More than the disk holds: a message, and no byte moves.
  Answering<THexCountFillRec>([](THexCountFillRec& R) { R.Count = "$7000000000000000"; });
  Boxes().clear();
  Command(*v, cmHexAppend);
  Command(*v, cmHexInsert);
  EXPECT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Host("O.BIN").size(), 100u);
}

TEST_F(HexFileOps, BlockOperations) {
  auto v = Editing(Numbered(40));
  v->BlockStart = 10;
  v->BlockEnd = 20;
  v->BlockState = 2;
  Answering<THexFillRec>([](THexFillRec& R) { R.Pattern = "XYZ"; });
  Command(*v, cmHexFillDirect);
  EXPECT_EQ(Host("O.BIN").substr(8, 14), "ijXYZXYZXYZXuv");
  // As changes: the same bytes, nothing written.
  v->BlockStart = 0;
  v->BlockEnd = 4;
  Answering<THexFillRec>([](THexFillRec& R) { R.Pattern = "12"; });
  Command(*v, cmHexFillChanges);
  EXPECT_EQ(v->Patches->Count, 4);
  EXPECT_EQ(Host("O.BIN").substr(0, 4), "abcd");
  // Read a file into the block: up to the shorter of the two.
  const std::string other = File("IN.BIN", "0123456789");
  v->DropPatches();
  v->FillBuffer();
  v->BlockStart = 30;
  v->BlockEnd = 40;
  Answering<THexBlockFileRec>([&](THexBlockFileRec& R) {
    R.FileName = other;
    R.Offset = "6";
  });
  Command(*v, cmHexReadBlock);
  EXPECT_EQ(Host("O.BIN").substr(28, 12), "cd6789ijklmn");
  // Write the block into a new file at an offset, and into an old one.
  Answering<THexBlockFileRec>([&](THexBlockFileRec& R) {
    R.FileName = "T:\\OUT.BIN";
    R.Offset = "0";
  });
  Command(*v, cmHexWriteBlock);
  EXPECT_EQ(Host("OUT.BIN"), "6789ijklmn");
  Answering<THexBlockFileRec>([&](THexBlockFileRec& R) {
    R.FileName = other;
    R.Offset = "2";
  });
  Command(*v, cmHexWriteBlock);
  EXPECT_EQ(Host("IN.BIN"), "016789ijklmn");
  // Delete the block: its mark goes too.
  v->BlockStart = 0;
  v->BlockEnd = 30;
  Answering<THexBlockRec>([](THexBlockRec&) {});
  Command(*v, cmHexDeleteBlock);
  EXPECT_EQ(Host("O.BIN"), "6789ijklmn");
  EXPECT_EQ(v->BlockState, 0);
}

TEST_F(HexFileOps, TruncateKeepsThePatchesBeforeTheCursor) {
  auto v = Editing(Numbered(50));
  v->ChangeByte(5, '!');
  v->ChangeByte(45, '!');
  v->SetPosition(20, false);
  Answer() = cmYes;
  Command(*v, cmHexTruncate);
  EXPECT_EQ(Host("O.BIN"), Numbered(20));
  EXPECT_EQ(PatchList(*v), (std::vector<std::string>{"5:102>33"}));
  EXPECT_EQ(v->FileSize, 20);
}

// A failing read or write stops a move where it is: the bytes before the
// reported position are the file's as they were, and the view goes on
// with the file as it now is.
TEST_F(HexFileOps, FailuresStopTheMoveAndSayWhere) {
  const int size = 200000;
  const std::string old = Numbered(size);
  for (const os::FaultCall call : {os::FaultCall::Read, os::FaultCall::Write}) {
    for (int after = 0; after < 4; ++after) {
      auto v = Editing(old);
      v->SetPosition(1000, false);
      Answering<THexCountFillRec>([](THexCountFillRec& R) {
        R.Count = "100000";
        R.Fill = '#';
      });
      Boxes().clear();
      os::FailNextCalls(call, EIO, 1, after);
      Command(*v, cmHexInsert);
      os::ClearInjectedFaults();
      ASSERT_EQ(Boxes().size(), 1u) << after;
      EXPECT_NE(Boxes()[0].find("T:\\O.BIN"), std::string::npos);
      const std::string now = Host("O.BIN");
      EXPECT_EQ(now.substr(0, 1000), old.substr(0, 1000)) << after;
      EXPECT_EQ(v->FileSize, static_cast<int64_t>(now.size()));
      // The same for a delete.
      auto w = Editing(old, "D.BIN");
      w->SetPosition(500, false);
      Answering<THexDeleteCountRec>([](THexDeleteCountRec& R) { R.Count = "1000"; });
      Boxes().clear();
      os::FailNextCalls(call, EIO, 1, after);
      Command(*w, cmHexDelete);
      os::ClearInjectedFaults();
      ASSERT_EQ(Boxes().size(), 1u) << after;
      const std::string cut = Host("D.BIN");
      // The message names the position the move had reached; before it
      // the file is the new one.
      const std::string& box = Boxes()[0];
      const int64_t reached = std::stoll(box.substr(box.rfind('\x03') + 1, 16), nullptr, 16);
      const std::string expect = old.substr(0, 500) + old.substr(1500);
      EXPECT_EQ(cut.substr(0, static_cast<std::size_t>(reached)), expect.substr(0, static_cast<std::size_t>(reached)));
      EXPECT_LE(reached, size);
    }
  }
}

// Random patches, a save, an insert, a delete and a fill, against a model
// kept here byte for byte.
TEST_F(HexFileOps, TheFileFollowsAModel) {
  std::string model = Numbered(150000);
  auto v = Editing(model);
  uint32_t seed = 99;
  auto next = [&](uint32_t N) {
    seed = seed * 1664525 + 1013904223;
    return (seed >> 8) % N;
  };
  for (int i = 0; i < 400; ++i) {
    const auto at = static_cast<int64_t>(next(static_cast<uint32_t>(model.size())));
    const auto b = static_cast<uint8_t>(next(256));
    uint8_t cur = 0;
    v->ReadBlock(at, 1, &cur);
    v->ChangeFileByte(at, cur, b);
    model[static_cast<std::size_t>(at)] = static_cast<char>(b);
  }
  Command(*v, cmHexSave);
  ASSERT_EQ(Host("O.BIN"), model);
  v->SetPosition(70000, false);
  Answering<THexCountFillRec>([](THexCountFillRec& R) {
    R.Count = "70000";
    R.Fill = 7;
  });
  Command(*v, cmHexInsert);
  model.insert(70000, std::string(70000, '\x07'));
  ASSERT_EQ(Host("O.BIN"), model);
  v->SetPosition(1234, false);
  Answering<THexDeleteCountRec>([](THexDeleteCountRec& R) { R.Count = "66000"; });
  Command(*v, cmHexDelete);
  model.erase(1234, 66000);
  ASSERT_EQ(Host("O.BIN"), model);
  v->BlockStart = 5;
  v->BlockEnd = 100005;
  v->BlockState = 2;
  Answering<THexFillRec>([](THexFillRec& R) { R.Pattern = "ab"; });
  Command(*v, cmHexFillDirect);
  for (int i = 0; i < 100000; ++i) model[static_cast<std::size_t>(5 + i)] = "ab"[i % 2];
  EXPECT_EQ(Host("O.BIN"), model);
  EXPECT_EQ(v->FileSize, static_cast<int64_t>(model.size()));
}

}  // namespace
}  // namespace qor
