// The front of the copy engine: the entry every drive's copy reaches, the
// copy dialog with its target parsing and remembered options, the driver
// of one run, and the completion beep.
#include "fileops/copyengine.h"

#include <algorithm>
#include <string>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/history.h"
#include "core/memory.h"
#include "core/numfmt.h"
#include "core/pathnames.h"
#include "core/strings.h"
#include "fileops/seams.h"
#include "panels/drive.h"
#include "panels/filerec.h"
#include "panels/panel.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/copyfile.h"
#include "shell/config/config.h"
#include "ui/boxes/msgbox.h"
#include "ui/boxes/statusbox.h"
#include "ui/controls/clusters.h"
#include "ui/controls/statictext.h"
#include "ui/windows/windows.h"
#include "ui/resources/resources.h"
#include "ui/views/framework.h"
#include "ui/views/operations.h"
#include "ui/views/views.h"

namespace qor {
namespace {

constexpr uint32_t kTargetHistory = 112;
constexpr uint32_t kExcludeHistory = 166;
constexpr int32_t kCopyDialog = 34;
constexpr int32_t kOverwriteDialog = 102;
constexpr uint16_t kMoveHelp = 14;
constexpr uint32_t kAskDefaultTarget = 10214;
constexpr uint32_t kStoreFocusedNames = 19019;
constexpr uint32_t kDriveTreeChanged = 10007;
constexpr uint32_t kDirSizesStale = 3249;
constexpr uint16_t kSystemCdromSources = 0x40;
constexpr uint32_t kManagerBeep = 0x04;
constexpr uint32_t kManagerDescriptions = 0x1000;
constexpr int64_t kBeepAfterMs = 30000;
// Compared with what DeviceName gives, so in upper case and without extension. NUL is left out:
// ParseCopyTarget takes it as a target.
constexpr std::string_view kRefusedDevices[] = {"PRN",  "LPT1", "LPT2", "LPT3", "LPT4",
                                               "COM1", "COM2", "COM3", "COM4"};


std::string Upper(std::string S) {
  UpCaseAnsiVar(S);
  return S;
}

// The history entry without the blank the history keeps after it.
std::string HistoryText(uint32_t Id, int32_t Index) { return TrimAnsi(GetHistoryLine(Id, Index).view()); }

// The name of a device target without its extension, upper-cased.
std::string DeviceName(const std::string& Name) {
  // "lpt1.txt" gives "LPT1": an extension does not turn a device into a file.
  std::string n = Name.substr(0, Name.find('.'));
  return Upper(n);
}

bool IsRefusedDevice(const std::string& Base) {
  return std::find(std::begin(kRefusedDevices), std::end(kRefusedDevices), Base) != std::end(kRefusedDevices);
}

TView* WindowOf(TFilePanel* Panel) { return Panel ? Panel->Owner : nullptr; }

// The heading of the dialog: what is copied or moved, the name (or the
// count's word) highlighted.
std::string DialogHeading(TFileCollection* Files, bool Move) {
  int32_t files = 0, dirs = 0;
  for (int32_t i = 0; i < Files->Count; ++i) (Files->Rec(i)->IsDir ? dirs : files) += 1;
  std::string subject;
  if (Files->Count == 1) {
    const TFileRec* r = Files->Rec(0);
    subject = " " + CopyText(r->IsDir ? 155 : 133) + " ~" + std::string(r->NameText()) + "~";
  } else if (dirs == 0 || files == 0) {
    subject = " " + std::to_string(Files->Count) + " ~" + CopyText(dirs == 0 ? 131 : 1051) + "~";
  } else {
    String s;
    FormatStr(s, CopyText(1050), {files, dirs});
    subject = " ~" + s.str() + "~";
  }
  return CopyText(Move ? 203 : 202) + subject + CopyText(Move ? 205 : 204);
}

// The setup hook gets nothing but the dialog, so the heading, the move flag and the question wait
// here; the caller fills them in before it sets the hook.
std::string gHeading;

bool gMoving = false;
std::string gQuestion;

// The heading goes on the dialog's first row; a move offers no tree-only
// copy and has its own title and help.
void SetupCopyDialog(TView* Dialog) {
  auto* g = dynamic_cast<TGroup*>(Dialog);
  if (!g) return;
  g->Insert(new TStaticText(TRect(2, 1, g->Size.X - 1, 2), gHeading));
  if (!gMoving) return;
  g->HelpCtx = kMoveHelp;
  if (auto* w = dynamic_cast<TWindow*>(Dialog)) {
    DisposeStr(w->Title);
    w->Title = NewStr(CopyText(211));
  }
  g->ForEach([](TView* V) {
    // Disabling the box does not clear a remembered choice, so CopyDialog takes the bit out of the
    // result too.
    if (auto* c = dynamic_cast<TCheckBoxes*>(V)) c->EnableMask &= ~CopyOptTreeOnly;
  });
}

// The question's text fills the dialog below its first row.
void SetupOverwriteDialog(TView* Dialog) {
  auto* g = dynamic_cast<TGroup*>(Dialog);
  if (!g) return;
  // One row more than there are carriage returns: two returns make three rows.
  int rows = 1;
  for (char c : gQuestion) rows += c == '\r';
  g->Insert(new TStaticText(TRect(2, 2, g->Size.X - 2, 2 + rows), gQuestion));
}

}  // namespace

int32_t TCopyQuestions::DefaultOverwrite(std::string_view Text, bool& ForAll) {
  gQuestion = std::string(Text);
  TOverwriteQuestionRec rec;
  SetDialogSetupHook(SetupOverwriteDialog);
  const auto answer = static_cast<int32_t>(ExecResourceDialog(kOverwriteDialog, &rec));
  ForAll = (rec.Bits & 1) != 0;
  return answer;
}

bool TCopyQuestions::DefaultNewName(std::string& Name) {
  String value = Name;
  if (CoreSeams.Ui.InputBox(CopyText(436), CopyText(437), value, 250) != kCmOK) return false;
  // Name is replaced once the box is confirmed; a blank entry trims to nothing and counts as a
  // refusal.
  Name = TrimAnsi(value.view());
  return !Name.empty();
}

// Splits a typed target into a directory with a closing backslash and a name or mask:
// "D:\out\*.bak" gives "D:\out\" and "*.bak". False for an empty target, a user abort or a refused
// device. Bits are only added to Options, none is cleared.
bool ParseCopyTarget(std::string Target, std::string& TargetDir, std::string& TargetName, uint32_t& Options,
                     int32_t& OverwriteMode, bool& IsDevice) {
  if (Target.empty()) return false;
  String dir, name, ext;
  LfnFSplit(Target, dir, name, ext);
  std::string d = dir.str();
  while (d.size() >= 2 && d[d.size() - 1] == '\\' && d[d.size() - 2] == '\\') d.pop_back();
  std::string n = name.str(), x = ext.str();
  // A trailing dot goes, unless it is all or follows '*', '.' or '?'.
  if (x == "." && !n.empty() && n.back() != '*' && n.back() != '.' && n.back() != '?') x.clear();
  const String expanded = LfnFExpand(Target);
  if (UserAbort) return false;
  TargetName = n + x;
  if (TargetName.empty()) TargetName = "*.*";
  // Without wildcards the last part may be a directory: if D:\out exists, "D:\out" means "*.*"
  // inside it; if not, "out" is the new name in D:\.
  if (TargetName.find_first_of("*?") == std::string::npos) {
    const std::string e = expanded.str();
    if (e.size() == 3 && e[1] == ':' && e[2] == '\\') {
      AddBackslash(d);
      TargetName = "*.*";
    } else if (DirectoryExists(e)) {
      d = Target;
      AddBackslash(d);
      TargetName = "*.*";
    }
  }
  // Tested on the typed name, since TargetName may be "*.*" by now.
  const std::string base = DeviceName(n + x);
  if (base == "NUL" || IsRefusedDevice(base)) {
    if (IsRefusedDevice(base)) {
      // Printers and serial ports are no files here: never made as one.
      ShowMessageBox(CopyText(194) + "%s", {std::string_view(n + x)}, kErrorOK);
      return false;
    }
    // For NUL, TargetDir holds the device's name and TargetName is empty; IsDevice tells the later
    // steps that this is no directory.
    OverwriteMode = OverwriteAll;
    TargetDir = n + x;
    TargetName.clear();
    IsDevice = true;
    return true;
  }
  // Noted here because the full path made next no longer shows that no directory was typed;
  // CopyFiles needs to know it for a move from a list.
  if (d.empty()) Options |= CopyOptSameDir;
  std::string full = LfnFExpand(d.empty() ? std::string_view(".") : std::string_view(d)).str();
  AddBackslash(full);
  TargetDir = full;
  IsDevice = false;
  return true;
}

// False means the engine has nothing to do: cancelled, short of memory, no usable target, or files
// handed to another operation. The choices are remembered before the target is looked at, so they
// last even if it is refused.
bool CopyDialog(std::string& TargetDir, std::string& TargetName, std::string& ExcludeMasks, uint32_t& Options,
                int32_t& OverwriteMode, bool& IsDevice, bool Move, TFileCollection* Files, uint8_t ListKind,
                TFilePanel* SourcePanel) {
  TCopyDialogRec data;
  std::string masks = HistoryText(kExcludeHistory, 0).substr(0, 250);
  bool markerTaken = false;
  // A lone "<" is how an empty mask field is remembered; without it, older masks would be offered
  // again. It leaves the history while the dialog is open and returns on cancel.
  if (masks == "<") {
    TakeHistoryLine(kExcludeHistory, 0);
    masks.clear();
    markerTaken = true;
  }
  data.ExcludeMasks = masks;
  // Kilobytes to bytes, widened first: 4194304 KB would not fit 32 bits. The limit is 0 when the
  // option is off.
  CopyBufferLimit = (SystemSetup.Advanced & kAdvancedCopyBuffer) ? int64_t{StrToSize(SystemSetup.Buffer.view())} * 1024 : 0;
  int32_t mode = LastCopyMode;
  // The last run's move bit is dropped; this call's Move and ListKind decide.
  uint32_t options = LastCopyOptions & ~CopyOptMove;
  if (LastCopyOptions & CopyOptResetDefaults) {
    mode = AskEach;
    options = 0x24;
  }
  if (Move && ListKind != 1) options |= CopyOptMove;
  if (FileManagerSetup.Options & kManagerDescriptions) options |= CopyOptDescriptions;
  if (IsLowMemory()) return false;
  gHeading = DialogHeading(Files, Move);
  gMoving = Move;
  std::string target;
  // A single item to be moved is offered under its own name, as for a rename, unless a default
  // target replaces it below.
  if (Files->Count == 1 && Move) target = std::string(Files->Rec(0)->NameText());
  if (Files->Count == 1 && SourcePanel && WindowOf(SourcePanel))
    Message(WindowOf(SourcePanel), evBroadcast, kStoreFocusedNames, nullptr);
  String def;
  if (SourcePanel && WindowOf(SourcePanel)) Message(WindowOf(SourcePanel), evCommand, kAskDefaultTarget, &def);
  if (!CopyTargetOverride.empty()) {
    def = CopyTargetOverride;
    CopyTargetOverride.clear();
  }
  if (!def.empty()) {
    std::string d = def.str();
    if (Files->Count == 1 && !Files->Rec(0)->IsDir && d.size() > 2 && d[1] == ':' && (d.size() < 4 || d[3] != ':')) {
      // One file gets its name added, as in "D:\out\a.txt"; if that exceeds 255 characters, the
      // target stays without it.
      std::string withName = LongMakePath(d, Files->Rec(0)->NameText());
      d = withName.size() > 255 ? d : withName;
    }
    AddHistoryLine(Files->Rec(0)->NameText(), kTargetHistory);
    AddHistoryLine(d, kTargetHistory);
    target = d;
  }
  data.Target = target;
  data.OverwriteMode = mode;
  data.Options = static_cast<int32_t>(options);
  // With CopyNoDialog the prepared values pass as if they had been entered. The flag is cleared
  // below, so it serves one call.
  if (!CopyNoDialog) {
    SetDialogSetupHook(SetupCopyDialog);
    if (ExecResourceDialog(kCopyDialog, &data) == kCmCancel) {
      if (markerTaken) AddHistoryLine("<", kExcludeHistory);
      if (LastCopyOptions & CopyOptResetDefaults) {
        LastCopyMode = AskEach;
        LastCopyOptions = 0x24;
      }
      return false;
    }
  }
  CopyNoDialog = false;
  target = UnquoteAnsi(TrimAnsi(data.Target.view()));
  ExcludeMasks = UnquoteAnsi(TrimAnsi(data.ExcludeMasks.view()));
  if (ExcludeMasks.empty()) AddHistoryLine("<", kExcludeHistory);
  else AddHistoryLine(ExcludeMasks, kExcludeHistory);
  const auto opts = static_cast<uint32_t>(data.Options);
  if (opts & CopyOptResetDefaults) {
    LastCopyMode = AskEach;
    LastCopyOptions = 0x24;
  } else {
    LastCopyMode = data.OverwriteMode;
    // Just the low eight bits last: 0x124 is remembered as 0x24.
    LastCopyOptions = opts & 0xFF;
  }
  OverwriteMode = data.OverwriteMode;
  Options = Move ? opts & ~CopyOptTreeOnly : opts;
  if (target.empty()) return false;
  // Targets that other operations take.
  if (FileOpsSeams.Archives.MakeArchive(Files, target, Move)) return false;
  if (FileOpsSeams.Archives.CopyToTapeCatalogue(Files, target, Move)) return false;
  // The prefix counts in upper or lower case, "TEMP:" or "temp:". A target that starts with '*'
  // goes the same way, so a bare "*.bak" does not reach ParseCopyTarget from here.
  const std::size_t colon = target.find(':');
  if ((colon != std::string::npos && Upper(target.substr(0, colon + 1)) == "TEMP:") || target[0] == '*') {
    FileOpsSeams.Panels.AddFilesToTemp(Files, target, Move);
    return false;
  }
  return ParseCopyTarget(target, TargetDir, TargetName, Options, OverwriteMode, IsDevice);
}

void CompletionBeep() {
  // Pairs of tones, then the first tone once more: 2 gives five beeps, 0 gives one.
  const int n = MiscSetup.CopySndLoop & 0xFF;
  for (int i = 0; i < n; ++i) {
    os::Console().Beep(MiscSetup.CopySndFreq, MiscSetup.CopySndDel);
    os::Console().Beep(MiscSetup.CopySndFreq2, MiscSetup.CopySndDel);
  }
  os::Console().Beep(MiscSetup.CopySndFreq, MiscSetup.CopySndDel);
}

void CopyEngine(TCopyRun& R) {
  R.StartMs = ClockHundredths();
  // The monotonic clock times the run for the beep, so a change of the system time does not
  // disturb it.
  R.TimerStartMs = os::Clock().MonotonicMs();
  R.ReadLimit = int64_t{StrToSize(SystemSetup.MaxReadBlock.view())} * 1024;
  R.Title = CopyText(R.Move() ? 211 : 210);
  TStatusBox* box = nullptr;
  if (Framework.Desktop) {
    box = new TStatusBox(TRect(0, 0, 55, 17), true);
    box->Title = R.Title;
    Framework.Desktop->Insert(box);
    // While this is set, CopyFiles brings the box forward instead of starting a second copy.
    CopyStatusBox = box;
  }
  TOperationGuard guard({WindowOf(R.SourcePanel)});
  if (R.SourcePanel) R.SourcePanel->Busy = 1;
  for (int32_t i = 0; R.Files && i < R.Files->Count; ++i) {
    TFileRec* rec = R.Files->Rec(i);
    rec->Flags &= static_cast<uint8_t>(~0x80);
    const char letter = DriveOf(rec->DirText());
    if ((SystemSetup.Options & kSystemCdromSources) && letter &&
        (IsCDROMDrive(letter) || os::OnOpticalFileSystem(rec->DirText())))
      R.CdromDrives.insert(letter);
  }
  // A failed or stopped run skips the work but not the clean-up below, which frees the box and
  // resets Busy; a return from here would leave both behind.
  if (PrepareCopy(R) && !R.Stopped()) {
    R.SetLine(R.Height - 9, CopyText(443) + std::to_string(R.TotalBytes) + CopyText(395));
    for (int32_t i = 0; R.Files && i < R.Files->Count && !R.Stopped(); ++i) {
      TFileRec* rec = R.Files->Rec(i);
      const std::string path = FileRecPath(rec).str();
      os::EntryInfo kind;
      const bool link = os::QueryEntry(path, kind) == 0 && kind.Kind == os::EntryKind::Link;
      // Real directories are handled through DirQueue, after the selected files.
      if (rec->IsDir && !link) continue;
      if (rec->IsDir && link) {
        // A selected link to a directory travels as the link.
        std::string target = R.TargetDir + ApplyTargetMask(R.TargetName, rec->NameText()).str();
        // On the same drive a rename moves the link without touching what it points to. If that
        // fails, or the drives differ, or this is a copy, the link is queued instead, except for a
        // device target.
        if (R.Move() && DriveOf(path) == DriveOf(target) && os::MoveFile(path, target) == 0) {
          rec->Flags |= 0x08;
          continue;
        }
        if (!R.IsDevice) QueueLinkPiece(R, path, target, kind);
        continue;
      }
      CopyOneFile(R, path, std::string(), rec, rec->Size, TCopyTimes{rec->WriteTime, rec->CreationTime, rec->AccessTime},
                  rec->Attr);
    }
    for (std::size_t i = 0; i < R.DirQueue.size() && !R.Stopped(); ++i)
      if (R.DirQueue[i].CopyContents) CopyDirFiles(R, R.DirQueue[i]);
    // Runs even after a stop, and before FinishDir, so that pending work is handed over before a
    // directory is finished.
    FlushPending(R);
    for (std::size_t i = 0; i < R.DirQueue.size() && !R.Stopped(); ++i) FinishDir(R, R.DirQueue[i]);
  }
  if (R.Stopped()) {
    AbandonTarget(R);
  } else if ((FileManagerSetup.Options & kManagerBeep) && os::Clock().MonotonicMs() - R.TimerStartMs > kBeepAfterMs) {
    CompletionBeep();
  }
  R.Pending.clear();
  R.Buffer.clear();
  // Clearing alone keeps the memory; this asks for its release before the panels are told.
  R.Buffer.shrink_to_fit();
  if (box) {
    // Cleared before the box goes, so that a freed one is not reached through it.
    CopyStatusBox = nullptr;
    FreeObject(box);
  }
  if (R.Move()) AfterMove(R);
  if (R.SourcePanel) R.SourcePanel->Busy = 0;
  if (!R.IsDevice) {
    if (R.TargetDrive) {
      String letter(std::string(1, R.TargetDrive));
      AppMessage(evCommand, kDriveTreeChanged, &letter);
    }
    for (char d : R.TreeDrives) {
      String letter(std::string(1, d));
      AppMessage(evCommand, kDriveTreeChanged, &letter);
    }
    // Only the first ExistingLength characters of the target are reported: a length of 5 cuts
    // "D:\a\b\" to "D:\a\".
    std::string existed = R.TargetDir.substr(0, std::min(R.ExistingLength, R.TargetDir.size()));
    if (!existed.empty()) NotifyDirChanged(existed);
  }
  if (R.SourcePanel) Message(R.SourcePanel, evCommand, kDirSizesStale, nullptr);
  SysErrAnswerAll = false;
}

void CopyFiles(TFileCollection* Files, TFilePanel* SourcePanel, bool Move, uint8_t ListKind) {
  if (!Files) return;
  // Backwards, as each deletion moves the later entries down. CopyDialog may read Rec(0), so a
  // list left empty ends here.
  for (int32_t i = Files->Count - 1; i >= 0; --i)
    if (!Files->At(i)) Files->AtDelete(i);
  if (Files->Count == 0) return;
  os::CtrlBreakFlag = 0;
  // An abort left over from before would end the new copy at once: ParseCopyTarget already looks
  // at this flag.
  UserAbort = false;
  if (CopyStatusBox) {
    CopyStatusBox->Select();
    return;
  }
  TCopyRun r;
  r.Files = Files;
  r.SourcePanel = SourcePanel;
  if (!CopyDialog(r.TargetDir, r.TargetName, r.ExcludeMasks, r.Options, r.OverwriteMode, r.IsDevice, Move, Files,
                  ListKind, SourcePanel))
    return;
  if (ListKind > 0 && Move) {
    r.Options |= CopyOptFromList;
    // ParseCopyTarget turned the missing directory into the full current one; that is undone, so
    // the engine gets an empty TargetDir.
    if (r.Options & CopyOptSameDir) r.TargetDir.clear();
  }
  CopyEngine(r);
  CopyStatusBox = nullptr;
  UserAbort = false;
}

}  // namespace qor
