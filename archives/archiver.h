// The archiver object: what the program knows of one archive format. It
// never packs or unpacks anything itself; each operation is a command
// line for an external program, and the object holds the program names,
// command words and switches that archiver.ini gives it (over the
// kind's built-in defaults, archives/kinds.h), and the reader of the
// format's directory.
//
// One scan of one archive goes through a TArchiveScan that its caller
// owns: the open stream, the entry just read and the variants the
// detection found. Two scans (a panel opening an archive while the find
// reads another) never share anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/objects.h"
#include "core/strtypes.h"

namespace qor {

class TStream;
struct TArchiveScan;

// The option bits of an archiver.
enum : uint8_t {
  KeepDoubleBlanks = 0x01,  // runs of blanks in a finished command line stay
  ToCommandLine = 0x02,     // the command goes to the command line to be edited and run
  PackToStdout = 0x04,      // the packer writes the archive to standard output
  ExtractToStdout = 0x08,   // the unpacker writes the extracted file to standard output
  ForwardSlashes = 0x10,    // member names are passed with '/'
  JoinSwitches = 0x20,      // blanks are removed from the collected switches
};

// The kinds, in the order of their numbers.
enum ArchiverKind : uint8_t {
  kArcACE, kArcAIN, kArcARC, kArcARJ, kArcBSA, kArcBS2, kArcCAB, kArcCHZ, kArcHA, kArcHAP, kArcHPK, kArcHYP,
  kArcLHA, kArcLIM, kArcQRK, kArcRAR, kArcSQZ, kArcTAR, kArcUC2, kArcUFA, kArcZIP, kArcZOO, kArcZXZ, kArcINS,
  kArcIS3, kArcTGZ, kArcJAR, kArc7Z, kArcUHA, kArcWIM, kArcISO, kArcXZ, kArcRPM, kArcBIX, kArcLZO, kArcBZ2,
  kArcQ, kArcZPQ, kArcAI, kArcVHD, kArcCPI, kArcRK, kArcCFB, kArcEXE, kArcYBS, kArcSBC, kArcIMP, kArcBSN,
};
inline constexpr int kArchiverKinds = 48;
// ArchiverKindOfTag's answer for a tag of no kind.
inline constexpr uint8_t kNoArchiverKind = 255;

// The id of each kind (its section in archiver.ini; the tag is the id and
// a colon), and whether its directory is listed by the archiver program.
struct TArchiverKindInfo {
  std::string_view Id;
  bool Listed;
};
extern const TArchiverKindInfo kArchiverKindInfo[kArchiverKinds];

// The entry a directory reader has just read.
struct TArchiveEntry {
  enum : uint8_t {
    kEntry = 0,     // an entry was read
    kEnd = 1,       // no more entries
    kDamaged = 2,   // the archive is damaged or a read failed
    kUnreadable = 3 // the directory cannot be read (encrypted, a variant not read, no program)
  };
  String Name;  // as the format stores it, the separators made '\'
  uint64_t Size = 0;
  uint64_t PackedSize = 0;
  uint32_t DateTime = 0;    // packed, the date in the high word
  uint32_t Attributes = 0;  // 0x10 a directory, 0x02 an encrypted member
  uint8_t Status = kEntry;
};

// The 21 string fields, ListChar and Options, in the order of the
// constructor's defaults (Delete before Garble); the object keeps Garble
// before Delete.
enum ArchiverField : uint8_t {
  afPacker, afUnpacker, afExtract, afExtractWithPathnames, afAdd, afMove, afDelete, afGarble, afTest,
  afIncludePaths, afExcludePaths, afForceMode, afRecoveryRecord, afSFX, afSolid, afStoreCompression,
  afFastestCompression, afFastCompression, afNormalCompression, afGoodCompression, afBestCompression,
  afListChar,
};
inline constexpr int kArchiverStringFields = 21;
// The key of each field of the order above.
extern const std::string_view kArchiverKeys[kArchiverStringFields + 1];

// A kind's built-in defaults: the 22 texts in the order above and the
// option byte.
struct TArchiverDefaults {
  const char* Text[kArchiverStringFields + 1];
  uint8_t Options;
};

class TArchiver : public TBaseObject {
 public:
  PString Packer = nullptr;
  PString Unpacker = nullptr;
  PString Extract = nullptr;
  PString ExtractWithPathnames = nullptr;
  PString Add = nullptr;
  PString Move = nullptr;
  PString Garble = nullptr;
  PString Delete = nullptr;
  PString Test = nullptr;
  PString IncludePaths = nullptr;
  PString ExcludePaths = nullptr;
  PString ForceMode = nullptr;
  PString RecoveryRecord = nullptr;
  PString SFX = nullptr;
  PString Solid = nullptr;
  PString StoreCompression = nullptr;
  PString FastestCompression = nullptr;
  PString FastCompression = nullptr;
  PString NormalCompression = nullptr;
  PString GoodCompression = nullptr;
  PString BestCompression = nullptr;
  char ListChar = 0;
  uint8_t Options = 0;

  TArchiver() = default;
  // Init: each field from the kind's section of archiver.ini, Defaults
  // where a key (or the section, or the file) is missing. The INI file
  // stays cached; whoever makes archivers closes or flushes it.
  void Init(const TArchiverDefaults& Defaults);
  void Done(bool Free) override;

  virtual bool ListedByArchiver() const { return false; }
  // Reads the next entry of the scan's archive into Scan.Entry (which the
  // caller cleared) and leaves the stream at the one after it.
  virtual void ReadNextEntry(TArchiveScan& Scan) = 0;
  virtual uint8_t GetKind() const = 0;
  // The id and a colon ("ZIP:", "7Z:", "Q:").
  String GetTag() const;

  // The string field of an ArchiverField (afListChar excluded).
  PString& Field(int F);
  PString Field(int F) const { return const_cast<TArchiver*>(this)->Field(F); }

  // The 23 keys written into the kind's section: Options, ListChar, then
  // the strings from BestCompression back to Packer.
  void WriteIni() const;
};

// The path of archiver.ini: the Archives names of the two configuration
// sets, in the home directory; looked up for every read and write.
String ArchiverIniName();

// With an archiver its section, with nil every kind's (a message window
// of text 1002 meanwhile; present keys keep their values, missing ones get
// the defaults); then the file is saved and closed.
void WriteArchiverIni(TArchiver* Archiver);

// True when the program search finds the archiver program Program (a
// field of an archiver); otherwise a box names it and the answer is false.
bool FindArchiverProgram(std::string_view Program);

// The archives' seams of the shell set (the program's start-up).
void InstallArchiveSeams();

}  // namespace qor
