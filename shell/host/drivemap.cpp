/*
 * Keeps the list of existing drives and answers questions about them. A poller view calls Poll,
 * which compares the system's drive bitmap with the last one seen and, when they differ, has
 * Rebuild make a new list and then tells the desktop. A drive's kind is worked out from two system
 * queries and stored in its record, so TDriveMap::DriveKind answers without asking again. The free
 * functions for labels, serials and the menu's line do not use the list; they ask the system or
 * read the descriptions file.
 */
#include "shell/host/drivemap.h"

#include <string>

#include "core/boxhooks.h"
#include "core/eas.h"
#include "core/fileapi.h"
#include "core/langtext.h"
#include "core/progfiles.h"
#include "core/seams.h"
#include "core/strings.h"
#include "core/textreader.h"
#include "core/timers.h"
#include "platform/oserror.h"
#include "shell/base/seams.h"
#include "ui/resources/resources.h"
#include "ui/views/callbackview.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "ui/views/views.h"

namespace qor {

TDriveMap* DriveMap = nullptr;

// ---------------------------------------------------------------- kinds

namespace {

// The poll may come this much before its interval (about 3.3 s) is over.
constexpr int32_t kPollSlackMs = 1000;

// The host's local disk file systems count as the local disks of the
// system the program was written for.
bool IsLocalDiskFs(std::string_view Name) {
  for (std::string_view fs : {"ext2", "ext3", "ext4", "xfs", "btrfs", "f2fs", "tmpfs", "overlay", "ramfs",
                              "zfs", "reiserfs", "bcachefs", "nilfs2", "ntfs", "ntfs3", "exfat", "hfsplus"}) {
    if (Name == fs) return true;
  }
  return false;
}

// Names match exactly, case included. "FAT32" finds its own entry, "ext4" misses the table and
// becomes kDriveLocal, and "CDFS" ends as kDriveOther.
int32_t KindOfFileSystem(std::string_view Name) {
  struct Entry {
    std::string_view Name;
    int32_t Kind;
  };
  static constexpr Entry kKinds[] = {
      {"FAT", kDriveFat},     {"HPFS", kDriveHpfs}, {"NETWARE", kDriveNetware}, {"TVFS", kDriveTvfs},
      {"LAN", kDriveNetwork}, {"JFS", kDriveJfs},   {"FAT32", kDriveFat32}};
  for (const Entry& e : kKinds) {
    if (e.Name == Name) return e.Kind;
  }
  return IsLocalDiskFs(Name) ? kDriveLocal : kDriveOther;
}

constexpr uint8_t kFixedDiskType = 5, kOtherDeviceType = 7, kOpticalDeviceType = 8;

}  // namespace

int32_t DriveKindFrom(int32_t ParamsResult, const os::DiskParams& Params, int32_t FsResult,
                      std::string_view FsName) {
  // Must come before the general test, since this code is not zero either and would end as
  // kDriveNoParams.
  if (ParamsResult == os::ERROR_NOT_SUPPORTED) return kDriveNetwork;
  if (ParamsResult != 0) return kDriveNoParams;
  // Both values are needed: a device of type 7 with 2048-byte sectors but 80 cylinders falls
  // through to kDriveDiskette.
  const bool cdGeometry = Params.Cylinders == 0xFFFF && Params.BytesPerSector == 2048;
  if ((Params.Attributes & 0x01) || Params.DeviceType == kFixedDiskType)
    return FsResult == 0 ? KindOfFileSystem(FsName) : kDriveNoParams;
  if (Params.DeviceType == kOtherDeviceType && cdGeometry) return kDriveCdRom;
  if (Params.DeviceType == kOpticalDeviceType) {
    // An optical drive whose file system cannot be read, as with no disc in it, still counts as a
    // CD-ROM; a readable one without CD geometry is decided by its file system.
    if (cdGeometry || FsResult != 0) return kDriveCdRom;
    return FsName == "CDFS" ? kDriveCdRom : kDriveRemovable;
  }
  return kDriveDiskette;
}

int32_t DriveKindOf(char Letter) {
  const int drive = DriveNumberOf(Letter);
  os::DiskParams params;
  const int32_t paramsResult = os::QueryDiskParams(drive, params);
  std::string fs;
  // After a failed parameter query the file system is not asked for; the first error stands in for
  // its result.
  const int32_t fsResult = paramsResult == 0 ? os::QueryFsAttach(drive, fs) : paramsResult;
  return DriveKindFrom(paramsResult, params, fsResult, fs);
}

// ---------------------------------------------------------------- the list

int32_t TDriveCollection::Compare(void* Key1, void* Key2) {
  const auto& a = *static_cast<const String*>(Key1);
  const auto& b = *static_cast<const String*>(Key2);
  return a < b ? -1 : b < a ? 1 : 0;
}

// The key is the address of Root inside the record, which is why Compare casts to String. Changing
// Root of a listed record would break the sort order.
void* TDriveCollection::KeyOf(void* Item) { return &static_cast<TDriveRec*>(Item)->Root; }

// The cast is needed for the record's destructor to run and release its strings.
void TDriveCollection::FreeItem(void* Item) { delete static_cast<TDriveRec*>(Item); }

namespace {

uint32_t CurrentBitmap() {
  int drive = 0;
  uint32_t map = 0;
  os::QueryCurrentDisk(drive, map);
  return map;
}

// The seam set by the constructor is not taken back by Done, and the constructor does not set
// DriveMap itself, so calls can arrive while there is no map.
int32_t MappedDriveKind(char Letter) { return DriveMap ? DriveMap->DriveKind(Letter) : kDriveOther; }

}  // namespace

TDriveMap::TDriveMap() {
  Interval = 3;
  // Interval is read here once; changing it later does not alter the poller's period. The callback
  // holds a bare pointer to this map, so the poller must not outlive it.
  Poller = new TCallbackView(static_cast<uint32_t>(SecsToMs(Interval)), this,
                             [](void* Map) { static_cast<TDriveMap*>(Map)->Poll(); });
  // With the clock shown it polls at one of the clock's seconds.
  Poller->SlackMs = kPollSlackMs;
  Rebuild();
  LastBitmap = CurrentBitmap();
  CoreSeams.Shell.DriveKind = &MappedDriveKind;
}

// The global is cleared first so that nobody finds a map being taken down, but only if it names
// this one. The poller goes before the list it would rebuild.
void TDriveMap::Done(bool Free) {
  if (DriveMap == this) DriveMap = nullptr;
  FreeAndClear(Poller);
  FreeAndClear(Drives);
  TBaseObject::Done(Free);
}

void TDriveMap::Poll() {
  const uint32_t bitmap = CurrentBitmap();
  if (bitmap == LastBitmap) return;
  // Stored before the rebuild, so a drive that comes or goes during it differs from this value and
  // is caught by the next poll.
  LastBitmap = bitmap;
  Rebuild();
  Message(Framework.Desktop, evBroadcast, cmDrivesChanged, nullptr);
}

// The new list is filled completely before it replaces the old one, so Drives stays usable during
// the system queries. The old records die with their list: a TDriveRec pointer must not be kept
// across a rebuild.
void TDriveMap::Rebuild() {
  auto* list = new TDriveCollection(8, 26);
  for (char c = 'A'; c <= 'Z'; ++c) {
    if (!DriveValid(c)) continue;
    auto* d = new TDriveRec;
    d->Letter = c;
    d->LetterText = String(1, c);
    d->Root = d->LetterText + ":";
    d->Kind = DriveKindOf(c);
    d->CurDir = DriveCurrentDir(c);
    list->Insert(d);
  }
  FreeAndClear(Drives);
  Drives = list;
}

bool TDriveMap::HasDrives() const { return Drives && Drives->Count > 0; }

TDriveRec* TDriveMap::DriveRecOf(char Letter) {
  const char c = UpCaseChar(Letter);
  // Without a list the index starts at -1 and the loop does not run.
  for (int32_t i = Drives ? Drives->Count - 1 : -1; i >= 0; --i) {
    TDriveRec* d = Drives->Drive(i);
    if (d->Letter != c) continue;
    // If the directory cannot be read now, the record keeps the last one known.
    if (const String dir = DriveCurrentDir(c); !dir.empty()) d->CurDir = dir;
    return d;
  }
  return nullptr;
}

String TDriveMap::DriveLabelStub(char) { return {}; }
String TDriveMap::DriveLabelStub2(char) { return {}; }

String DriveCurrentDir(char Letter) {
  const int drive = DriveNumberOf(Letter);
  std::string dir;
  // Number 0 means the character is no drive letter. A root directory gives "C:\" and not an empty
  // string, so empty stands for failure.
  if (drive == 0 || os::QueryCurrentDir(drive, dir) != 0) return {};
  return String(std::string{UpCaseChar(Letter), ':', '\\'} + dir);
}

void DriveNopA(char) {}
void DriveNopB(char) {}
void DriveNopC(char) {}
bool AlwaysFalse(std::string_view, char) { return false; }

int32_t TDriveMap::DriveKind(char Letter) const {
  const char c = Letter ? UpCaseChar(Letter) : CurrentDriveLetter();
  for (int32_t i = Drives ? Drives->Count - 1 : -1; i >= 0; --i) {
    const TDriveRec* d = Drives->Drive(i);
    if (d->Letter == c) return d->Kind;
  }
  return kDriveOther;
}

bool TDriveMap::IsListed(std::string_view Path) const {
  if (!Path.empty() && Drives) {
    const char c = UpCaseChar(Path[0]);
    for (int32_t i = 0; i < Drives->Count; ++i) {
      if (Drives->Drive(i)->Letter == c) return true;
    }
  }
  // This is more than a test: when it succeeds, the current directory has changed to Path.
  // IOResult also takes the error away, so a failure is not left pending.
  LfnChDir(Path);
  return IOResult() == 0;
}

// ---------------------------------------------------------------- names and volumes

char DriveOfPath(std::string_view Path) { return Path.empty() ? CurrentDriveLetter() : Path[0]; }

// The letter's case is kept: 'c' gives "c:".
String DriveName(char Letter) { return String(1, Letter ? Letter : CurrentDriveLetter()) + ":"; }

String DriveDisplayName(char Letter) { return DriveName(Letter); }

String VolumeSerial(char Letter) { return VolumeSerialText(Letter); }

String VolumeLabel(char Letter) {
  uint32_t serial = 0;
  String label, fs;
  GetVolumeInfo(Letter, serial, label, fs);
  return label;
}

namespace {

int32_t KindTextNumber(int32_t Kind) {
  switch (Kind) {
    case kDriveFat:
    case kDriveHpfs:
    case kDriveLocal:
    case kDriveJfs:
      return 886;
    case kDriveDiskette:
      return 895;
    case kDriveCdRom:
      return 891;
    case kDriveNetware:
    case kDriveNetwork:
      return 889;
    case kDriveNoParams:
      return 897;
    default:
      return 890;
  }
}

// Line N of the descriptions file belongs to letter 'A' + N - 1.
bool DriveDescription(char Letter, String& Line) {
  // 'C' is drive 3, so the third line is its description. Both spellings of the file name are
  // tried because the host may tell case apart, and the error of a failed open is dropped. If the
  // file ends too early, Line may hold another drive's text, so callers must test the result.
  const int drive = DriveNumberOf(Letter);
  if (!drive) return false;
  Owned<TBufferedFileReader> r(NewBufferedFileReader(HomeDirPath() + "QOR.DES"));
  if (!r) r.reset(NewBufferedFileReader(HomeDirPath() + "qor.des"));
  ClearIOErrors();
  if (!r) return false;
  for (int n = 1; !r->Eof(); ++n) {
    r->ReadLn(Line);
    if (n == drive) return true;
  }
  return false;
}

}  // namespace

void DriveInfoText(char Letter, uint32_t Columns, String& Text) {
  // Tracks the items of this call, not the contents of Text: no blank is put after text that was
  // already there. An empty label still counts as an item, so the serial after it gets its blank.
  bool first = true;
  auto add = [&](std::string_view Item) {
    if (!first) Text += ' ';
    Text += Item;
    first = false;
  };
  if (Columns & kDriveInfoKind) add(LangText(KindTextNumber(DriveKindOf(Letter))));
  // One volume query serves both columns.
  if (Columns & (kDriveInfoLabel | kDriveInfoSerial)) {
    uint32_t serial = 0;
    String label, fs;
    GetVolumeInfo(Letter, serial, label, fs);
    if (Columns & kDriveInfoLabel) add(label);
    if (Columns & kDriveInfoSerial) add(FormatVolumeSerial(serial));
  }
  const std::string root(1, Letter);
  if (Columns & kDriveInfoSize) add(ShellSeams.Panels.FormatSizeField(PathDiskSize(root), 5, 2));
  if (Columns & kDriveInfoFree) add(ShellSeams.Panels.FormatSizeField(PathDiskFree(root), 5, 2));
  String line;
  if ((Columns & kDriveInfoDescription) && DriveDescription(Letter, line)) add(line);
}

void EditVolumeLabel(char Letter) {
  if (UserAbort) return;
  TVolumeLabelData data{VolumeLabel(Letter)};
  // Leaving the dialog in any way but OK writes nothing.
  if (ExecResourceDialog(kVolumeLabelDialog, &data) != cmOK) return;
  if (os::SetVolumeLabel(DriveNumberOf(Letter), data.Label.view()) != 0)
    ShowMessageBox(LangText(1006), {}, kErrorOK);
}

}  // namespace qor
