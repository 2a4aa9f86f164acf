// The history file qor.his, and the small routines of the start and the
// end that live beside the histories.
#include <array>
#include <string>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/history.h"
#include "core/langtext.h"
#include "core/numfmt.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/streams.h"
#include "core/strings.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "shell/base/commands.h"
#include "shell/cmdline/histories.h"
#include "shell/config/config.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {
namespace {

// The signature, its tail and the version number open the file in that order. SaveHistoryFile
// writes them and LoadHistoryFile refuses a file in which one of them differs.
constexpr std::string_view kSignatureText = "Qorvanellis's Dos Tessaroth History file...";
constexpr std::array<char, 4> kSignatureTail = {'\x1A', '\x3E', '\x01', '\x19'};
constexpr std::size_t kSignatureSize = 47;
// The loader reads exactly this many bytes before the version number, so an edited text needs a
// new size: 43 characters and a tail of 4 make 47.
static_assert(kSignatureText.size() + kSignatureTail.size() == kSignatureSize);
constexpr int32_t kHistoryVersion = 20060503;
constexpr int32_t kWrongHistoryFileText = 10;
constexpr int32_t kElapsedTimeText = 781;
constexpr uint32_t kReadBufferSize = 2048;
// The swap and temporary files a run leaves: the swap desktop files, the
// temporary files of the instance, the shared swap file and lists.
constexpr std::string_view kStaleMasks[] = {"qor*.swp", "z*.*", "z.*"};

std::string Signature() {
  std::string s(kSignatureText);
  s.append(kSignatureTail.data(), kSignatureTail.size());
  return s;
}

// The next object of S when it is exactly a T; one of another type is
// freed (nil). A stream error gives nil too.
template <class T>
T* GetExactly(TStream& S) {
  // After one failed read nothing more is taken from the stream, so the remaining histories in
  // LoadHistories become nil as well.
  if (S.Status != stOk) return nullptr;
  TBaseObject* p = S.Get();
  if (S.Status == stOk && IsExactly<T>(p)) return static_cast<T*>(p);
  FreeObject(p);
  return nullptr;
}

bool Keeps(uint32_t Bit) { return (InterfaceSetup.Options & Bit) != 0; }

}  // namespace

// The histories carry no labels and are known by their place alone, so this order must match
// LoadHistories. One that is switched off is put as nil to keep the later ones in place; the
// command history has no such switch.
void StoreHistories(TStream& S) {
  S.Put(CmdHistory);
  S.Put(Keeps(kKeepDirHistory) ? DirHistory : nullptr);
  S.Put(Keeps(kKeepEditHistory) ? EditHistory : nullptr);
  S.Put(Keeps(kKeepViewHistory) ? ViewHistory : nullptr);
  S.Put(Keeps(kKeepHexViewHistory) ? HexViewHistory : nullptr);
}

// The old lists are freed first because the assignments below overwrite their pointers.
void LoadHistories(TStream& S) {
  FreeHistories();
  CmdHistory = GetExactly<TUnsortedStringCollection>(S);
  DirHistory = GetExactly<TUnsortedStringCollection>(S);
  EditHistory = GetExactly<TEditHistory>(S);
  ViewHistory = GetExactly<TViewHistory>(S);
  HexViewHistory = GetExactly<THexViewHistory>(S);
  // Taken only once the new list is in place: with 12 commands loaded the position becomes 12.
  CmdHistoryPos = CmdHistoryCount();
}

String HistoryFileName() {
  return LocateDataFile(ConfigSets[1].Histries, ConfigSets[0].Histries, GetEnvStr("QORDSK", true), true);
}

void LoadHistoryFile() {
  TBufFileStream* s = OpenReadStream(HistoryFileName());
  if (!s) return;
  std::string head(kSignatureSize, '\0');
  s->Read(head.data(), head.size());
  const int32_t version = s->ReadNum<int32_t>();
  // The version must match exactly, so a newer file is refused just like an older one.
  if (s->Status != stOk || head != Signature() || version != kHistoryVersion) {
    FreeObject(s);
    ShowMessageBox(LangText(kWrongHistoryFileText).view(), {}, kErrorOK);
    ClearHistories(false);
    return;
  }
  // The history store comes before the five lists, in the order SaveHistoryFile writes them.
  LoadHistoryStore(*s);
  LoadHistories(*s);
  FreeObject(s);
}

// Everything is first built in memory, so a stream error returns false before the existing file is
// touched.
bool SaveHistoryFile() {
  Local<TMemoryStream> s;
  const std::string signature = Signature();
  s.Write(signature.data(), signature.size());
  s.WriteNum<int32_t>(kHistoryVersion);
  StoreHistoryStore(s);
  StoreHistories(s);
  if (s.Status != stOk) return false;
  std::string bytes(static_cast<std::size_t>(s.GetSize()), '\0');
  // Writing left the position at the end; the read must start from the first byte.
  s.Seek(0);
  s.Read(bytes.data(), bytes.size());
  return s.Status == stOk && ReplaceFileContents(HistoryFileName(), bytes);
}

// ---------------------------------------------------------------- the start and the end

void EraseStaleSwapFiles() {
  // Masks as wide as z*.* would also match unrelated files, so nothing is erased in a directory
  // that is not private.
  if (!SwapDirIsPrivate()) return;
  const os::LocalDateTime now = os::Clock().Now();
  const uint32_t today = PackTime({now.Year, now.Month, now.Day, 0, 0, 0});
  const String dir = SwapDirPath();
  for (std::string_view mask : kStaleMasks) {
    LfnSearchRec sr;
    for (LfnSearchFirst(MakePath(dir, mask), os::MustHave(faArchive) | faArchive, sr); SearchError == 0;
         LfnSearchNext(sr)) {
      if (sr.Time >= today) EraseFile(MakePath(dir, sr.Name));
    }
    LfnSearchClose(sr);
  }
  ClearIOErrors();
}

// The constructor reports failure only through Status. A failed stream is freed here, so callers
// need just a nil test, and they free the stream they get.
TBufFileStream* OpenReadStream(std::string_view Name) {
  if (Name.empty()) return nullptr;
  auto* s = new TBufFileStream(Name, stOpenReadShared, kReadBufferSize);
  if (s->Status == stOk) return s;
  FreeObject(s);
  return nullptr;
}

// Looks for the first view that objects to quitting; finding none means yes, and so does having no
// desktop.
bool AllViewsAllowQuit() {
  TGroup* desk = Framework.Desktop;
  if (!desk) return true;
  return !desk->FirstThat([](TView* V) {
    TEvent e;
    e.What = evCommand;
    e.Message.Command = cmQuit;
    V->HandleEvent(e);
    // A view that consumes the quit command counts as objecting. Valid is asked only when the
    // event comes back unconsumed.
    return e.What == evNothing || !V->Valid(cmQuit);
  });
}

void ShowElapsedTime(int64_t T) {
  const String time = FormatHundredths(true, T);
  ShowMessageBox(LangText(kElapsedTimeText).view(), {time}, kInformationOK);
}

}  // namespace qor
