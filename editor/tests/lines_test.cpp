// The editor view without a window: its settings, the line interface with
// its working copy, undo steps, bookmarks through edits and compaction,
// the draw lock, the highlighting it loads and keeps in step, code page 4
// text, and the file lock.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "core/arrays.h"
#include "core/codepage.h"
#include "core/progfiles.h"
#include "editor/editor.h"
#include "editor/tests/editorkit.h"
#include "platform/environ.h"
#include "platform/fs.h"
#include "shell/host/clipfile.h"
#include "shell/config/config.h"
#include "shell/windows/savedstate.h"
#include "testkit/testkit.h"
#include "ui/lists/scrollbars.h"
#include "ui/views/commands.h"

namespace qor {
namespace {

using test::LinesOf;
using test::NewEditor;
using V = std::vector<std::string>;

// Each round sets one option bit and builds a new view, because the constructor is what reads the
// settings. All flags are then compared, not just the expected one, so two swapped bits or a bit
// that reaches two flags fail. For AutoIndent, Options is 1 << 3 and OptionsE is 0: AutoIndent
// must be 1 and the other flags 0.
TEST(EditorView, OptionFlagsComeBitByBit) {
  const struct {
    uint8_t TEditor::*Flag;
    bool OptionsE;
    int Bit;
  } flags[] = {
      {&TEditor::AutoIndent, false, 3},        {&TEditor::AutoBrackets, false, 2},
      {&TEditor::BackspaceMode, false, 1},     {&TEditor::HiliteCurLine, false, 8},
      {&TEditor::ShowCurColumn, false, 9},     {&TEditor::WrapJustify, false, 5},
      {&TEditor::AutoWrap, false, 4},          {&TEditor::SmartTab, false, 23},
      {&TEditor::TabsOnSave, false, 7},        {&TEditor::ShowMarkBar, false, 20},
      {&TEditor::ExpandTabs, false, 13},       {&TEditor::TrimBlanks, false, 14},
      {&TEditor::ClearUndoOnSave, false, 22},  {&TEditor::FinalLineEnd, false, 27},
      {&TEditor::ColumnBlocks, false, 6},      {&TEditor::KeepPasteUnmarked, false, 25},
      {&TEditor::PersistentBlocks, false, 10}, {&TEditor::ExactBlockCase, false, 18},
      {&TEditor::ShiftTabMode, false, 28},     {&TEditor::OverwriteBlocks, false, 11},
      {&TEditor::AutoSpace, true, 15},         {&TEditor::ViewOnly, true, 16},
  };
  for (const auto& f : flags) {
    EditorDefaults.Options = f.OptionsE ? 0 : 1u << f.Bit;
    EditorDefaults.OptionsE = f.OptionsE ? 1u << f.Bit : 0;
    Owned<TEditor> e(NewEditor({}));
    // Both loops walk the same table by reference, so equal addresses mean the row whose bit was
    // set.
    for (const auto& g : flags) EXPECT_EQ((*e).*g.Flag, &g == &f ? 1 : 0) << f.Bit << (f.OptionsE ? "E" : "");
    // No option bit turns highlighting on; it follows HighlightSwitch, which is still 0 here.
    EXPECT_EQ(e->ShowHighlight, 0);
  }
  HighlightSwitch = 1;
  Owned<TEditor> e(NewEditor({}));
  EXPECT_EQ(e->ShowHighlight, 1) << "from the program-wide switch";
  EXPECT_EQ(e->HelpCtx, hcEditor);
  EXPECT_EQ(e->EditLineIndex, -1);
  EXPECT_EQ(e->DrawDirection, -1);
  EXPECT_TRUE(e->Options & kEditorStoreMark);
  EXPECT_EQ(e->Marks[8], (TPoint{-1, -1}));
}

// The cases the line model has to get right, one view each.
TEST(EditorView, EdgeCasesOfTheLineModel) {
  // Every check gets its own unmodified view of "a", "b  ", "c", so the cases do not depend on
  // their order.
  const struct {
    const char* What;
    std::function<void(TEditor&)> Check;
  } cases[] = {
      {"equal text after encoding leaves Modified clear, even with TrimBlanks",
       [](TEditor& E) {
         E.TrimBlanks = 1;
         // The new text is compared before blanks are trimmed. Trimmed first, "b  " would become
         // "b", differ from the stored line and set Modified. "b " does differ from "b  ", so it
         // is stored, and only then trimmed to "b".
         E.SetLine(1, "b  ");
         EXPECT_EQ(E.Modified, 0);
         EXPECT_EQ(E.GetRawLine(1), "b  ");
         E.SetLine(1, "b ");
         EXPECT_EQ(E.Modified, 1);
         EXPECT_EQ(E.GetRawLine(1), "b");
       }},
      {"inserting at the count appends, one above does nothing",
       [](TEditor& E) {
         // With three lines, index 3 is the count and appends. The count is then 4, so 5 lies one
         // beyond it and is ignored, while any negative index, here -7, appends like -1.
         E.InsertLine(3, "d");
         E.InsertLine(5, "x");
         E.InsertLine(-7, "e");
         EXPECT_EQ(LinesOf(E), (V{"a", "b  ", "c", "d", "e"}));
       }},
      {"deleting the working line drops its edit",
       [](TEditor& E) {
         E.SetCurrentLine(1);
         E.EditLine = "changed";
         E.DeleteLine(1);
         EXPECT_EQ(E.EditLineIndex, -1);
         EXPECT_EQ(E.EditLine, "");
         EXPECT_EQ(LinesOf(E), (V{"a", "c"}));
         // Moving the working line writes a pending edit back. Had "changed" survived the
         // deletion, it could land on "c", which now has index 1.
         E.SetCurrentLine(0);
         EXPECT_EQ(LinesOf(E), (V{"a", "c"}));
       }},
      {"out-of-range lines are ignored",
       [](TEditor& E) {
         // Valid indexes are 0 to 2. Writes outside them leave Modified clear, and reads give an
         // empty text; LinePtr too returns a pointer that can be dereferenced.
         E.SetLine(3, "x");
         E.SetLine(-1, "x");
         E.DeleteLine(3);
         EXPECT_EQ(E.Modified, 0);
         EXPECT_EQ(E.GetLineText(7), "");
         EXPECT_EQ(*E.LinePtr(-2), "");
       }},
      {"empty and equal-X column blocks are not marked",
       [](TEditor& E) {
         E.BlockStart = E.BlockEnd = {2, 1};
         EXPECT_FALSE(E.IsBlockMarked());
         // A column block needs width: from X 2 to X 2 it is empty even across three lines, while
         // {2,0} to {3,0} is one column wide. As a stream block, {2,0} to {2,2} is marked because
         // the lines differ, and an end before the start, {1,0}, is not.
         E.ColumnBlocks = 1;
         E.BlockStart = {2, 0};
         E.BlockEnd = {2, 2};
         EXPECT_FALSE(E.IsBlockMarked());
         E.BlockEnd = {3, 0};
         EXPECT_TRUE(E.IsBlockMarked());
         E.ColumnBlocks = 0;
         E.BlockEnd = {2, 2};
         EXPECT_TRUE(E.IsBlockMarked());
         E.BlockEnd = {1, 0};
         EXPECT_FALSE(E.IsBlockMarked());
       }},
      {"unmarking persistent blocks only ends the selection",
       [](TEditor& E) {
         E.PersistentBlocks = 1;
         E.BlockStart = {0, 0};
         E.BlockEnd = {1, 1};
         E.BlockVisible = E.Selecting = 1;
         E.CursorMoved = 0;
         // A persistent block keeps its ends and stays visible; CursorMoved is still set. Without
         // persistence the same call hides the block and pulls its end back to its start.
         E.UnmarkBlock();
         EXPECT_EQ(E.Selecting, 0);
         EXPECT_EQ(E.CursorMoved, 1);
         EXPECT_EQ(E.BlockVisible, 1);
         EXPECT_EQ(E.BlockEnd, (TPoint{1, 1}));
         E.PersistentBlocks = 0;
         E.UnmarkBlock();
         EXPECT_EQ(E.BlockVisible, 0);
         EXPECT_EQ(E.BlockEnd, E.BlockStart);
       }},
  };
  for (const auto& c : cases) {
    // Adds the name of the case to any failure inside the lambda.
    SCOPED_TRACE(c.What);
    Owned<TEditor> e(NewEditor({"a", "b  ", "c"}));
    c.Check(*e);
  }
}

// Text that is no number falls back to 0, 76, 5 and 8, but a leading blank is accepted, and the
// paragraph indent may be negative. The tab size has bounds of its own: "0" gives the default 8,
// and "250" is cut to 100.
TEST(EditorView, MarginsAndTabSizeFromTheSettings) {
  const struct {
    const char *L, *R, *P, *Tab;
    int32_t Left, Right, Para;
    uint8_t TabSize;
  } cases[] = {
      {"0", "78", "5", "8", 0, 78, 5, 8},
      {"x", "x", "x", "x", 0, 76, 5, 8},
      {" 4", "70", "-2", "0", 4, 70, -2, 8},
      {"", "", "", "250", 0, 76, 5, 100},
      {"1", "2", "3", "100", 1, 2, 3, 100},
  };
  for (const auto& c : cases) {
    EditorDefaults.LMargin = c.L;
    EditorDefaults.RMargin = c.R;
    EditorDefaults.Paragraph = c.P;
    EditorDefaults.TabSize = c.Tab;
    Owned<TEditor> e(NewEditor({}));
    EXPECT_EQ(e->LMargin, c.Left) << c.L;
    EXPECT_EQ(e->RMargin, c.Right) << c.R;
    EXPECT_EQ(e->Paragraph, c.Para) << c.P;
    EXPECT_EQ(e->TabSize, c.TabSize) << c.Tab;
    // The static function reads the same setting without a view and must agree with the
    // constructor.
    EXPECT_EQ(TEditor::TabSizeFromConfig(), c.TabSize);
  }
}

// EditLine holds the text of line EditLineIndex while it is being edited. GetLineText and LinePtr
// see that copy, GetRawLine sees the store, and the two differ until the working line changes.
// Inserting and deleting lines must therefore keep the index on the same text.
TEST(EditorView, TheWorkingCopy) {
  Owned<TEditor> e(NewEditor({"zero", "one", "two"}));
  e->SetCurrentLine(1);
  e->EditLine = "ONE";
  EXPECT_EQ(e->GetLineText(1), "ONE");
  EXPECT_EQ(e->GetRawLine(1), "one");
  EXPECT_EQ(*e->LinePtr(1), "ONE");
  EXPECT_EQ(*e->LinePtr(2), "two");
  // Lines inserted above move the working line down with its edit.
  e->InsertLine(0, "first");
  EXPECT_EQ(e->EditLineIndex, 2);
  EXPECT_EQ(e->GetLineText(2), "ONE");
  // Inserted at the working line, the new line becomes the working one and
  // the edit is written back, not lost.
  e->InsertLine(2, "new");
  EXPECT_EQ(e->EditLineIndex, 2);
  EXPECT_EQ(e->EditLine, "new");
  EXPECT_EQ(LinesOf(*e), (V{"first", "zero", "new", "ONE", "two"}));
  // Deleting above moves it up; moving on writes a changed copy back.
  e->EditLine = "NEW";
  e->DeleteLine(0);
  EXPECT_EQ(e->EditLineIndex, 1);
  // Index -1 leaves no working line, which makes this the way to flush a pending edit before the
  // store is looked at.
  e->SetCurrentLine(-1);
  EXPECT_EQ(e->EditLineIndex, -1);
  EXPECT_EQ(LinesOf(*e), (V{"zero", "NEW", "ONE", "two"}));
  e->CurPos = {7, 9};
  e->SetLine(3, "   indented");
  e->CurPos.Y = 3;
  e->CursorToFirstNonBlank();
  // X is 3, the width of the indent, and the cursor's line has become the working line.
  EXPECT_EQ(e->CurPos, (TPoint{3, 3}));
  EXPECT_EQ(e->EditLineIndex, 3);
}

TEST(EditorView, UndoStepsReachTheRecorder) {
  // Installed before the view is filled, yet the expected list has no step for "ab" or "cd":
  // InsertLine records nothing by itself, whereas InsertLineBelow does.
  test::RecordUndoSteps();
  Owned<TEditor> e(NewEditor({"ab", "cd"}));
  e->CurPos = {1, 5};
  e->InsertLineBelow("new");
  EXPECT_EQ(e->CurPos, (TPoint{1, 2}));
  EXPECT_EQ(LinesOf(*e), (V{"ab", "cd", "new"}));
  e->UndoGroupFlag = 1;
  e->BeginUndoGroup();
  EXPECT_EQ(e->UndoGroupFlag, 0);
  // Suspending nests, and the third ResumeUndo below has no partner: the lock must stop at 0,
  // since a negative count would upset the next suspend.
  e->SuspendUndo();
  e->SuspendUndo();
  TStreamList* lines = NewStreamList();
  lines->InsertStr("lost", -1);
  // AddUndo takes over the list even while undo is suspended, so the caller must not free it.
  e->AddUndo(kUndoLinesReplaced, 0, 0, TUndoData(lines));  // freed, not recorded
  e->ResumeUndo();
  e->ResumeUndo();
  e->ResumeUndo();
  EXPECT_EQ(e->UndoLock, 0);
  e->EndUndoGroup();
  e->BlockStart = {0, 0};
  e->BlockEnd = {1, 0};
  e->BlockVisible = 1;
  e->PersistentBlocks = 0;
  e->UnmarkBlock();
  // The new line is not the working one: the groups carry the cursor's
  // former line.
  EXPECT_EQ(test::RecordedSteps(), (V{"4 1,1 cd", "19 2,1 cd", "20 2,1 cd", "22 2,1 "}));
}

TEST(EditorView, BookmarksFollowTheirLines) {
  std::vector<std::string> text;
  for (int i = 0; i < 10; ++i) text.push_back("line " + std::to_string(i));
  Owned<TEditor> e(NewEditor(text));
  e->Marks[0] = {2, 5};
  e->Marks[1] = {0, 8};
  // Here the marks, set by hand, take on the identity of their lines. Later calls use that
  // identity to find the rows again after edits.
  e->SyncMarks();
  EXPECT_NE(e->MarkIds[0], 0);
  e->InsertLine(0, "above");
  e->InsertLine(0, "above");
  e->DeleteLine(9);  // "line 7", below the first bookmark
  e->SyncMarks();
  EXPECT_EQ(e->Marks[0], (TPoint{2, 7}));
  EXPECT_EQ(e->GetLineText(e->Marks[0].Y), "line 5");
  // A bookmarked line that grows moves in the store; the mark goes along.
  e->SetLine(7, "line 5 " + std::string(100, 'x'));
  e->DeleteLine(0);
  e->SyncMarks();
  // 7 less the line deleted above it.
  EXPECT_EQ(e->Marks[0].Y, 6);
  // Compacting gives every line a new identity; no bookmark jumps.
  e->CompactLines();
  EXPECT_EQ(e->Lines->DeadBytes, 0);
  e->InsertLine(0, "above again");
  e->SyncMarks();
  // Only the start is compared, because the line was extended by 100 characters.
  EXPECT_EQ(e->GetLineText(e->Marks[0].Y).substr(0, 6), "line 5");
  EXPECT_EQ(e->GetLineText(e->Marks[1].Y), "line 8");
  EXPECT_EQ(e->Marks[2], (TPoint{-1, -1}));
}

TEST(EditorView, AWastefulStoreCompactsItself) {
  Owned<TEditor> e(NewEditor({"small", "keep", "tail"}));
  e->Marks[3] = {0, 2};
  e->SyncMarks();
  // A line rewritten ever longer leaves its old records behind.
  std::string big;
  // Each rewrite is 200000 bytes longer and leaves the former record dead. After four, roughly 1.2
  // million bytes are dead against 0.8 million live, which ends the loop; 12 is only a bound in
  // case the count never tips.
  for (int i = 0; i < 12 && e->Lines->DeadBytes <= e->Lines->LiveBytes(); ++i) {
    big.append(200000, 'x');
    e->SetLine(0, big);
  }
  // The long line's own record dies as well, leaving about 2 million dead bytes and almost nothing
  // live, well past the 1 MB margin.
  e->DeleteLine(0);
  EXPECT_EQ(e->Lines->DeadBytes, 0) << "compacted when the dead records outgrew the live ones by 1 MB";
  EXPECT_EQ(LinesOf(*e), (V{"keep", "tail"}));
  e->InsertLine(0, "new");
  e->SyncMarks();
  // The mark goes from 2 to 1 with the deletion and back to 2 with the insert, across the
  // compaction between them.
  EXPECT_EQ(e->Marks[3].Y, 2);
}

// The lock is a count. Draw under a lock only notes that drawing is owed, and the unlock that
// brings the count to 0 settles it.
TEST(EditorView, DrawingWaitsForTheLastUnlock) {
  Owned<TEditor> e(NewEditor({"a"}));
  e->LockDraw();
  e->LockDraw();
  e->Draw();
  EXPECT_EQ(e->DrawPending, 1);
  e->UnlockDraw();
  EXPECT_EQ(e->DrawPending, 1);
  // Two locks less one unlock leave 1, which moves into SavedDrawLock so that the view can draw in
  // between. RestoreDrawLock must follow, or the unlock after it would have nothing to release.
  e->SaveDrawLock();
  EXPECT_EQ(e->DrawLock, 0);
  EXPECT_EQ(e->SavedDrawLock, 1);
  e->RestoreDrawLock();
  e->UnlockDraw();
  EXPECT_EQ(e->DrawPending, 0);
  // An unlock too many leaves the count at 0 instead of going negative.
  e->UnlockDraw();
  EXPECT_EQ(e->DrawLock, 0);
  e->LockDraw();
  e->Draw();
  e->ClearDrawPending();
  e->UnlockDraw();
  EXPECT_EQ(e->DrawPending, 0);
}

TEST(EditorView, TheScrollBarsFollowTheCursor) {
  TScrollBar* h = new TScrollBar(TRect(0, 20, 60, 21));
  TScrollBar* v = new TScrollBar(TRect(60, 0, 61, 20));
  // Declared before the editor and so destroyed after it: the view holds plain pointers to both
  // bars.
  Owned<TScrollBar> ho(h), vo(v);
  Owned<TEditor> e(new TEditor(TRect(1, 1, 59, 19), h, v, "T:\\X.TXT"));
  EXPECT_EQ(h->GetBounds(), TRect(54, 20, 58, 21)) << "after the window's status views";
  for (int i = 0; i < 30; ++i) e->InsertLine(-1, "l");
  e->SetScrollBars(4, 12);
  EXPECT_EQ(h->Value, 4);
  // The largest 32-bit integer less one: sideways the range does not depend on the text. The
  // vertical maximum is the last line's index, 29 for 30 lines, and the page steps are the view's
  // size, 58 by 18.
  EXPECT_EQ(h->Max, 2147483646);
  EXPECT_EQ(h->PgStep, 58);
  EXPECT_EQ(v->Value, 12);
  EXPECT_EQ(v->Max, 29);
  EXPECT_EQ(v->PgStep, 18);
  int updates = 0;
  // The hook's lambda captures nothing, so it reaches the local counter through a static pointer,
  // which has to be set before the hook can run.
  static int* gUpdates = nullptr;
  gUpdates = &updates;
  EditorHooks.UpdateCommandState = [](TEditor&) { ++*gUpdates; };
  // Switched on first, so that finding the command off afterwards shows the state change at work.
  EnableCommands([] {
    TCommandBits c;
    c.Add(151);
    return c;
  }());
  e->SetState(sfActive | sfSelected, true);
  EXPECT_FALSE(CommandEnabled(151));
  EXPECT_TRUE(h->GetState(sfVisible));
  EXPECT_EQ(updates, 1);
  e->SetState(sfActive, false);
  EXPECT_FALSE(v->GetState(sfVisible));
  EXPECT_EQ(updates, 1);
  // A block shown differently from what was reported asks again.
  e->BlockEnd = {1, 1};
  e->BlockVisible = 1;
  // No state bit that matters here changes; the call only gives the view the occasion to notice
  // that the block now differs from what it last reported.
  e->SetState(sfDragging, false);
  EXPECT_EQ(updates, 2);
}

// The table is a list of palette entries in a fixed order. Its second colour, 23, is entry 10 (13
// + 10), its fourth, 16, is entry 3, and its eighth, 14, is entry 2. Places that share an entry
// repeat its colour, as 13 does for entry 1.
TEST(EditorView, TheColourTableComesFromThePalette) {
  Owned<TEditor> e(NewEditor({}));
  e->RefreshData();
  // Without a window the palette's entries are the colours themselves:
  // entry 1 is 13, entry 2 is 14, entry k from 3 on is 13 + k.
  const std::array<uint8_t, kHighlightColours> expect = {13, 23, 22, 16, 21, 17, 20, 14, 18, 24, 25,
                                                         13, 13, 13, 26, 27, 28, 29, 30, 31, 32, 13};
  EXPECT_EQ(e->Highlight.Colors, expect);
}

// The notepad and the clipboard file are views of their own files.
TEST(EditorView, ThreeFlavours) {
  const std::string home = test::MakeTempDir("home");
  test::MapDrive('H', home);
  HomeDir = "H:\\";
  const std::string jot = test::MakeTempDir("jot");
  test::MapDrive('J', jot);
  test::WriteHostFile(jot + "/qor.smp", "jottings\n");
  os::MapEnvironment env;
  // The blanks around the value are dropped and a backslash is added before the file name, giving
  // J:\qor.smp.
  env.Set("JOTTERIX", " J: ");
  os::SetEnvironment(&env);
  {
    Owned<TEditor> e(NewEditor({}, kNotepadName));
    EXPECT_EQ(e->FileName.str(), "J:\\qor.smp");
    EXPECT_EQ(e->IsNotepad, 1);
    EXPECT_EQ(e->HelpCtx, hcNotepad);
    NotepadWindow = e.get();
  }
  // Put back before env goes out of scope, since only its address was handed over.
  os::SetEnvironment(nullptr);
  EXPECT_EQ(NotepadWindow, nullptr) << "its end clears the program's reference";
  {
    Owned<TEditor> e(NewEditor({}, kClipboardName));
    EXPECT_EQ(e->FileName, ClipboardFileName());
    EXPECT_EQ(e->IsNotepad, 0);
    EXPECT_EQ(e->HelpCtx, hcClipboardEditor);
  }
  // A view takes over the archive details only if its name is the pending one. It keeps the part
  // after the '|' as the member name and clears the pending name, so that the next view does not
  // claim it too.
  PendingTempName = "C:\\TMP\\QOR1.TXT";
  PendingArcInfo = "C:\\A.ZIP|dir\\a.txt";
  Owned<TEditor> e(NewEditor({}, "C:\\TMP\\QOR1.TXT"));
  EXPECT_EQ(e->FileName.str(), "C:\\TMP\\QOR1.TXT");
  EXPECT_TRUE(IsArcTempFile(e->ArcTemp));
  EXPECT_EQ(e->ArcTemp.MemberName.str(), "dir\\a.txt");
  EXPECT_TRUE(PendingTempName.empty());
  // Emptied before the view ends, so its destructor finds no archive member attached.
  e->ArcTemp = TArcTempFields();
}

TEST(EditorView, CodePage4BytesRoundTrip) {
  const std::vector<std::string> text = {
      "plain ASCII",
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80",  // Cyrillic in UTF-8
      "\xE2\x82\xAC 5",                                                              // the euro sign
      "\xE4\xB8\xAD\xE6\x96\x87",                                                    // CJK
      "bad \xFF byte",
      "\xEF\xBB\xBF" "marked",
  };
  std::string joined;
  for (const std::string& l : text) joined += l + "\r\n";
  // Bit 2 admits UTF-8 to the guess. The same bytes are scanned again with 0x03, where the result
  // must be something else; the stray \xFF in the sample does not prevent the first guess.
  EditorUsedCodePages = 0x07;
  TCodePageStats stats;
  stats.Scan(joined, true);
  ASSERT_EQ(stats.Guess(true), kCpUtf8);
  EditorUsedCodePages = 0x03;
  TCodePageStats without;
  without.Scan(joined, true);
  EXPECT_NE(without.Guess(true), kCpUtf8);

  Owned<TEditor> e(NewEditor({}));
  e->Converter->CodePage = kCpUtf8;
  for (const std::string& l : text) e->InsertLine(-1, l);
  for (int32_t i = 0; i < e->LineCount(); ++i) {
    // Each byte shows as its code page 866 glyph and goes back as itself.
    EXPECT_EQ(e->GetLineText(i), text[static_cast<std::size_t>(i)]);
    EXPECT_EQ(e->GetRawLine(i), text[static_cast<std::size_t>(i)]);
    e->SetLine(i, e->GetLineText(i));
  }
  EXPECT_EQ(e->Modified, 1) << "from the inserts";
  e->Modified = 0;
  // Repeated with Modified clear: writing back the text just read must count as no change, or
  // merely passing over a line would mark the file as modified.
  for (int32_t i = 0; i < e->LineCount(); ++i) e->SetLine(i, e->GetLineText(i));
  EXPECT_EQ(e->Modified, 0);
  // A character typed into such a line is stored as its one byte.
  e->SetCurrentLine(1);
  // Offset 2 is behind the two bytes of the first letter. The typed byte is stored alone, not
  // encoded as a UTF-8 sequence, even though the line is then no longer valid UTF-8.
  e->EditLine.insert(2, "\xA6");
  e->SetCurrentLine(-1);
  EXPECT_EQ(e->GetRawLine(1), "\xD0\x9F\xA6\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80");
  // Windows-1251 text is translated both ways.
  e->Converter->CodePage = kCpWin;
  e->SetLine(0, "\xA0");  // code page 866 small a
  EXPECT_EQ(e->GetRawLine(0), "\xE0");
  EXPECT_EQ(e->GetLineText(0), "\xA0");
}

// Gives each test a directory of its own, reached as drive T: by the editor and by its host path
// Dir_ for writing files. It is the home directory too, which is where the highlighting test puts
// its qor.hgl.
class EditorFiles : public testing::Test {
 protected:
  void SetUp() override {
    test::MapDrive('T', Dir_ = test::MakeTempDir("edit"));
    HomeDir = "T:\\";
  }
  std::string Dir_;
};

TEST_F(EditorFiles, TheFileLockHoldsOffASecondEditor) {
  test::WriteHostFile(Dir_ + "/text.txt", "x\n");
  Owned<TEditor> a(NewEditor({}, "T:\\TEXT.TXT")), b(NewEditor({}, "T:\\TEXT.TXT"));
  a->Relock();
  ASSERT_NE(a->LockStream, nullptr);
  b->Relock();
  EXPECT_EQ(b->LockStream, nullptr) << "the second edits without a lock";
  a->ReleaseLock();
  EXPECT_EQ(a->LockStream, nullptr);
  // A lock refused earlier is not taken up by itself when the holder lets go; the view has to ask
  // again.
  b->Relock();
  EXPECT_NE(b->LockStream, nullptr);
  // A file the user may not write gets no lock; without the option there
  // is none to take.
  test::WriteHostFile(Dir_ + "/ro.txt", "x\n");
  ASSERT_EQ(chmod((Dir_ + "/ro.txt").c_str(), 0444), 0);
  Owned<TEditor> c(NewEditor({}, "T:\\RO.TXT"));
  c->Relock();
  EXPECT_EQ(c->LockStream, nullptr);
  // Bit 12 of Options asks for locking. Relock reads it at each call, so a view that already
  // exists follows the change.
  EditorDefaults.Options &= ~(1u << 12);
  a->Relock();
  EXPECT_EQ(a->LockStream, nullptr);
}

TEST_F(EditorFiles, TheHighlightingForTheFile) {
  test::WriteHostFile(Dir_ + "/qor.hgl",
                      "FILES *.PAS\nKEYWORDS1 begin\nTABSIZE 4\nLEFTMARGIN 2\nHIGHLIGHT no\nEND\n"
                      "FILES <#!/bin/sh>\nCOMMENT /* */\nMULTILINECOMMENT 1\nMACRO 3\nx\nENDMACRO\nH_LINE yes\n");
  test::WriteHostFile(Dir_ + "/run", "#!/bin/sh\necho\n");
  static bool gMacro3 = false;
  // HasMacro answers no while the view is built and yes afterwards, so that command 142 comes on
  // through the call below. It goes with macro 3, and 141 stays off for want of a macro.
  EditorHooks.HasMacro = [](TEditor&, char D) { return gMacro3 && D == '3'; };
  Owned<TEditor> e(NewEditor({"a /* b", "c", "d */ e"}, "T:\\RUN"));
  gMacro3 = true;
  e->ApplyHighlight("T:\\RUN");
  EXPECT_EQ(e->ShowHighlight, 1);
  EXPECT_EQ(HighlightSwitch, 1);
  EXPECT_EQ(e->HiliteCurLine, 1);
  ASSERT_NE(e->Highlight.Tracker, nullptr);
  EXPECT_TRUE(CommandEnabled(142));
  EXPECT_FALSE(CommandEnabled(141));
  e->TrackAllLines();
  int32_t len = 0;
  EXPECT_TRUE(e->Highlight.Tracker->CommentStateAt(len, 0, 1));
  // The line interface keeps the tracker in step.
  e->SetLine(0, "a b");
  EXPECT_FALSE(e->Highlight.Tracker->CommentStateAt(len, 0, 1));
  e->InsertLine(1, "/*");
  EXPECT_TRUE(e->Highlight.Tracker->CommentStateAt(len, 0, 2));
  e->DeleteLine(1);
  EXPECT_FALSE(e->Highlight.Tracker->CommentStateAt(len, 0, 1));
  // Another file, another section: the settings it names change.
  gMacro3 = false;
  // No A.PAS was written, so the mask alone selects the section. Its HIGHLIGHT no also drops the
  // tracker.
  e->ApplyHighlight("T:\\A.PAS");
  EXPECT_EQ(e->ShowHighlight, 0);
  EXPECT_EQ(e->TabSize, 4);
  EXPECT_EQ(e->LMargin, 2);
  EXPECT_EQ(e->Highlight.Tracker, nullptr);
  EXPECT_FALSE(CommandEnabled(142));
  // Neither section fits this name; highlighting stays off, and the program-wide switch ends at 0
  // as well.
  e->ApplyHighlight("T:\\NONE.XYZ");
  EXPECT_EQ(e->ShowHighlight, 0);
  EXPECT_EQ(HighlightSwitch, 0);
}

}  // namespace
}  // namespace qor
