#include "panels/drive.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "core/fileapi.h"
#include "core/pathnames.h"
#include "core/streams.h"
#include "core/strings.h"
#include "shell/config/configcodec.h"
#include "shell/host/dirchoice.h"
#include "ui/resources/resources.h"
#include "ui/screen/events.h"
#include "ui/views/framework.h"
#include "ui/views/views.h"

namespace qor {

namespace {

// The directory texts the records of the drives share: one per text, kept
// for the run, so a record never outlives the text it points at.
struct TDirTextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view S) const { return std::hash<std::string_view>()(S); }
  std::size_t operator()(const HeapStr* P) const { return (*this)(PStrView(P)); }
};
struct TDirTextEq {
  using is_transparent = void;
  static std::string_view V(std::string_view S) { return S; }
  static std::string_view V(const HeapStr* P) { return PStrView(P); }
  template <class A, class B>
  bool operator()(const A& X, const B& Y) const {
    return V(X) == V(Y);
  }
};
std::unordered_set<PString, TDirTextHash, TDirTextEq>& DirTexts() {
  static std::unordered_set<PString, TDirTextHash, TDirTextEq> texts;
  return texts;
}

PString SharedDirText(std::string_view Dir) {
  if (Dir.empty()) return NoPathText();
  auto& texts = DirTexts();
  if (auto it = texts.find(Dir); it != texts.end()) return *it;
  PString p = NewStr(Dir);
  texts.insert(p);
  return p;
}

}  // namespace

void DoneDriveTexts() {
  for (PString p : DirTexts()) DisposeStr(p);
  DirTexts().clear();
}

// ---- construction and the stored form ---------------------------------------

TDrive::TDrive(uint8_t DriveNo, TFilePanel* AOwner, uint8_t AViewMode) {
  Owner = AOwner;
  SetViewMode(AViewMode ? AViewMode : 1);
  ClearIOErrors();
  LfnGetDir(DriveNo, Dir);
  Kind = kDriveKindDisk;
}

void TDrive::Done(bool Free) {
  FreeAndClear(Previous);
  TBaseObject::Done(Free);
}

namespace {

// The stored layout: the name (41 bytes), the letters (28), the case
// modes, the date format, the flags (4), the place of each column kind
// (27) and the width at each place (27).
constexpr char kStoredColumnKinds[] = "NSDTECRPIAUMQXFGHV\0KJW\0\0BZ@";
constexpr int kStoredLayoutSize = 129;

void StoreLayout(TStream& S, const TPanelViewMode& L) {
  uint8_t b[kStoredLayoutSize] = {};
  b[0] = static_cast<uint8_t>(L.Title.size());
  std::memcpy(b + 1, L.Title.data(), L.Title.size());
  b[41] = static_cast<uint8_t>(L.Letters.size());
  std::memcpy(b + 42, L.Letters.data(), L.Letters.size());
  b[69] = L.Flags1;
  b[70] = L.Flags2;
  for (int i = 0; i < 4; ++i) b[71 + i] = static_cast<uint8_t>(L.Value >> (8 * i));
  for (int k = 0; k < 27; ++k) {
    const char c = kStoredColumnKinds[k];
    const std::size_t at = c ? L.Letters.view().find(c) : std::string_view::npos;
    if (at != std::string_view::npos) b[75 + k] = static_cast<uint8_t>(at);
  }
  std::memcpy(b + 102, L.Widths, 27);
  S.Write(b, sizeof b);
}

void LoadLayout(TStream& S, TPanelViewMode& L) {
  uint8_t b[kStoredLayoutSize] = {};
  S.Read(b, sizeof b);
  L = TPanelViewMode();
  L.Title = std::string_view(reinterpret_cast<const char*>(b + 1), std::min<uint8_t>(b[0], 40));
  L.Letters = std::string_view(reinterpret_cast<const char*>(b + 42), std::min<uint8_t>(b[41], 27));
  L.Flags1 = b[69];
  L.Flags2 = b[70];
  L.Value = 0;
  for (int i = 0; i < 4; ++i) L.Value |= static_cast<uint32_t>(b[71 + i]) << (8 * i);
  std::memcpy(L.Widths, b + 102, 27);
  ParseColumnLayout(L);
}

}  // namespace

void TDrive::Load(TStream& S) {
  TBaseObject::Load(S);
  Previous = S.GetAs<TDrive>();
  Dir = S.ReadString();
  LoadLayout(S, Layout);
  ViewMode = S.ReadNum<uint8_t>();
  Kind = S.ReadNum<int32_t>();
  UseLongNames = S.ReadNum<uint8_t>();
}

void TDrive::Store(TStream& S) {
  TBaseObject::Store(S);
  S.Put(Previous);
  S.WriteString(Dir.view());
  StoreLayout(S, Layout);
  S.WriteNum<uint8_t>(ViewMode);
  S.WriteNum<int32_t>(Kind);
  S.WriteNum<uint8_t>(UseLongNames);
}

// ---- the virtual operations -------------------------------------------------

void TDrive::ReleaseTemp() {
  if (Previous) Previous->ReleaseTemp();
}

void TDrive::SetDir(std::string_view S) {
  const String old = Dir;
  const String d = GetValidDirectory(S, old.view());
  if (!d.empty()) Dir = d;
}

void TDrive::GetDir(String& S) { S = Dir; }

PString TDrive::SharedDir() { return SharedDirText(Dir.view()); }

TFileCollection* TDrive::ReadDirectory(uint8_t, uint16_t, const TPanelFilter&, String& FreeText, int64_t& TotalSize,
                                       int32_t& FileCount, int32_t& DirCount) {
  FreeText.clear();
  TotalSize = 0;
  FileCount = DirCount = 0;
  return nullptr;
}

void TDrive::CopyFilesFrom(TFileCollection*, TFilePanel*, bool) {}
void TDrive::CopyFilesInto(TFileCollection*, TFilePanel*, bool) {}
void TDrive::EraseFiles(TFileCollection*, bool) {}

void TDrive::UseFile(TFileRec* Rec, uint16_t Command) {
  if (!Rec || !Framework.Application) return;
  String path = MakePath(Dir.view(), Rec->NameText());
  Message(Framework.Application, evCommand, Command, &path);
}

void TDrive::UseFileAsIs(TFileRec* Rec, uint16_t Command) { TDrive::UseFile(Rec, Command); }

void TDrive::GetFreeSpaceText(String& S) { S.clear(); }
bool TDrive::CanModify() { return true; }
void TDrive::GetRealDir(String& S) { GetDir(S); }
uint16_t TDrive::GetHelpCtx() { return 1100; }

std::string TDrive::FileLineText(const TFileRec*, const TPanelViewMode&) { return {}; }

void TDrive::FormatFileLine(TDrawBuffer&, int32_t, const TFileRec*, uint8_t, const TPanelViewMode&) {}

void TDrive::ColorColumnDividers(TDrawBuffer&, int32_t, int32_t, TDrawCell, TDrawCell, int32_t,
                                 const TPanelViewMode&) {}

int32_t TDrive::CalcLineWidth() { return 0; }

void TDrive::Reopen(std::string_view S) {
  if (Previous) Previous->Reopen(S);
}

void TDrive::MakeColumnHeader(String& S, int32_t) { S.clear(); }

void TDrive::PutName(const TFileRec*, TDrawBuffer&, uint8_t) {}

void TDrive::GetDisplayName(const TFileRec* Rec, String& S) {
  if (Rec && Owner) S = Rec->NameText();
}

void TDrive::HandleCommand(uint16_t, void*) {}
bool TDrive::HandleCommandLine(std::string_view) { return false; }
void TDrive::GetInfoLines(TDirInfoRec&) {}
String TDrive::CheckDriveReady() { return Dir; }
void TDrive::MakeDir() {}
bool TDrive::HandlesDirUp() { return false; }
void TDrive::DirUp(String&) {}
void TDrive::GoToRoot() {}
void TDrive::EditDescription(TFileRec*) {}
void TDrive::CalcDirSize(TFileRec*) {}

void TDrive::SetViewMode(uint8_t M) {
  ViewMode = M;
  if (M >= 1 && M <= kLayoutsPerKind) Layout = PanelSettings.Layouts[0][M - 1];
}

void TDrive::SaveViewMode(uint8_t M) {
  ViewMode = M;
  if (M >= 1 && M <= kLayoutsPerKind) PanelSettings.Layouts[0][M - 1] = Layout;
}

bool TDrive::ShowsDir(std::string_view S) {
  String d;
  GetRealDir(d);
  return d.view() == S;
}

std::string TDrive::AttrText(const TFileRec* Rec) {
  if (!Rec) return "?";
  static constexpr char kLetters[] = "RHSWDA";
  std::string s(6, '-');
  for (int i = 0; i < 6; ++i)
    if (Rec->Attr & (1u << i)) s[static_cast<std::size_t>(i)] = kLetters[i];
  return s;
}

std::string TDrive::ExtraText(const TFileRec* Rec) { return Rec ? std::string() : std::string("?"); }

bool TDrive::IsFileSystemKind() { return Kind >= 1 && Kind <= 3; }

bool TDrive::RenameFile(std::string_view, std::string_view) { return false; }

bool TDrive::NotArchiveKind() { return Kind >= 1 && Kind <= 4; }

char TDrive::GetDriveLetter() {
  String d;
  GetRealDir(d);
  return d.empty() ? '\0' : UpCaseChar(d[0]);
}

bool TDrive::Contains(std::string_view, bool) { return false; }

void TDrive::CommandHook1() {}
void TDrive::CommandHook2() {}

void TDrive::LeaveToPrevious() {}
void TDrive::LeaveToPreviousRoot() {}

// ---- services ---------------------------------------------------------------

void NotifyDirChanged(std::string_view) {}

TFileCollection* ReadDirectoryList(std::string_view, bool, int32_t& DirCount, int32_t& FileCount,
                                   int64_t& TotalSize) {
  DirCount = FileCount = 0;
  TotalSize = 0;
  return nullptr;
}

String GetDescFileName(int32_t) { return {}; }
String FindDescriptionFile(std::string_view) { return {}; }

TPanelViewMode DiskViewMode(int M) {
  if (M >= 1 && M <= kLayoutsPerKind) return PanelSettings.Layouts[0][M - 1];
  return {};
}

}  // namespace qor
