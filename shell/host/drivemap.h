// The drive map: the program's one list of the drives that exist, with
// the kind of each. A poller view looks at the drive bitmap every three
// timer seconds; when drives come or go the list is built again and the
// desktop hears broadcast 10008, so drive menus and panels refresh. It
// answers what the drive menu asks of a drive: kind, label, serial, size
// and free space, and the user's own description of it (qor.des).
//
// Nothing on the way from the poll to the list waits on a network server:
// the bitmap and the kinds of network roots come from the mount table.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/collect.h"
#include "core/objects.h"
#include "core/strtypes.h"
#include "platform/fs.h"

namespace qor {

class TCallbackView;

// Drive kinds.
enum : int32_t {
  kDriveDiskette = 0,
  kDriveFat = 1,
  kDriveHpfs = 2,
  kDriveNoParams = 3,  // the device parameters could not be read
  kDriveNetware = 4,
  kDriveCdRom = 5,
  kDriveNetwork = 6,
  kDriveOther = 8,
  kDriveTvfs = 9,
  kDriveLocal = 10,  // ext2 and the host's other local disk file systems
  kDriveJfs = 11,
  kDriveFat32 = 17,
  kDriveRemovable = 18,
};

// The broadcast to the desktop when drives came or went.
inline constexpr uint32_t cmDrivesChanged = 10008;

// The kind from the answers of the device-parameter query (its result and
// parameters) and of the file-system query (its result and name).
int32_t DriveKindFrom(int32_t ParamsResult, const os::DiskParams& Params, int32_t FsResult,
                      std::string_view FsName);
// The kind of a drive letter, asked of the system.
int32_t DriveKindOf(char Letter);

// Type flags of a drive.
enum : uint8_t {
  kDriveNotOnDriveLine = 0x10,  // the panels' drive line leaves the drive out
};

struct TDriveRec {
  String Root;        // "C:"
  String LetterText;  // "C"
  char Letter = 0;
  int32_t Kind = 0;
  uint8_t TypeFlags = 0;  // kDriveNotOnDriveLine; no drive of this host has it
  String CurDir;          // the drive's current directory, "C:\dir"
};

// The drive records, owned, sorted by Root.
class TDriveCollection : public TSortedCollection {
 public:
  using TSortedCollection::TSortedCollection;
  int32_t Compare(void* Key1, void* Key2) override;
  void* KeyOf(void* Item) override;
  void FreeItem(void* Item) override;
  TDriveRec* Drive(int32_t Index) { return static_cast<TDriveRec*>(At(Index)); }
};

class TDriveMap : public TBaseObject {
 public:
  TDriveCollection* Drives = nullptr;
  TCallbackView* Poller = nullptr;
  uint32_t LastBitmap = 0;
  int32_t Interval = 3;  // timer seconds

  // Builds the list and starts polling; CoreSeams.Shell.DriveKind answers from it.
  TDriveMap();
  void Done(bool Free) override;

  // When the bitmap changed: the list anew and broadcast 10008 to the
  // desktop.
  void Poll();
  void Rebuild();
  bool HasDrives() const;
  // The kind of Letter (case ignored; 0: the current drive), 8 when it is
  // not listed.
  int32_t DriveKind(char Letter) const;
  // Path's drive is listed; otherwise whether changing to Path works.
  bool IsListed(std::string_view Path) const;
  // The drive's record (case ignored), nil when it is not listed; its
  // current directory read afresh.
  TDriveRec* DriveRecOf(char Letter);
  // The two network-name queries of a drive: no drive has such names here
  // (empty).
  static String DriveLabelStub(char Letter);
  static String DriveLabelStub2(char Letter);
};

// The drive map of the application, nil while there is none.
extern TDriveMap* DriveMap;

// The letter of Path, of the current directory when Path is empty.
char DriveOfPath(std::string_view Path);
// The current directory of Letter's drive ("X:\dir"); empty when the
// drive does not exist.
String DriveCurrentDir(char Letter);

// Drive operations the drive menu offers that mean nothing on this host:
// they do nothing (AlwaysFalse answers false).
void DriveNopA(char Letter);
void DriveNopB(char Letter);
void DriveNopC(char Letter);
bool AlwaysFalse(std::string_view Name, char Letter);
// Letter + ':' (the current drive for character 0).
String DriveName(char Letter);
String DriveDisplayName(char Letter);
// "XXXX-XXXX", the high half first.
String VolumeSerial(char Letter);
String VolumeLabel(char Letter);

// The columns of the drive menu's line, bits of Columns.
enum : uint32_t {
  kDriveInfoKind = 0x01,
  kDriveInfoLabel = 0x04,
  kDriveInfoSerial = 0x08,
  kDriveInfoSize = 0x40,
  kDriveInfoFree = 0x80,
  kDriveInfoDescription = 0x100,
};
// Appends the columns Columns asks for, separated by one blank: the kind's
// name, the label, the serial, total and free size in five characters,
// the drive's line of qor.des.
void DriveInfoText(char Letter, uint32_t Columns, String& Text);

// The volume label edited in dialog 88.
inline constexpr int32_t kVolumeLabelDialog = 88;
#pragma pack(push, 1)
struct TVolumeLabelData {
  ShortStr<11> Label;
};
#pragma pack(pop)
static_assert(sizeof(TVolumeLabelData) == 12);
// Lets the user edit the label of Letter's drive (unless the user broke
// off); a label that cannot be written is reported (language text 1006).
void EditVolumeLabel(char Letter);

}  // namespace qor
