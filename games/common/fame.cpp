/*
 * Reads and writes record files as raw blocks of bytes, and builds the dotted lines and the dialog
 * that show them. The file functions pass their name through FamePath, so a load, a save and the
 * messages about them speak of the same path. ReadFameFile shows nothing itself; LoadFame calls
 * ReportDamagedFame once it has also checked the records. For a table, NewFameDialog comes first
 * and AddFameLine then puts the lines into its dialog.
 */
#include "games/common/fame.h"

#include "core/fileapi.h"
#include "core/langtext.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/streams.h"
#include "core/strings.h"
#include "games/common/gamekit.h"
#include "shell/desktopfile.h"
#include "ui/boxes/msgbox.h"
#include "ui/controls/labels.h"
#include "ui/dialogs/dialogs.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"

namespace qor {

namespace {

// Where the file names in messages are cut.
constexpr int32_t kShownNameLength = 50;

// "~Ann~" at Width 5 gets two dots, as the marks take no column. A text wider than Width comes
// back uncut.
String PadShown(std::string_view S, int32_t Width, bool Left) {
  std::string pad(static_cast<std::size_t>(std::max(Width - CStrLen(S), 0)), '.');
  return Left ? String(pad + std::string(S)) : String(std::string(S) + pad);
}

}  // namespace

String FamePath(std::string_view FileName) {
  // A name with its directory (as LocateDataFile gives it) is a path already.
  if (FileName.find_first_of(":\\") != std::string_view::npos) return FileName;
  return MakePath(HomeDirPath().view(), FileName);
}

TFameLoad ReadFameFile(std::string_view FileName, void* Data, std::size_t Size) {
  const String path = FamePath(FileName);
  if (!FileExists(path.view())) return TFameLoad::Missing;
  Local<TFileStream> s(path.view(), stOpenRead);
  // The size must match before Read, so a file of another length leaves Data untouched. A failed
  // Read gives no such promise; LoadFame therefore reads into an array of its own and copies it
  // only on Loaded.
  if (s.Status != stOk || s.GetSize() != static_cast<int64_t>(Size)) return TFameLoad::Damaged;
  s.Read(Data, Size);
  return s.Status == stOk ? TFameLoad::Loaded : TFameLoad::Damaged;
}

void ReportDamagedFame(std::string_view FileName) {
  const String text = FormatNameStr(LangText(kFameDamagedText).view(), FamePath(FileName).view(), kShownNameLength);
  ShowMessageBox(text.view(), {}, kErrorOK);
}

bool WriteFameFile(std::string_view FileName, const void* Data, std::size_t Size) {
  const String path = FamePath(FileName);
  if (ReplaceFileContents(path.view(), std::string_view(static_cast<const char*>(Data), Size))) return true;
  const String text = FormatNameStr(LangText(kCannotWriteText).view(), path.view(), kShownNameLength);
  ShowMessageBox(text.view(), {}, kErrorOK);
  return false;
}

TFameName AskFameName(std::string_view Preset, bool InApplication) {
  TFameNameRec rec;
  rec.Name = Preset.substr(0, kFameNameWidth);
  if (InApplication) ExecResourceDialogApp(kFameNameDialog, &rec);
  else ExecResourceDialog(kFameNameDialog, &rec);
  CutFameName(rec.Name);
  return rec.Name;
}

std::string ShownFameName(std::string_view Name) {
  std::string name;
  // A single "~" would switch the highlight, so "a~b" becomes "a~~b".
  for (char c : Name) name += c == '~' ? std::string("~~") : std::string(1, c);
  return name;
}

String FameNameColumn(std::string_view Name, bool Highlight) {
  const std::string name = ShownFameName(Name);
  // The marks close before the padding is added, so the dots keep the normal colour.
  return DotsRight(Highlight ? "~" + name + "~" : name, kFameNameWidth);
}

String DotsLeft(std::string_view S, int32_t Width) { return PadShown(S, Width, true); }
String DotsRight(std::string_view S, int32_t Width) { return PadShown(S, Width, false); }

TDialog* NewFameDialog(int32_t Index) {
  auto* d = LoadResourceObjectOf<TDialog>(Index);
  if (!d) return nullptr;
  auto* frame = new TView(TRect(2, kFameFirstLine, d->Size.X - 2, kFameFirstLine + kFameLines));
  frame->Options |= ofFramed;
  d->Insert(frame);
  return d;
}

// A nil Dialog is passed over, so the result of NewFameDialog can be handed on unchecked.
void AddFameLine(TDialog* Dialog, int32_t Line, std::string_view Text) {
  if (!Dialog) return;
  const int32_t y = kFameFirstLine + Line;
  Dialog->Insert(new TLabel(TRect(2, y, Dialog->Size.X - 2, y + 1), Text, nullptr));
}

}  // namespace qor
