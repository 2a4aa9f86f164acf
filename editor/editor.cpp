/*
 * Sets up, stores, reloads and ends the editor view, and keeps its settings, its highlighting for
 * the file, its file lock and its password state. A new view takes its settings from the global
 * defaults. A view from the desktop file gets most of them through Load and has its text read
 * again in Awaken, because Store writes positions and settings but no lines. Reading and saving go
 * through EditorHooks, and both savings first write the working copy of the cursor's line back
 * into the line store. Load must read field for field what Store writes, in the same order.
 */
#include "editor/editor.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "codecs/burn.h"
#include "core/arrays.h"
#include "core/codepage.h"
#include "core/collect.h"
#include "core/pathnames.h"
#include "editor/commands.h"
#include "core/progfiles.h"
#include "core/streams.h"
#include "core/strings.h"
#include "platform/osfile.h"
#include "shell/host/clipfile.h"
#include "shell/config/config.h"
#include "ui/lists/scrollbars.h"
#include "ui/views/commands.h"
#include "ui/views/groups.h"

namespace qor {

TEditorHooks EditorHooks;

// With FileLoaded at 0, Awaken puts back neither the block nor the scroll position after this
// call.
void TEditorHooks::NoReload(TEditor& Editor, std::string_view, bool) { Editor.FileLoaded = 0; }

namespace {

// The flags that come from the editor's Options and OptionsE, by bit.
struct TFlagSource {
  // A member pointer, so that one loop in the constructor can set every flag of the table.
  uint8_t TEditor::*Flag;
  bool FromOptionsE;
  // A bit number from 0, not a mask: Bit 3 tests the value 8.
  uint32_t Bit;
};
// Each row names its own bit, so the order of the rows is free. ShowHighlight has no row because
// the constructor takes it from HighlightSwitch.
constexpr TFlagSource kFlagSources[] = {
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
// The same bit as in the FinalLineEnd row above; the two must change together.
constexpr uint32_t kFinalLineEndBit = 27;
constexpr uint32_t kFileLockBit = 12;

// The flags the desktop file keeps, in their stored order.
constexpr uint8_t TEditor::*kStoredFlags[] = {
    &TEditor::ShowHighlight,  &TEditor::ShowCurColumn,  &TEditor::HiliteCurLine, &TEditor::ShowMarkBar,
    &TEditor::AutoIndent,     &TEditor::ColumnBlocks,   &TEditor::BackspaceMode, &TEditor::WrapJustify,
    &TEditor::TabsOnSave,     &TEditor::AutoWrap,       &TEditor::AutoBrackets,  &TEditor::SmartTab,
    &TEditor::KeepPasteUnmarked, &TEditor::PersistentBlocks, &TEditor::ExactBlockCase, &TEditor::ShiftTabMode,
    &TEditor::OverwriteBlocks, &TEditor::AutoSpace,     &TEditor::ViewOnly,
};
// Load reads these flags by position, so an added, removed or moved entry would shift the meaning
// of what follows in desktop files already written.
static_assert(std::size(kStoredFlags) == 19);

// Reads the global defaults at the time of the call, not the view's own copy of its settings.
bool OptionBit(uint32_t Bit) { return (EditorDefaults.Options >> Bit) & 1; }

// A margin setting as a number; Default when it is none.
int32_t MarginSetting(std::string_view Text, int32_t Default) {
  int32_t v = 0;
  const std::string_view t = TrimView(Text);
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole trimmed text must be a number that fits: " 76 " gives 76, while "76x", an empty text
  // and an overflowing number give Default. A minus sign is accepted, so callers must expect
  // negative values.
  return !t.empty() && ec == std::errc() && p == t.data() + t.size() ? v : Default;
}

// The notepad's file: the data-file lookup in the directory JOTTERIX
// names, else in the home directory.
String NotepadFileName() {
  String dir = GetEnvStr("JOTTERIX", true);
  if (dir.empty()) dir = HomeDirPath();
  // The file names are appended directly to the directory, so it has to end in a separator first.
  AddBackslash(dir);
  return LocateDataFile(dir + ConfigSets[1].Jotterix, dir + ConfigSets[0].Jotterix, "", true);
}

void WritePoint(TStream& S, TPoint P) {
  S.WriteNum(P.X);
  S.WriteNum(P.Y);
}
// X comes before Y, as WritePoint wrote them.
TPoint ReadPoint(TStream& S) {
  TPoint p;
  p.X = S.ReadNum<int32_t>();
  p.Y = S.ReadNum<int32_t>();
  return p;
}
// A stored text position: nothing before the text's start.
TPoint TextPoint(TPoint P) { return {std::max(P.X, 0), std::max(P.Y, 0)}; }

}  // namespace

// Without a converter the text passes unchanged, here and in StoredForm; the flag passed to
// XlatStr picks the direction.
std::string DisplayForm(const TXlatTable* Converter, std::string_view S) {
  return Converter ? Converter->XlatStr(S, true) : std::string(S);
}

std::string StoredForm(const TXlatTable* Converter, std::string_view S) {
  return Converter ? Converter->XlatStr(S, false) : std::string(S);
}

// Text that is no number becomes 0 in MarginSetting and then 8 here, as do negative values. The
// limit also keeps the narrowing to one byte exact: 300 gives 100, where the bare cast would give
// 44.
uint8_t TEditor::TabSizeFromConfig() {
  const int32_t n = MarginSetting(EditorDefaults.TabSize, 0);
  return static_cast<uint8_t>(n <= 0 ? 8 : std::min(n, 100));
}

// Either scroll bar may be null. The line store starts empty here, since the text is read later.
TEditor::TEditor(const TRect& Bounds, TScrollBar* AHScrollBar, TScrollBar* AVScrollBar, std::string_view AFileName)
    : TView(Bounds), HScrollBar(AHScrollBar), VScrollBar(AVScrollBar) {
  HelpCtx = hcEditor;
  if (HScrollBar) {
    TRect r = HScrollBar->GetBounds();
    r.A.X = 54;
    r.B.X = Size.X;
    HScrollBar->Locate(r);
  }
  GrowMode = gfGrowHiX | gfGrowHiY;
  Options |= ofSelectable | kEditorStoreMark;
  EventMask = 0xFFFF;
  CursorMoved = 1;
  FileLoaded = 1;
  for (const TFlagSource& f : kFlagSources)
    this->*f.Flag = ((f.FromOptionsE ? EditorDefaults.OptionsE : EditorDefaults.Options) >> f.Bit) & 1;
  ShowHighlight = HighlightSwitch;
  LMargin = MarginSetting(EditorDefaults.LMargin, 0);
  RMargin = MarginSetting(EditorDefaults.RMargin, 76);
  Paragraph = MarginSetting(EditorDefaults.Paragraph, 5);
  TabSize = TabSizeFromConfig();
  // Position 0, 0 is a real place in the text, so an unset bookmark is -1, -1.
  Marks.fill(TPoint{-1, -1});
  if (AFileName == kNotepadName) {
    FileName = NotepadFileName();
    IsNotepad = 1;
    HelpCtx = hcNotepad;
  } else if (AFileName == kClipboardName) {
    FileName = ClipboardFileName();
    HelpCtx = hcClipboardEditor;
  } else {
    FileName = AFileName;
    // Only ordinary files are attached to the archive-temp fields, not the notepad or the
    // clipboard file.
    AttachArcTempFile(ArcTemp);
  }
  Lines = new TStreamList(kEditorLineChunk);
  Macros = new TCollection(10, 10);
  Converter = new TXlatTable;
  Converter->CodePage = 0;
  NoteEditorAlive(*this, true);
}

// Leaves Lines, Macros and Converter null; Load must run before the view can be used.
TEditor::TEditor(LoadTag T) : TView(T) {
  Marks.fill(TPoint{-1, -1});
  NoteEditorAlive(*this, true);
}

bool TEditor::Valid(uint32_t Command) { return CloseCheck(Command, *this); }

// Ending the base view comes last, inside the archive-temp step, because the comparison with Owner
// and the freeing of the members need the view intact. Nothing may touch a member after that step.
void TEditor::Done(bool Free) {
  NoteEditorAlive(*this, false);
  // Also takes a visible encrypted view out of SecretViewsShown, which would otherwise stay one
  // too high.
  ForgetPassword();
  FreeAndClear(Converter);
  EditorHooks.UnwatchFile(*this);
  // The bars are not the view's own, so the pointers are dropped without freeing anything.
  HScrollBar = VScrollBar = nullptr;
  OptionsMenu = nullptr;
  if (IsNotepad) NotepadWindow = nullptr;
  if (ClipboardWindow && Owner == ClipboardWindow) ClipboardWindow = nullptr;
  FreeAndClear(UndoList);
  FreeAndClear(RedoList);
  FreeAndClear(Lines);
  FreeAndClear(Macros);
  // Freed directly, because ReleaseLock does nothing while the lock option is off.
  FreeAndClear(LockStream);
  FreeHighlight(Highlight);
  ArcTempViewDone(ArcTemp, [&] { TView::Done(Free); });
}

void TEditor::Store(TStream& S) {
  // Set before the base view is stored, because Load tests this bit right after TView::Load to
  // learn how the converter was written.
  Options |= kEditorStoreMark;
  TView::Store(S);
  ArcTempViewStore(ArcTemp, S);
  PutPeerViewPtr(S, HScrollBar);
  PutPeerViewPtr(S, VScrollBar);
  S.WriteString(FileName);
  for (const TPoint& m : Marks) WritePoint(S, m);
  S.WriteNum(LMargin);
  S.WriteNum(RMargin);
  S.WriteNum(Paragraph);
  for (uint8_t TEditor::*f : kStoredFlags) S.WriteNum(this->*f);
  S.Put(Converter);
  S.WriteNum(ExpandTabs);
  S.WriteNum(TrimBlanks);
  for (TPoint p : {CurPos, Delta, BlockStart, BlockEnd}) WritePoint(S, p);
}

void TEditor::Load(TStream& S) {
  TView::Load(S);
  ArcTempViewLoad(ArcTemp, S);
  GetPeerViewPtr(S, HScrollBar);
  GetPeerViewPtr(S, VScrollBar);
  FileName = S.ReadString();
  // A bookmark outside the text is no bookmark.
  for (TPoint& m : Marks) {
    m = ReadPoint(S);
    if (m.X < 0 || m.Y < 0) m = TPoint{-1, -1};
  }
  LMargin = S.ReadNum<int32_t>();
  RMargin = S.ReadNum<int32_t>();
  Paragraph = S.ReadNum<int32_t>();
  for (uint8_t TEditor::*f : kStoredFlags) this->*f = S.ReadNum<uint8_t>();
  // Editors stored before the converter was an object carry its code page.
  if ((Options & kEditorStoreMark) && !(Options & ofOlderLayout)) {
    Converter = S.GetAs<TXlatTable>();
    // No converter is no editor.
    if (!Converter && S.Status == stOk) S.Error(stGetError, TXlatTable::TypeNumber);
  } else {
    Converter = new TXlatTable;
    Converter->CodePage = S.ReadNum<int32_t>();
  }
  ExpandTabs = S.ReadNum<uint8_t>();
  TrimBlanks = S.ReadNum<uint8_t>();
  // Negative coordinates become 0, so -3, 5 turns into 0, 5. There is no upper check, as the
  // number of lines is unknown until the text has been read.
  CurPos = TextPoint(ReadPoint(S));
  Delta = TextPoint(ReadPoint(S));
  BlockStart = TextPoint(ReadPoint(S));
  BlockEnd = TextPoint(ReadPoint(S));
  TabSize = TabSizeFromConfig();
  // Not part of the stored fields, so it follows the current defaults instead of the stored view.
  FinalLineEnd = OptionBit(kFinalLineEndBit);
  FileLoaded = 1;
  CursorMoved = 1;
  Lines = new TStreamList(kEditorLineChunk);
  Macros = new TCollection(10, 10);
  DrawDirection = -1;
  SetScrollBars(CurPos.X, CurPos.Y);
  EditorHooks.WatchFile(*this);
}

void TEditor::Awaken() {
  TView::Awaken();
  // A bar's value takes precedence over the stored cursor, which serves only where there is no
  // bar.
  const int32_t x = HScrollBar ? HScrollBar->Value : CurPos.X;
  const int32_t y = VScrollBar ? VScrollBar->Value : CurPos.Y;
  // Copied before the reading, so that whatever it leaves in these fields can be overwritten
  // afterwards.
  const TPoint delta = Delta, start = BlockStart, end = BlockEnd;
  const uint8_t show = ShowHighlight;
  EditorHooks.Reload(*this, FileName, false);
  if (FileLoaded) {
    BlockStart = start;
    BlockEnd = end;
    SetScrollBars(x, y);
    BlockVisible = BlockStart != BlockEnd ? 1 : 0;
    // Put back after SetScrollBars, so that the stored scroll position has the last word.
    Delta = delta;
    ShowHighlight = show;
    // The old line identities do not belong to the lines just read. Once they are zero, SyncMarks
    // takes new ones from the bookmarks' line numbers.
    ClearMarkIds();
    SyncMarks();
  }
  if (Owner) Owner->Redraw();
}

void TEditor::ChangeBounds(const TRect& Bounds) {
  TView::ChangeBounds(Bounds);
  SetScrollBars(CurPos.X, CurPos.Y);
}

TPalette TEditor::GetPalette() { return TPalette(kEditorPalette); }

void TEditor::RefreshData() {
  static constexpr uint8_t kFromPalette[] = {10, 9, 3, 8, 4, 7, 2, 5, 11, 12};
  // Entries 0 and 11 to 13 keep this colour, because the loops below fill only 1 to 10 and 14 to
  // 20.
  Highlight.Colors.fill(MapColor(1));
  for (std::size_t i = 0; i < std::size(kFromPalette); ++i) Highlight.Colors[i + 1] = MapColor(kFromPalette[i]);
  // Shifted by one: entry 14 takes palette entry 13, and entry 20 takes 19, the last one the
  // palette has.
  for (uint16_t i = 14; i <= 20; ++i) Highlight.Colors[i] = MapColor(static_cast<uint16_t>(i - 1));
}

void TEditor::SetState(uint32_t AState, bool Enable) {
  TView::SetState(AState, Enable);
  // Must follow TView::SetState, because CountSecret reads the new state.
  if (AState & sfVisible) CountSecret();
  const uint8_t shown = IsBlockMarked() && BlockVisible ? 1 : 0;
  // Commands are refreshed when the view gains one of these states, and also when the block's
  // visibility no longer matches BlockShownState, whatever state changed.
  if (((AState & (sfVisible | sfActive | sfSelected | sfFocused)) && Enable) || shown != BlockShownState)
    UpdateCommandState();
  // The bars and the redraw below depend only on a change of sfActive.
  if (!(AState & sfActive)) return;
  const bool on = GetState(sfActive | sfSelected);
  if (on) {
    TCommandBits c;
    c.Add(151);
    DisableCommands(c);
  }
  for (TScrollBar* bar : {HScrollBar, VScrollBar})
    if (bar) on ? bar->Show() : bar->Hide();
  DrawView();
}

void TEditor::SetScrollBars(int32_t X, int32_t Y) {
  // The upper limit equals kMaxEditColumn, the largest column the cursor reaches.
  if (HScrollBar) HScrollBar->SetParams(X, 0, 2147483646, Size.X, 1);
  // The range ends at the last line's index: 100 lines give 0 to 99.
  if (VScrollBar) VScrollBar->SetParams(Y, 0, LineCount() - 1, Size.Y, 1);
}

// Locks nest, and only the last unlock draws, once, if a draw was asked for meanwhile. After two
// LockDraw calls the first unlock goes from 2 to 1 and draws nothing, the second reaches 0. A
// surplus call at 0 is ignored.
void TEditor::UnlockDraw() {
  if (DrawLock <= 0) return;
  if (--DrawLock == 0 && DrawPending) {
    DrawPending = 0;
    DrawView();
  }
}

// Lifts all nested locks at once until RestoreDrawLock. There is one slot only, so a second call
// before the restore would lose the saved count.
void TEditor::SaveDrawLock() {
  SavedDrawLock = DrawLock;
  DrawLock = 0;
}

// The view's settings are copied into a settings record, LoadHighlight may change some there, and
// all are copied back, so those it leaves alone keep their values.
void TEditor::ApplyHighlight(std::string_view AFileName) {
  FreeHighlight(Highlight);
  ClearHighlight(Highlight);
  RefreshData();
  char head[64];
  // Stays 0 when the file cannot be opened, and the definition is then looked up with an empty
  // file start.
  std::size_t headLen = 0;
  if (os::FileHandle h = os::kNoHandle; os::OpenFile(AFileName, os::kModeOpenReadShared, h) == 0) {
    os::ReadFile(h, head, sizeof head, headLen);
    os::CloseFile(h);
  }
  // The view's settings that a section may change.
  static constexpr std::pair<uint8_t TEditor::*, uint8_t THighlightSettings::*> kSwitches[] = {
      {&TEditor::ShowHighlight, &THighlightSettings::Highlight},
      {&TEditor::TabsOnSave, &THighlightSettings::OptimalFill},
      {&TEditor::FinalLineEnd, &THighlightSettings::FinalLineEnd},
      {&TEditor::HiliteCurLine, &THighlightSettings::HiliteCurLine},
      {&TEditor::ShowCurColumn, &THighlightSettings::ShowCurColumn},
      {&TEditor::AutoWrap, &THighlightSettings::AutoWrap},
      {&TEditor::WrapJustify, &THighlightSettings::WrapJustify},
      {&TEditor::TabSize, &THighlightSettings::TabSize},
  };
  // Separate from the switches because the members have another type; both tables are walked the
  // same way.
  static constexpr std::pair<int32_t TEditor::*, int32_t THighlightSettings::*> kNumbers[] = {
      {&TEditor::LMargin, &THighlightSettings::LMargin},
      {&TEditor::RMargin, &THighlightSettings::RMargin},
      {&TEditor::Paragraph, &THighlightSettings::Paragraph},
      {&TEditor::LineEnd, &THighlightSettings::LineEnd},
  };
  THighlightSettings s;
  for (const auto& [mine, theirs] : kSwitches) s.*theirs = this->*mine;
  for (const auto& [mine, theirs] : kNumbers) s.*theirs = this->*mine;
  THighlightMacros macros{Macros, EditorHooks.LoadMacro};
  LoadHighlight(LocateDataFile(ConfigSets[1].HighLight, ConfigSets[0].HighLight, "", true), AFileName, Highlight,
                &macros, &s, std::string_view(head, headLen));
  for (const auto& [mine, theirs] : kSwitches) this->*mine = s.*theirs;
  for (const auto& [mine, theirs] : kNumbers) this->*mine = s.*theirs;
  TCommandBits off, on;
  for (char d = '0'; d <= '9'; ++d) {
    // Digit '0' maps to command 139 and '9' to 148.
    const auto command = static_cast<uint8_t>(139 + (d - '0'));
    off.Add(command);
    if (EditorHooks.HasMacro(*this, d)) on.Add(command);
  }
  // All ten go off before those with a macro come on, so no command stays enabled from an earlier
  // definition.
  DisableCommands(off);
  EnableCommands(on);
}

uint32_t TEditor::Save(bool Force, bool ErrorKind, bool SaveAsKind, bool Encrypt) {
  // The latest typing may exist only in the working copy, and without this it would be missing
  // from the saved file. With no current line the index is -1, which SetLine ignores.
  SetLine(EditLineIndex, EditLine);
  const uint32_t r = EditorHooks.Save(*this, Force, ErrorKind, SaveAsKind, Encrypt);
  // Runs whatever the saving answered; r is only passed on to the caller.
  UpdateArchiveFromTemp(false, false, ArcTemp);
  EditorHooks.CheckWatchedFiles(*this);
  return r;
}

uint32_t TEditor::SaveAs(bool Kind, bool Encrypt) {
  SetLine(EditLineIndex, EditLine);
  const uint32_t r = EditorHooks.SaveAs(*this, Kind, Encrypt);
  EditorHooks.CheckWatchedFiles(*this);
  return r;
}

uint32_t TEditor::OpenOtherFile(bool Decrypt) { return EditorHooks.OpenOtherFile(*this, Decrypt); }

void TEditor::UpdateCommandState() { EditorHooks.UpdateCommandState(*this); }

void TEditor::ReleaseLock() {
  if (OptionBit(kFileLockBit)) FreeAndClear(LockStream);
}

void TEditor::Relock() {
  if (!OptionBit(kFileLockBit)) return;
  // The view's own old lock goes first, so it cannot stand in the way of the new one. It also
  // leaves LockStream null if locking fails below.
  FreeAndClear(LockStream);
  // A file the user may not write, or that another holds, is edited
  // without a lock.
  auto* s = new TFileStream(FileName, stOpen);
  // Both the opening and the locking must succeed; otherwise the stream is freed and editing goes
  // on without a lock.
  if (s->Status == stOk && os::LockWholeFile(s->Handle) == 0)
    LockStream = s;
  else
    FreeObject(s);
}

void TEditor::KeepPassword(bool AEncrypted) {
  if (!AEncrypted) return ForgetPassword();
  BurnMemory(&Password, sizeof Password);
  // The view keeps its own copy, because TextPassword is shared and may change when another text
  // is read or written.
  Password = TextPassword;
  Encrypted = 1;
  CountSecret();
}

void TEditor::ForgetPassword() {
  BurnMemory(&Password, sizeof Password);
  Encrypted = 0;
  CountSecret();
}

// Changes the shared count only when this view's own share changes, so repeated calls do no harm.
// It must be called after each change of Encrypted or of the visible state.
void TEditor::CountSecret() {
  const uint8_t shown = Encrypted && GetState(sfVisible) ? 1 : 0;
  if (shown == SecretShown) return;
  SecretViewsShown += shown ? 1 : -1;
  SecretShown = shown;
}

}  // namespace qor
