#include "panels/panel.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/boxhooks.h"
#include "core/codepage.h"
#include "core/collect.h"
#include "core/pathnames.h"
#include "core/streams.h"
#include "panels/companions.h"
#include "panels/seams.h"
#include "platform/osfile.h"
#include "shell/config/config.h"
#include "shell/host/startstate.h"
#include "ui/boxes/msgbox.h"
#include "ui/lists/scrollbars.h"
#include "ui/resources/resources.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/groups.h"

namespace qor {

namespace {

// The panel's palette: its 19 colours in the panels' window.
constexpr char kPanelPalette[] = {6, 7, 8, 9, 10, 32, 33, 34, 35, 36, 37, 38, 39, 40, 44, 45, 46, 47, 48};

// File Manager Setup bits the panel reads.
enum : uint32_t {
  kShowHeaderRow = 0x01,
  kShowExtraRow = 0x08,
  kShowMarks = 0x10,
  kShowSortLetter = 0x20,
  kOptMarkInName = 0x400,
  kOptPassiveCursor = 0x2000,
  kOptFullWidthNames = 0x4000,
  kOptFullPaths = 0x2000000,
  kOpt2Remembered = 0x20,
};

// The mark of selected records when TagChar is empty.
constexpr uint8_t kDefaultMark = 0xFB;
constexpr uint8_t kVerticalLine = 0xB3;
// A name holding a line end was left out of the list file.
constexpr int32_t kLineEndNameText = 1157;
// The sort letters, one per sort mode.
constexpr int32_t kSortLettersText = 242;

std::string FoldedKey(std::string_view Dir, std::string_view Name) {
  std::string k;
  k.reserve(Dir.size() + Name.size() + 1);
  for (char c : Dir) k.push_back(static_cast<char>(UpCaseChar(c)));
  k.push_back('\0');
  for (char c : Name) k.push_back(static_cast<char>(UpCaseChar(c)));
  return k;
}

// The foreground of Color over Normal's background.
uint16_t ForegroundOver(uint8_t Color, uint16_t Normal) {
  return static_cast<uint16_t>((Color & 0x0F) | (Normal & 0xF0));
}

uint16_t RecordColor(const TFileRec* R, uint16_t Normal) {
  if (!R->Color) return Normal;
  return (R->Flags & kFrDefaultBackground) ? ForegroundOver(R->Color, Normal) : R->Color;
}

// The drive's layout beside the panel's fields: the 129 bytes of the
// drive's own stored form, written and read through a scratch drive so
// that both keep one form. A drive stores its link to a previous drive (4
// bytes, none here) and its directory (1 byte, empty) before the layout.
constexpr int64_t kLayoutAt = 5;
constexpr std::size_t kLayoutBytes = 129;

void StoreViewMode(TStream& S, const TPanelViewMode& L) {
  Local<TDrive> scratch(kLoadTag);
  scratch.Layout = L;
  Local<TMemoryStream> m;
  scratch.Store(m);
  char b[kLayoutBytes] = {};
  m.Seek(kLayoutAt);
  m.Read(b, sizeof b);
  S.Write(b, sizeof b);
}

void LoadViewMode(TStream& S, TPanelViewMode& L) {
  char b[kLayoutBytes] = {};
  S.Read(b, sizeof b);
  if (S.Status != stOk) return;
  Local<TMemoryStream> m;
  m.WriteNum<int32_t>(0);
  m.WriteNum<uint8_t>(0);
  m.Write(b, sizeof b);
  m.WriteNum<uint8_t>(0);
  m.WriteNum<int32_t>(kDriveKindDisk);
  m.WriteNum<uint8_t>(0);
  m.Seek(0);
  Local<TDrive> scratch(kLoadTag);
  scratch.Load(m);
  if (m.Status == stOk) L = scratch.Layout;
}

// What a drive asks of its panel.
void FillPanelAccess() {
  PanelAccess.Width = [](const TFilePanel* P) { return P ? P->Size.X : 0; };
  PanelAccess.FocusedAndSelected = [](const TFilePanel* P) {
    return P && P->GetState(sfFocused | sfSelected);
  };
  PanelAccess.Counts = [](const TFilePanel* P) {
    TPanelAccess::TCounts c;
    if (!P) return c;
    c.FileCount = P->FileCount;
    c.DirCount = P->DirCount;
    c.TotalSize = P->TotalSize;
    c.Dir = P->Dir;
    return c;
  };
  PanelAccess.ViewMode = [](const TFilePanel* P) { return P ? P->ViewMode : uint8_t{0}; };
  PanelAccess.SetDrive = [](TFilePanel* P, TDrive* D) {
    if (!P) return;
    P->Drive = D;
    if (D) {
      D->Owner = P;
      P->ViewMode = D->ViewMode;
    }
  };
  PanelAccess.MakeCurrentDirPanel = [](TFilePanel* P) { ActivePanel = P; };
  PanelAccess.PaletteColor = [](const TFilePanel* P, int32_t Index) {
    return P && P->Owner && Index > 0 ? static_cast<uint8_t>(P->Owner->GetColor(static_cast<uint16_t>(Index)))
                                      : uint8_t{0};
  };
  PanelSortContext = FilePanelSortContext;
}

}  // namespace

bool SameIgnoringCase(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i)
    if (UpCaseChar(A[i]) != UpCaseChar(B[i])) return false;
  return true;
}

void ResetPanelState() {
  ActivePanel = nullptr;
  ActiveDir.clear();
  CursorMovedWithCtrl = 0;
}

TSortContext FilePanelSortContext(const TFilePanel* Panel) {
  TSortContext c;
  if (!Panel) return c;
  c.Options = Panel->PanelOptions;
  if (Panel->Drive) c.Mode = &Panel->Drive->Layout;
  return c;
}

// ---------------------------------------------------------------- construction

TFilePanel::TFilePanel(const TRect& Bounds, uint8_t DriveNo, TPanelScrollBar* AScrollBar)
    : TPanelView(Bounds) {
  HelpCtx = 1100;
  GrowMode = gfGrowHiX | gfGrowHiY;
  Options |= ofSelectable | ofTopSelect | ofFirstClick;
  EventMask = 0xFFFF;
  PanelOptions = static_cast<uint16_t>(PanelDefaults.Show);
  SortMode = static_cast<uint8_t>(PanelDefaults.Sorting);
  ScrollBar = AScrollBar;
  LastTop = -1;
  InitOk = 1;
  UserAbort = false;
  FillPanelAccess();
  if (DriveNo > 0 && (DriveNo > 26 || !DriveValid(static_cast<char>('A' + DriveNo - 1)))) DriveNo = 0;
  Drive = new TDrive(DriveNo, this, 0);
  ViewMode = Drive->ViewMode;
  HorzShift = 0;
  if (UserAbort) {
    InitOk = 0;
    return;
  }
  Mask = TPanelFilter();
  InitQuickSearch(SearchMask);
  LockUpdate();
  if (!UserAbort) ReadDrive();
  InitOk = UserAbort ? 0 : 1;
  UnlockUpdate();
  DirPosCount = 0;
}

TFilePanel::TFilePanel(LoadTag) : TPanelView(kLoadTag) {}

void TFilePanel::Done(bool Free) {
  InfoLine = nullptr;
  Header = nullptr;
  DriveLine = nullptr;
  SortIndicator = nullptr;
  ScrollBar = nullptr;
  if (ActivePanel == this) ActivePanel = nullptr;
  FreeAndClear(Files);
  FreeAndClear(Drive);
  TPanelView::Done(Free);
}

// ---------------------------------------------------------------- geometry

int32_t TFilePanel::HeaderRow() const { return (FileManagerSetup.Show & kShowHeaderRow) ? 1 : 0; }

int32_t TFilePanel::Rows() const { return std::max(0, Size.Y - HeaderRow()); }

int32_t TFilePanel::PerPage() const {
  const int32_t columns = ItemWidth > 0 ? (Size.X + 1) / ItemWidth : 0;
  const int32_t n = Rows() * columns;
  return n > 0 ? n : Rows();
}

int32_t TFilePanel::DriveKind() const { return Drive ? Drive->Kind : 0; }

int32_t TFilePanel::Current() const { return ScrollBar ? ScrollBar->Value : 0; }

void TFilePanel::SetCurrent(int32_t Index) {
  if (ScrollBar) ScrollBar->SetValue(Index);
}

TFileRec* TFilePanel::CurrentRec() const {
  if (!Files) return nullptr;
  const int32_t cur = Current();
  return cur >= 0 && cur < Files->Count ? Files->Rec(cur) : nullptr;
}

void TFilePanel::SetScrollParams(int32_t Value) {
  if (!ScrollBar) return;
  const int32_t count = Files ? Files->Count : 0;
  ScrollBar->SetParams(Value, 0, std::max(0, count - 1), PerPage(), 1);
}

void TFilePanel::ReplaceByEmpty() {
  FreeAndClear(Files);
  Files = new TFileCollection(10, 10);
  Files->Panel = this;
  Files->SortMode = SortMode;
}

namespace {

// The width of the drive's lines, 13 when it gives none.
uint16_t LineWidthOf(TDrive* D) {
  const int32_t w = D ? D->CalcLineWidth() : 0;
  return static_cast<uint16_t>(w > 0 ? std::min(w, 0xFFFF) : 13);
}

// The width of the layout's name column, 0 when it has none.
int32_t NameWidthOf(const TPanelViewMode& M) {
  for (std::size_t place = 0; place < M.Letters.size() && place < std::size(M.Widths); ++place)
    if (M.Letters[place] == 'N') return M.Widths[place];
  return 0;
}

}  // namespace

// ---------------------------------------------------------------- reading

void TFilePanel::ReadDrive() {
  if (!Drive) return;
  ItemWidth = LineWidthOf(Drive);
  Drive->Owner = this;
  HelpCtx = Drive->GetHelpCtx();
  DirsHidden = 0;
  PartialDraw = 0;
  NeedsRestore = 0;
  ClearIOErrors();
  FreeText.clear();
  TotalSize = 0;
  FreeAndClear(Files);
  Files = Drive->ReadDirectory(SortMode, PanelOptions, Mask, FreeText, TotalSize, FileCount, DirCount);
  if (!Files) Files = new TFileCollection(10, 10);
  Files->Panel = this;
  SelCount = 0;
  SelSize = 0;
  SelPackedSize = 0;
  Files->SortMode = SortMode;
  if (UserAbort) return;
  if (Drive->Kind == kDriveKindDisk)
    Dir = Drive->CheckDriveReady();
  else
    Drive->GetDir(Dir);
  if (GetState(sfSelected)) Message(Owner, evCommand, cmPanelDirShown, &Dir);
  SetScrollParams(Current());
  if (ActivePanel == this && Drive->Kind == kDriveKindDisk)
    ActiveDir = Dir;
  else if (!ActiveDir.empty())
    LfnChDir(ActiveDir.view());
  if (Drive->Kind == kDriveKindDisk)
    Message(UiSeams.Shell.CommandLine(), evCommand, cmActiveDirChanged, nullptr);
  Message(Owner, evCommand, cmActiveDirChanged, nullptr);
  if ((FileManagerSetup.Options2 & kOpt2Remembered) && !PanelsSeams.Later.TagListEmpty()) RecountSelection();
  if (DriveLine) DriveLine->DrawView();
  if (SortIndicator) SortIndicator->DrawView();
}

void TFilePanel::Reread() {
  UserAbort = false;
  LastTop = TopItem;
  PartialDraw = 0;
  const bool restoring = NeedsRestore != 0;
  if (NeedsRestore) {
    ItemWidth = LineWidthOf(Drive);
    if (Files && ScrollBar) {
      const int32_t cur = Files->Current;
      ScrollBar->SetParams(std::max(cur, 0), 0, std::max(0, Files->Count - 1), PerPage(), 1);
    } else if (!Files) {
      ReplaceByEmpty();
    }
    LfnGetDir(0, ActiveDir);
    NeedsRestore = 0;
  }
  if (!Files || Files->Count == 0) {
    LastTop = -1;
    TopItem = 0;
  }
  ClearIOErrors();
  if (!Drive) return;
  if (Drive->Kind != kDriveKindFind && Drive->Kind != kDriveKindTemp) RedrawAll();
  if (UserAbort) {
    ReplaceByEmpty();
    UserAbort = false;
    return;
  }
  const String newDir = Drive->CheckDriveReady();
  if (UserAbort) {
    ReplaceByEmpty();
    UserAbort = false;
    return;
  }
  if (GetState(sfFocused)) ActiveDir = Dir;
  if (!Files || Files->Count == 0) {
    Dir = newDir;
    ReadDrive();
    RedrawAll();
    return;
  }

  TFileCollection* old = Files;
  Files = nullptr;
  LockUpdate();
  int32_t cur = Current();
  if (!SameIgnoringCase(newDir.view(), Dir.view())) {
    cur = 0;
    Dir = newDir;
  }
  TFileRec* curRec = cur >= 0 && cur < old->Count ? old->Rec(cur) : nullptr;
  ReadDrive();

  // The old records looked up (the selected ones and the cursor's, from
  // the last) by name; the new records are scanned once from the last, so
  // the last new record of a key wins. A new record takes an old one of
  // the same directory and name (after a load: of the same path checksum
  // and name); an old record still unmatched then takes one whose
  // directory and name differ only in case, but not one whose exact name
  // was listed before (so "README" gone never selects "readme").
  std::vector<TFileRec*> wanted;
  for (int32_t i = old->Count - 1; i >= 0; --i)
    if (TFileRec* r = old->Rec(i); r && (r->Selected || r == curRec)) wanted.push_back(r);
  std::vector<TFileRec*> match(wanted.size(), nullptr);
  std::unordered_map<std::string_view, std::vector<std::size_t>> byName;
  for (std::size_t w = 0; w < wanted.size(); ++w) byName[wanted[w]->NameText()].push_back(w);
  std::size_t unmatched = wanted.size();
  for (int32_t i = Files->Count - 1; i >= 0 && unmatched > 0; --i) {
    TFileRec* n = Files->Rec(i);
    const auto it = byName.find(n->NameText());
    if (it == byName.end()) continue;
    for (const std::size_t w : it->second) {
      const TFileRec* r = wanted[w];
      if (match[w] || !(restoring ? r->PathCrc == n->PathCrc : r->DirText() == n->DirText())) continue;
      match[w] = n;
      --unmatched;
    }
  }
  if (unmatched > 0 && !restoring) {
    std::unordered_map<std::string, std::size_t> folded;
    for (std::size_t w = 0; w < wanted.size(); ++w)
      if (!match[w]) folded.emplace(FoldedKey(wanted[w]->DirText(), wanted[w]->NameText()), w);
    std::unordered_map<std::string_view, bool> listed;
    for (int32_t i = 0; i < old->Count; ++i)
      if (const TFileRec* r = old->Rec(i)) listed.emplace(r->NameText(), true);
    for (int32_t i = Files->Count - 1; i >= 0; --i) {
      TFileRec* n = Files->Rec(i);
      if (listed.count(n->NameText())) continue;
      const auto it = folded.find(FoldedKey(n->DirText(), n->NameText()));
      if (it == folded.end() || match[it->second]) continue;
      match[it->second] = n;
    }
  }
  TFileRec* newCur = nullptr;
  for (std::size_t w = 0; w < wanted.size(); ++w) {
    TFileRec* n = match[w];
    if (!n) continue;
    if (!n->IsUpDir) n->Selected = wanted[w]->Selected;
    if (wanted[w] == curRec) newCur = n;
  }
  // The counters from the records themselves: a file that changed its
  // size counts as it is now, a record two old ones matched once.
  SelCount = 0;
  SelSize = 0;
  SelPackedSize = 0;
  for (int32_t i = 0; i < Files->Count; ++i)
    if (const TFileRec* n = Files->Rec(i); n->Selected) {
      ++SelCount;
      SelSize += n->Size;
      SelPackedSize += n->PackedSize;
    }
  if (SortMode == 11) SortCollection(Files);
  if (old->Count == 0) {
    cur = 0;
  } else if (newCur) {
    if (const int32_t at = Files->IndexOf(newCur); at >= 0) cur = at;
  }
  FreeObject(old);
  SetScrollParams(cur);
  UnlockUpdate();
  Dir = newDir;
  RedrawAll();
  if (GetState(sfFocused) && Drive->Kind == kDriveKindDisk)
    AppMessage(evCommand, cmActiveDirChanged, nullptr);
  NotifyCurrentFile();
  RedrawAll();
}

void TFilePanel::RecountSelection() {
  SelCount = 0;
  SelSize = 0;
  SelPackedSize = 0;
  if (Files) {
    for (int32_t i = 0; i < Files->Count; ++i)
      if (const TFileRec* r = Files->Rec(i); r && r->Selected) {
        ++SelCount;
        SelSize += r->Size;
        SelPackedSize += r->PackedSize;
      }
    if (SortMode == 11) SortCollection(Files);
  }
  DrawView();
  if (InfoLine) InfoLine->DrawView();
}

void TFilePanel::NotifyCurrentFile() {
  if (!Files || !Drive || Files->Count == 0 || Drive->Kind == kDriveKindArchive || !GetState(sfVisible))
    return;
  TFileRec* r = CurrentRec();
  if (!r) return;
  TPanelCurrentFile info;
  info.Panel = this;
  info.Rec = r;
  info.Path = MakePath(r->DirText(), r->NameText());
  Message(Owner, evCommand, cmPanelCurrentFile, &info);
}

// ---------------------------------------------------------------- the list file

void TFilePanel::WriteSelectionList(String& Name, TFileRec*& Rec) {
  if (!GetState(sfVisible) || !Files || Files->Count == 0) return;
  Rec = CurrentRec();
  Name = GetState(sfSelected) ? TempList1Name : TempList0Name;
  LfnFile f;
  LfnAssignText(f, Name.view());
  LfnRewrite(f);
  if (IOResult() != 0) return;
  int32_t leftOut = 0;
  // Host programs read the list: every line is a host name (with the
  // full-paths option the whole host path), as its bytes.
  const auto line = [&](const TFileRec* R) {
    std::string host;
    if (R->NameText().find_first_of("\r\n") != std::string_view::npos ||
        os::ResolveHostPath(MakePath(R->DirText(), R->NameText()).view(), host) != 0) {
      ++leftOut;
      return;
    }
    if (!(FileManagerSetup.Options & kOptFullPaths)) {
      while (host.size() > 1 && host.back() == '/') host.pop_back();
      if (const std::size_t slash = host.rfind('/'); slash != std::string::npos) host.erase(0, slash + 1);
    }
    if (host.find_first_of("\r\n") != std::string::npos) {
      ++leftOut;
      return;
    }
    WriteLn(f, host);
  };
  if (!UserAbort) {
    if (SelCount == 0) {
      if (Rec) line(Rec);
    } else {
      for (int32_t i = 0; i < Files->Count; ++i)
        if (const TFileRec* r = Files->Rec(i); r && r->Selected && !r->IsUpDir) line(r);
    }
  }
  LfnClose(f);
  IOResult();
  if (leftOut > 0) MessageBox(GetString(kLineEndNameText).view(), {FmtArg(leftOut)}, kInformationOK);
}

// ---------------------------------------------------------------- streams

void TFilePanel::Store(TStream& S) {
  TPanelView::Store(S);
  PutPeerViewPtr(S, ScrollBar);
  PutPeerViewPtr(S, Header);
  PutPeerViewPtr(S, InfoLine);
  PutPeerViewPtr(S, DriveLine);
  PutPeerViewPtr(S, SortIndicator);
  const bool leaveOut =
      ActivePanel == this && Drive && (Drive->Kind == kDriveKindDisk || Drive->Kind == kDriveKindArchive) &&
      !(StartupDefaults.UnLoad & 0x08) && !Dir.view().starts_with("//") && !Dir.view().starts_with("\\\\");
  S.Put(leaveOut ? nullptr : Drive);
  S.Write(&Mask, sizeof Mask);
  S.WriteNum<uint8_t>(SortMode);
  S.WriteNum<uint16_t>(PanelOptions);
  S.WriteNum<int32_t>(TopItem);
  S.WriteNum<uint8_t>(AwaitingDrive);
  if (Drive) Drive->ViewMode = ViewMode;
  S.WriteNum<uint8_t>(Drive ? Drive->ViewMode : ViewMode);
  const TPanelViewMode layout = Drive ? Drive->Layout : TPanelViewMode();
  StoreViewMode(S, layout);
  if (Files) {
    const int32_t cur = Current();
    Files->Current = cur >= 0 && cur < Files->Count ? cur : -1;
  }
  S.Put(Files);
}

void TFilePanel::Load(TStream& S) {
  FillPanelAccess();
  TPanelView::Load(S);
  GetPeerViewPtr(S, ScrollBar);
  GetPeerViewPtr(S, Header);
  GetPeerViewPtr(S, InfoLine);
  GetPeerViewPtr(S, DriveLine);
  GetPeerViewPtr(S, SortIndicator);
  Dir.clear();
  Busy = 0;
  TBaseObject* d = S.Get();
  Drive = dynamic_cast<TDrive*>(d);
  if (d && !Drive) FreeObject(d);
  if (!Drive) Drive = new TDrive(0, this, 0);
  Drive->Owner = this;
  Drive->Reopen("");
  Drive->GetDir(Dir);
  S.Read(&Mask, sizeof Mask);
  SortMode = S.ReadNum<uint8_t>();
  PanelOptions = S.ReadNum<uint16_t>();
  TopItem = std::max(0, S.ReadNum<int32_t>());
  LastTop = -1;
  PartialDraw = 0;
  AwaitingDrive = S.ReadNum<uint8_t>();
  Drive->ViewMode = S.ReadNum<uint8_t>();
  LoadViewMode(S, Drive->Layout);
  ViewMode = Drive->ViewMode;
  TBaseObject* f = S.Get();
  Files = dynamic_cast<TFileCollection*>(f);
  if (f && !Files) FreeObject(f);
  if (Files) {
    Files->Panel = this;
    Files->SortMode = SortMode;
    if (Drive->Kind == kDriveKindDisk) {
      for (int32_t i = 0; i < Files->Count; ++i)
        if (TFileRec* r = Files->Rec(i)) r->Dir = Drive->SharedDir();
    }
  }
  InitQuickSearch(SearchMask);
  NeedsRestore = 1;
  RightDrag = 0;
  InitOk = 1;
  SearchActive = 0;
  ViewerLinked = 0;
}

// ---------------------------------------------------------------- view operations

TPalette TFilePanel::GetPalette() { return std::string_view(kPanelPalette, sizeof kPanelPalette); }

bool TFilePanel::Valid(uint32_t Command) {
  if (Command == cmClose) return Drive && Drive->CanModify() && !Busy;
  return InitOk != 0;
}

void TFilePanel::Awaken() {
  TPanelView::Awaken();
  if (Size.X > 0 && GetState(sfVisible)) Reread();
  const bool driveLine = (FileManagerSetup.Show & 0x06) || (PanelOptions & (kPoFreeRow | kPoFreeOnDriveLine));
  if (DriveLine) {
    if (driveLine)
      DriveLine->Show();
    else
      DriveLine->Hide();
  }
  if (SortIndicator) {
    if ((FileManagerSetup.Show & kShowSortLetter) && !(FileManagerSetup.Show & kShowHeaderRow))
      SortIndicator->Show();
    else
      SortIndicator->Hide();
  }
}

void TFilePanel::Collapse() {
  if (InfoLine) InfoLine->Collapse();
  if (Header) Header->Collapse();
  if (SortIndicator) SortIndicator->Collapse();
  if (ScrollBar) ScrollBar->Hide();
  TPanelView::Collapse();
}

void TFilePanel::Expand() {
  if (InfoLine) InfoLine->Expand();
  if (Header) Header->Expand();
  if (SortIndicator) SortIndicator->Expand();
  if (ScrollBar && GetState(sfActive | sfSelected)) ScrollBar->Show();
  if (NeedsRestore) Reread();
  TPanelView::Expand();
}

void TFilePanel::ChangeBounds(const TRect& Bounds) {
  const uint32_t show = FileManagerSetup.Show;
  int32_t extra = (show & kShowExtraRow) ? 1 : 0;
  if (PanelOptions & kPoNameRow) ++extra;
  if (PanelOptions & kPoLongNameRow) ++extra;
  if ((PanelOptions & kPoFreeRow) && !(PanelOptions & kPoFreeOnDriveLine)) ++extra;
  TRect r = Bounds;
  r.B.Y = std::max(r.A.Y, r.B.Y - extra);
  SetBounds(r);
  DrawView();
  if (Header) {
    TRect h(Origin.X, Origin.Y - 1, Origin.X + Size.X, Origin.Y);
    Header->Locate(h);
  }
  if (SortIndicator) {
    TRect c(Origin.X - 1, Origin.Y - 1, Origin.X, Origin.Y);
    SortIndicator->Locate(c);
    if ((show & kShowSortLetter) && !(show & kShowHeaderRow))
      SortIndicator->Show();
    else
      SortIndicator->Hide();
  }
  const int32_t bottom = Origin.Y + Size.Y;
  if (InfoLine) {
    TRect i(Origin.X, bottom, Origin.X + Size.X, bottom + extra);
    InfoLine->Locate(i);
  }
  if (DriveLine) {
    const bool shown = (show & 0x06) || (PanelOptions & (kPoFreeRow | kPoFreeOnDriveLine));
    TRect d = shown ? TRect(Origin.X, bottom + extra, Origin.X + Size.X, bottom + extra + 1)
                    : TRect(Origin.X, bottom + extra, Origin.X, bottom + extra);
    DriveLine->Locate(d);
    if (shown)
      DriveLine->Show();
    else
      DriveLine->Hide();
  }
  if (ScrollBar) {
    TRect s(Origin.X + Size.X, Origin.Y, Origin.X + Size.X + 1, bottom);
    ScrollBar->Locate(s);
  }
  if (Drive) Drive->GetDir(Dir);
}

void TFilePanel::RedrawAll() {
  DrawView();
  if (Header) Header->Refresh();
  if (SortIndicator) SortIndicator->DrawView();
  if (InfoLine) InfoLine->DrawView();
}

void TFilePanel::FormatLine(TDrawBuffer& Buf, int32_t X, TFileRec* Rec, uint8_t Attr) {
  if (Drive) Drive->FormatFileLine(Buf, X, Rec, Attr, Drive->Layout);
}

void TFilePanel::MakeHeader(TDrawBuffer& Buf) {
  if (!Drive) return;
  String h;
  Drive->MakeColumnHeader(h, ItemWidth);
  const int32_t w = CStrLen(h.view());
  if (w <= 0) return;
  const uint16_t attrs = static_cast<uint16_t>((GetColor(2) & 0xFF) | ((GetColor(6) & 0xFF) << 8));
  for (int32_t x = 0; x < Size.X + HorzShift && x + w <= Buf.Width(); x += w)
    MoveCStr(Buf.Data() + x, h.view(), attrs);
}

// ---------------------------------------------------------------- drawing

void TFilePanel::Draw() {
  if (UpdateLock > 0) return;
  if (UpdateLock < 0) UpdateLock = 0;
  if (NeedsRestore) Reread();
  ItemWidth = LineWidthOf(Drive);
  if (ItemWidth < Size.X) HorzShift = 0;
  if (!SameIgnoringCase(Dir.view(), PrevDir.view())) {
    if (!PrevDir.empty() && !Dir.empty() && UpCaseChar(Dir[0]) != UpCaseChar(PrevDir[0])) SetCurrent(0);
    PartialDraw = 0;
    PrevDir = Dir;
  }
  const uint16_t normal = GetColor(1) & 0xFF;
  const uint16_t divider = GetColor(2) & 0xFF;
  const uint16_t selected = GetColor(3) & 0xFF;
  uint16_t cursorAttr = normal;
  uint16_t cursorSel = selected;
  const uint16_t dividerCell = static_cast<uint16_t>(kVerticalLine | (divider << 8));

  const int32_t perPage = PerPage();
  if (ScrollBar) ScrollBar->SetStep(perPage, ScrollBar->ArStep);
  TopItem = std::max(0, TopItem);
  const int32_t cur = !Files || Files->Count == 0 ? -1 : Current();
  if (cur >= 0) {
    if (cur < TopItem) TopItem = cur;
    if (cur >= TopItem + perPage) TopItem = cur - perPage + 1;
  }
  if (!GetState(sfFocused) && !CursorByCommand && cur >= 0) {
    if (FileManagerSetup.Options & kOptPassiveCursor) {
      cursorAttr = GetColor(7) & 0xFF;
    } else if (const TFileRec* r = CurrentRec()) {
      cursorAttr = RecordColor(r, normal);
    }
  } else {
    CursorByCommand = 0;
    cursorAttr = GetColor(4) & 0xFF;
    cursorSel = GetColor(5) & 0xFF;
  }
  if (!SearchActive) HideCursor();

  const int32_t headerRow = HeaderRow();
  const int32_t rows = Rows();
  const int32_t iw = ItemWidth;
  const int32_t columns = Size.X / iw + 1;
  const int32_t bufWidth = std::max(Size.X, columns * iw) + HorzShift + iw + 1;
  TDrawBuffer b(bufWidth);
  const auto blankLast = [&] {
    if (HorzShift == 0 && Size.X > 0 && (b[Size.X - 1] & 0xFF) == kVerticalLine)
      b[Size.X - 1] = static_cast<TDrawCell>(' ' | (normal << 8));
  };

  if (PartialDraw == 0 || LastTop != TopItem || cur == LastCur) {
    LastTop = TopItem;
    LastCur = cur;
    PartialDraw = 0;
    if (headerRow) {
      MoveChar(b.Data(), ' ', static_cast<uint8_t>(normal), bufWidth);
      MakeHeader(b);
      blankLast();
      if (FileManagerSetup.Show & kShowSortLetter) {
        const String letters = GetString(kSortLettersText);
        char c = SortMode < letters.size() ? letters[SortMode] : ' ';
        if (PanelOptions & kPoReverse) c = static_cast<char>(UpCaseChar(c));
        const uint16_t a = Owner ? Owner->GetColor(3) & 0xFF : normal;
        b[0] = static_cast<TDrawCell>(static_cast<uint8_t>(c) | (a << 8));
      }
      WriteLine(0, 0, Size.X, 1, b.Data() + HorzShift);
    }
    for (int32_t y = headerRow; y < Size.Y; ++y) {
      MoveChar(b.Data(), ' ', static_cast<uint8_t>(normal), bufWidth);
      for (int32_t c = 0; c < columns; ++c)
        DrawItem(b, TopItem + (y - headerRow) + rows * c, c, y, cur, normal, selected, cursorAttr, cursorSel,
                 dividerCell);
      blankLast();
      WriteLine(0, y, Size.X, 1, b.Data() + HorzShift);
    }
  } else {
    for (int32_t y = headerRow; y < Size.Y; ++y)
      for (int32_t c = 0; c < columns; ++c) {
        const int32_t index = TopItem + (y - headerRow) + rows * c;
        if (index != cur && index != LastCur) continue;
        const int32_t x = c * iw;
        MoveChar(b.Data() + x, ' ', static_cast<uint8_t>(normal), iw);
        DrawItem(b, index, c, y, cur, normal, selected, cursorAttr, cursorSel, dividerCell);
        if (HorzShift == 0 && x + iw >= Size.X) blankLast();
        const int32_t from = std::max(x, HorzShift);
        const int32_t to = std::min(x + iw, HorzShift + Size.X);
        if (to > from) WriteLine(from - HorzShift, y, to - from, 1, b.Data() + from);
      }
    PartialDraw = 0;
    LastTop = TopItem;
    LastCur = cur;
  }
}

void TFilePanel::DrawItem(TDrawBuffer& Buf, int32_t Index, int32_t Column, int32_t Y, int32_t Cur,
                          uint16_t Normal, uint16_t Selected, uint16_t CursorAttr, uint16_t CursorSelAttr,
                          uint16_t DividerCell) {
  const int32_t iw = ItemWidth;
  const int32_t x = Column * iw;
  if (!Files || Index < 0 || Index >= Files->Count) {
    MoveChar(Buf.Data() + x, ' ', static_cast<uint8_t>(Normal), std::max(0, iw - 1));
    return;
  }
  TFileRec* r = Files->Rec(Index);
  if (!r) return;
  const uint16_t base = (PanelOptions & kPoHighlight) ? RecordColor(r, Normal) : Normal;
  const bool isCursor = Index == Cur;
  if (isCursor) {
    CursorX = x;
    CursorRow = Y + 1;
  }
  const uint16_t attr =
      isCursor ? (r->Selected ? CursorSelAttr : CursorAttr) : (r->Selected ? Selected : base);
  const TPanelViewMode* mode = Drive ? &Drive->Layout : nullptr;
  const int32_t nameWidth = mode ? NameWidthOf(*mode) : 0;
  if (isCursor && SearchActive) {
    const int32_t split = mode && (mode->Value & kVmSplitNames) ? 1 : 0;
    const int32_t col = QuickSearchColumn(SearchMask, r->NameText(), nameWidth, split, r->ExtColumn);
    if (col > 0) {
      const bool bracket = r->IsDir && !r->IsUpDir && mode && (mode->Value & kVmBracketDirs);
      TView::SetCursor(x - HorzShift + col - 1 + (bracket ? 1 : 0), Y);
      NormalCursor();
      ShowCursor();
    }
  }
  FormatLine(Buf, x, r, static_cast<uint8_t>(attr));
  if ((FileManagerSetup.Show & kShowMarks) && r->Selected &&
      (!(FileManagerSetup.Options & kOptMarkInName) || r->ExtColumn - 1 < nameWidth) && r->ExtColumn >= 1 &&
      r->ExtColumn - 1 < iw) {
    const uint8_t mark =
        FileManagerSetup.TagChar.empty() ? kDefaultMark : static_cast<uint8_t>(FileManagerSetup.TagChar[0]);
    TDrawCell& cell = Buf[x + r->ExtColumn - 1];
    uint8_t a = static_cast<uint8_t>(cell >> 8);
    if (((a >> 4) & 0x0F) != (base & 0x0F)) a = static_cast<uint8_t>((a & 0xF0) | (base & 0x0F));
    cell = static_cast<TDrawCell>(mark | (a << 8));
  }
  uint16_t nameCell = DividerCell;
  const std::string_view shown = PStrView(r->Shown);
  if ((FileManagerSetup.Options & kOptFullWidthNames) && nameWidth > 0 &&
      static_cast<int32_t>(shown.size()) >= nameWidth) {
    const uint16_t c = r->Color ? r->Color : Normal;
    nameCell = static_cast<uint16_t>(static_cast<uint8_t>(shown[static_cast<std::size_t>(nameWidth - 1)]) |
                                     (c << 8));
  }
  if (nameWidth < iw) {
    if (Drive) Drive->ColorColumnDividers(Buf, x, iw, nameCell, DividerCell, 0, Drive->Layout);
  } else if (iw > 0) {
    Buf[x + iw - 1] = static_cast<TDrawCell>((nameCell & 0xFF) | (DividerCell & 0xFF00));
  }
}

}  // namespace qor
