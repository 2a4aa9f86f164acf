#include "archives/kinds.h"

#include <array>
#include <utility>
#include <string>

#include "core/strings.h"

namespace qor {
namespace {

// The original defaults, four tables as they were written for the
// system's first home: the programs, the command words, the switches and
// the six method switches of each kind, in kind order.
struct TProgramRow {
  const char* Packer;
  const char* Unpacker;
  const char* ListChar;
  uint8_t Options;
};
struct TCommandRow {
  const char* Extract;
  const char* ExtractWithPathnames;
  const char* Add;
  const char* Move;
  const char* Delete;
  const char* Test;
};
struct TSwitchRow {
  const char* Garble;
  const char* IncludePaths;
  const char* ExcludePaths;
  const char* ForceMode;
  const char* RecoveryRecord;
  const char* SFX;
  const char* Solid;
};
struct TMethodRow {
  const char* Store;
  const char* Fastest;
  const char* Fast;
  const char* Normal;
  const char* Good;
  const char* Best;
};

// id Packer Unpacker ListChar Options
constexpr TProgramRow kProgramRows[kArchiverKinds] = {
    {"ACE.EXE", "ACE.EXE", "@", 1},  // 0 ACE
    {"AIN.EXE", "AIN.EXE", "@", 1},  // 1 AIN
    {"PAK.EXE", "PAK.EXE", "@", 1},  // 2 ARC
    {"ARJ.EXE", "ARJ.EXE", "!", 1},  // 3 ARJ
    {"BSARC.EXE", "BSARC.EXE", " ", 1},  // 4 BSA
    {"BS2.EXE", "BS2.EXE", " ", 1},  // 5 BS2
    {"", "EXTRACT.EXE", " ", 1},  // 6 CAB
    {"CHARC.EXE", "CHARC.EXE", " ", 1},  // 7 CHZ
    {"HA.EXE", "HA.EXE", " ", 1},  // 8 HA
    {"HAP3.EXE", "PAH3.EXE", " ", 1},  // 9 HAP
    {"HPACK.EXE", "HPACK.EXE", " ", 1},  // 10 HPK
    {"HYPER.EXE", "HYPER.EXE", " ", 1},  // 11 HYP
    {"LHA.EXE", "LHA.EXE", "@", 1},  // 12 LHA
    {"LIMIT.EXE", "LIMIT.EXE", "@", 1},  // 13 LIM
    {"QuArk.EXE", "QuArk.EXE", "@", 1},  // 14 QRK
    {"RAR.EXE", "RAR.EXE", "@", 1},  // 15 RAR
    {"SQZ.EXE", "SQZ.EXE", "@", 1},  // 16 SQZ
    {"TAR.EXE", "TAR.EXE", " ", 17},  // 17 TAR
    {"UC.EXE", "UC.EXE", "@", 1},  // 18 UC2
    {"UFA.EXE", "UFA.EXE", " ", 1},  // 19 UFA
    {"PKZIP.EXE", "PKUNZIP.EXE", "@", 0},  // 20 ZIP
    {"ZOO.EXE", "ZOO.EXE", " ", 1},  // 21 ZOO
    {"ZXZIP386.EXE", "ZXUNZIP.EXE", " ", 1},  // 22 ZXZ
    {"", "", " ", 1},  // 23 INS
    {"ICOMP.EXE", "ICOMP.EXE", " ", 1},  // 24 IS3
    {"GZIP.EXE", "GZIP.EXE", " ", 13},  // 25 TGZ
    {"JAR.EXE", "JAR.EXE", "!", 1},  // 26 JAR
    {"7Z.EXE", "7Z.EXE", "@", 1},  // 27 7Z
    {"uharc.exe", "uharc.exe", "@", 1},  // 28 UHA
    {"C:\\program files\\7-Zip\\7z.exe", "C:\\program files\\7-Zip\\7z.exe", "@", 1},  // 29 WIM
    {"C:\\program files\\7-Zip\\7z.exe", "C:\\program files\\7-Zip\\7z.exe", "@", 1},  // 30 ISO
    {"C:\\program files\\7-Zip\\7z.exe", "C:\\program files\\7-Zip\\7z.exe", " ", 1},  // 31 XZ
    {"C:\\program files\\7-Zip\\7z.exe", "C:\\program files\\7-Zip\\7z.exe", "@", 1},  // 32 RPM
    {"bix.exe", "bix.exe", "@", 1},  // 33 BIX
    {"lzop.exe", "lzop.exe", " ", 1},  // 34 LZO
    {"C:\\program files\\7-Zip\\7z.exe", "C:\\program files\\7-Zip\\7z.exe", "@", 1},  // 35 BZ2
    {"PAQ.EXE", "UNPAQ.EXE", "@", 1},  // 36 Q
    {"zpaq.exe", "zpaq.exe", " ", 1},  // 37 ZPQ
    {"ai.exe", "ai.exe", " ", 1},  // 38 AI
    {"C:\\program files\\7-Zip\\7z.exe", "C:\\program files\\7-Zip\\7z.exe", "@", 1},  // 39 VHD
    {"C:\\program files\\7-Zip\\7z.exe", "C:\\program files\\7-Zip\\7z.exe", "@", 1},  // 40 CPI
    {"rk.exe", "rk.exe", "@", 1},  // 41 RK
    {"C:\\program files\\7-Zip\\7z.exe", "C:\\program files\\7-Zip\\7z.exe", "@", 1},  // 42 CFB
    {"C:\\program files\\7-Zip\\7z.exe", "C:\\program files\\7-Zip\\7z.exe", "@", 1},  // 43 EXE
    {"ybs.exe", "ybs.exe", " ", 1},  // 44 YBS
    {"sbc.exe", "sbc.exe", " ", 1},  // 45 SBC
    {"imp.exe", "imp.exe", "@", 1},  // 46 IMP
    {"bsa.exe", "bsa.exe", " ", 1},  // 47 BSN
};

// Extract ExtractWithPathnames Add Move Delete Test
constexpr TCommandRow kCommandRows[kArchiverKinds] = {
    {"e", "x", "a", "m", "d", "t"},  // 0 ACE
    {"e", "x", "a", "m", "d", "t"},  // 1 AIN
    {"E", "E /WA", "A", "A /M", "D", "T"},  // 2 ARC
    {"e -p1", "x -p1", "a -a1", "m -a1 -p1", "d -p1", "t"},  // 3 ARJ
    {"-xy", "-xy", "-ar", "-am", "-D", "-t"},  // 4 BSA
    {"-xy", "-xy", "-ar", "-am", "-D", "-t"},  // 5 BS2
    {"/A /L .\\", "/A /L .\\", "", "", "", ""},  // 6 CAB
    {"-e -y", "-e -y", "-a -t", "-a -t -m", "-D", "eN"},  // 7 CHZ
    {"e", "x", "a", "am", "d", "t"},  // 8 HA
    {"e", "x", "a", "a", "d", "t"},  // 9 HAP
    {"X", "X", "A", "A", "D", "T"},  // 10 HPK
    {"-xo", "-xo", "-a", "-m", "-D", ""},  // 11 HYP
    {"e -a", "x -a", "a -a", "m -a", "d -a", "t"},  // 12 LHA
    {"e", "e -p", "a", "a", "Del", "t"},  // 13 LIM
    {"e", "x", "a", "m", "d", "t"},  // 14 QRK
    {"e -scol", "x -scol", "a -scol", "m -scol", "d -scol", "t -scol"},  // 15 RAR
    {"e", "x", "a", "a", "d", "t"},  // 16 SQZ
    {"xvf", "xvf", "cvf", "cvf", "df", "tf"},  // 17 TAR
    {"E", "ES", "A", "M", "D", "T"},  // 18 UC2
    {"e", "x", "a", "m", "d", "t"},  // 19 UFA
    {"", "-d", "-a", "-m", "-d", "-t"},  // 20 ZIP
    {"e", "x//", "a", "aM", "D", "eN"},  // 21 ZOO
    {"", "", "-start8224", "", "", "-t"},  // 22 ZXZ
    {"", "", "", "", "", ""},  // 23 INS
    {"-d", "-d -i", "-c", "-c", "-r", "-dt -i"},  // 24 IS3
    {"-cdv", "-cdv", "-cv", "", "", "-tv"},  // 25 TGZ
    {"E", "X", "A", "M", "D", "T"},  // 26 JAR
    {"e -scsDOS", "x -scsDOS", "a -scsDOS -t7z", "a -scsDOS", "d -scsDOS", "t -scsDOS"},  // 27 7Z
    {"e", "x", "a", "m", "", "t"},  // 28 UHA
    {"e -scsDOS -y", "x -scsDOS -y", "a -twim", "", "d -scsDOS", "t"},  // 29 WIM
    {"e -scsDOS -y", "x -scsDOS -y", "", "", "", "t"},  // 30 ISO
    {"e -scsDOS -y", "x -scsDOS -y", "a -txz", "", "d", "t"},  // 31 XZ
    {"e -scsDOS -y", "x -scsDOS -y", "a -trpm", "", "d -scsDOS", "t"},  // 32 RPM
    {"e", "x", "a", "", "d", "t"},  // 33 BIX
    {"-x -v", "-x -v", "-v", "-U -v", "", "-t -v"},  // 34 LZO
    {"e -scsDOS -y", "x -scsDOS -y", "a -tbz2", "", "d -scsDOS", "t"},  // 35 BZ2
    {"-x", "-d", "", "", "", "-t"},  // 36 Q
    {"x", "x", "a", "", "", ""},  // 37 ZPQ
    {"e", "e", "a", "", "", ""},  // 38 AI
    {"e -scsDOS -y", "x -scsDOS -y", "", "", "", "t"},  // 39 VHD
    {"e -scsDOS -y", "x -scsDOS -y", "", "", "", "t"},  // 40 CPI
    {"-e", "-x", "-a", "", "", "-i"},  // 41 RK
    {"e -scsDOS -y", "x -scsDOS -y", "", "", "", "t"},  // 42 CFB
    {"e -scsDOS -y", "x -scsDOS -y", "", "", "", "t"},  // 43 EXE
    {"-d", "-d", "-m2", "-m2", "", ""},  // 44 YBS
    {"x", "x", "c", "", "", ""},  // 45 SBC
    {"e", "e", "a", "", "d", "t"},  // 46 IMP
    {"e", "x", "a", "", "d", "t"},  // 47 BSN
};

// Garble IncludePaths ExcludePaths ForceMode RecoveryRecord SFX Solid
constexpr TSwitchRow kSwitchRows[kArchiverKinds] = {
    {"-p", "-r", "-ep", "-y", "-rr", "-sfxjr", "-s"},  // 0 ACE
    {"-g", "", "", "-y", "", "", ""},  // 1 AIN
    {"/G", "", "", "", "", "/EXE", ""},  // 2 ARC
    {"-g", "", "-e", "-y", "", "-je1", ""},  // 3 ARJ
    {"-xg", "", "", "", "", "+s", ""},  // 4 BSA
    {"-xg", "", "", "", "", "+s", ""},  // 5 BS2
    {"", "", "", "", "", "", ""},  // 6 CAB
    {"", "", "-e", "-y", "", "-s", ""},  // 7 CHZ
    {"", "+r", "+e", "", "", "", ""},  // 8 HA
    {"", "", "", "", "", "", ""},  // 9 HAP
    {"-C", "", "", "", "", "", ""},  // 10 HPK
    {"", "-r", "", "", "", "", ""},  // 11 HYP
    {"", "-d", "", "-m", "", "", ""},  // 12 LHA
    {"", "", "", "", "", "", ""},  // 13 LIM
    {"-p", "-r", "-ep", "", "", "", ""},  // 14 QRK
    {"-p", "-r0", "-ep", "-y", "-rr", "-sfx", "-s"},  // 15 RAR
    {"", "", "", "", "", "", ""},  // 16 SQZ
    {"", "", "", "", "", "", ""},  // 17 TAR
    {"", "-S", "", "-F", "", "", ""},  // 18 UC2
    {"-g", "-r", "-ep", "", "", "", ""},  // 19 UFA
    {"-s", "-P", "-p", "", "", "", ""},  // 20 ZIP
    {"", "", ":", "O", "", "", ""},  // 21 ZOO
    {"", "", "", "", "", "", ""},  // 22 ZXZ
    {"", "", "", "", "", "", ""},  // 23 INS
    {"", "-i", "", "", "", "", ""},  // 24 IS3
    {"", "", "", "-f", "", "", ""},  // 25 TGZ
    {"-G", "-R", "", "", "-HK", "", ""},  // 26 JAR
    {"-p", "-r", "-r-", "-y", "", "-sfx7zCon.sfx", "-ms"},  // 27 7Z
    {"-pw", "-r -pr -ed+", "-r- -p- -ed-", "-y+", "", "-sfx", ""},  // 28 UHA
    {"-p", "-r", "-r-", "-y", "", "-sfxwimCon.sfx", "-ms"},  // 29 WIM
    {"-p", "-r", "-r-", "-y", "", "", ""},  // 30 ISO
    {"-p", "-r", "-r-", "-y", "", "", ""},  // 31 XZ
    {"-p", "-r", "-r-", "-y", "", "-sfxrpmCon.sfx", "-ms"},  // 32 RPM
    {"-p", "-r", "-r-", "-y", "", "", "-ms"},  // 33 BIX
    {"", "", "", "", "", "", ""},  // 34 LZO
    {"-p", "-r", "-r-", "-y", "", "-sfxbz2Con.sfx", "-ms"},  // 35 BZ2
    {"", "-p", "", "", "", "", ""},  // 36 Q
    {"-key ", "", "", "", "", "", ""},  // 37 ZPQ
    {"", "-r", "", "", "", "", "-s"},  // 38 AI
    {"-p", "-r", "-r-", "-y", "", "", ""},  // 39 VHD
    {"-p", "-r", "-r-", "-y", "", "", ""},  // 40 CPI
    {"-k", "-pr", "-p0", "-y", "", "-SFX", "-ts"},  // 41 RK
    {"-p", "-r", "-r-", "-y", "", "", ""},  // 42 CFB
    {"-p", "-r", "-r-", "-y", "", "", ""},  // 43 EXE
    {"", "", "", "", "", "", ""},  // 44 YBS
    {"-c", "-pr", "-pn", "", "", "", ""},  // 45 SBC
    {"", "-pl", "-p", "-y", "-e", "", ""},  // 46 IMP
    {"", "", "", "", "", "", ""},  // 47 BSN
};

// StoreCompression FastestCompression FastCompression NormalCompression GoodCompression BestCompression
constexpr TMethodRow kMethodRows[kArchiverKinds] = {
    {"-m0", "-m1", "-m2", "-m3", "-m4", "-m5 -d1024"},  // 0 ACE
    {"-m4", "-m3", "-m3", "-m2", "-m1", "-m1"},  // 1 AIN
    {"", "", "", "", "", ""},  // 2 ARC
    {"-m0", "-m4", "-m3", "-m1", "-jm1 -jh65535", "-jm -jh65535"},  // 3 ARJ
    {"", "", "", "", "", ""},  // 4 BSA
    {"", "", "", "", "", ""},  // 5 BS2
    {"", "", "", "", "", ""},  // 6 CAB
    {"-m0", "-m4", "-m3", "-m1", "-jm1 -jh65535", "-jm -jh65535"},  // 7 CHZ
    {"+0", "+1", "+1", "+1", "+2", "+2"},  // 8 HA
    {"", "", "", "", "", ""},  // 9 HAP
    {"", "", "", "", "", ""},  // 10 HPK
    {"", "", "", "", "", ""},  // 11 HYP
    {"-z", "", "", "", "", ""},  // 12 LHA
    {"-m0", "-ms", "-ms", "-m1", "-mx", "-mx"},  // 13 LIM
    {"", "", "-m3", "-m1", "", "-m5"},  // 14 QRK
    {"-m0", "-m1", "-m2", "-m3", "-m4", "-m5"},  // 15 RAR
    {"", "", "", "", "", ""},  // 16 SQZ
    {"", "", "", "", "", ""},  // 17 TAR
    {"", "-TF", "-TF", "-TN", "-TT", "-TST"},  // 18 UC2
    {"-m1", "-m2", "-m3", "-m5", "-m7", "-m9"},  // 19 UFA
    {"-e0", "-es", "-ef", "-en", "-ex", "-ex"},  // 20 ZIP
    {"f", "f", "", "", "h", "h"},  // 21 ZOO
    {"", "", "", "", "", ""},  // 22 ZXZ
    {"", "", "", "", "", ""},  // 23 INS
    {"", "", "", "-sm", "-sl", "-sh"},  // 24 IS3
    {"-1", "-3", "-4", "-6", "-8", "-9"},  // 25 TGZ
    {"-M1", "-M1", "-M2", "-M3", "-M4", "-M4"},  // 26 JAR
    {"-mx=0", "-mx=1", "-mx=3", "-mx=5", "-mx=7", "-mx=9"},  // 27 7Z
    {"-m0", "-m0", "-m1", "-m2", "-m3", "-mx"},  // 28 UHA
    {"-mx=0", "-mx=1", "-mx=3", "-mx=5", "-mx=7", "-mx=9"},  // 29 WIM
    {"", "", "", "", "", ""},  // 30 ISO
    {"-mx=0", "-mx=1", "-mx=3", "-mx=5", "-mx=7", "-mx=9"},  // 31 XZ
    {"-mx=0", "-mx=1", "-mx=3", "-mx=5", "-mx=7", "-mx=9"},  // 32 RPM
    {"-m0", "-m1", "-m3", "-m5", "-m7", "-m9"},  // 33 BIX
    {"-1 -o", "-2 -o", "-3 -o", "-5 -o", "-7 -o", "-9 -o"},  // 34 LZO
    {"-mx=0", "-mx=1", "-mx=3", "-mx=5", "-mx=7", "-mx=9"},  // 35 BZ2
    {"", "-c1", "-c2", "-c3", "-c4", "-c5"},  // 36 Q
    {"-m0", "-m1", "-m2", "-m3", "-m4", "-m5"},  // 37 ZPQ
    {"-m0", "-m1", "-m2", "-m3", "-m4", "-mt"},  // 38 AI
    {"", "", "", "", "", ""},  // 39 VHD
    {"", "", "", "", "", ""},  // 40 CPI
    {"", "-mf1", "-mf3", "-mx1", "-mx2", "-mx3"},  // 41 RK
    {"", "", "", "", "", ""},  // 42 CFB
    {"", "", "", "", "", ""},  // 43 EXE
    {"", "", "", "", "", ""},  // 44 YBS
    {"-m1", "-m1", "-m2", "-m2", "-m3", "-m3"},  // 45 SBC
    {"-0", "-m1", "-m1", "-m2", "-m3", "-mm"},  // 46 IMP
    {"", "", "", "", "", ""},  // 47 BSN
};
// The host's rows: a full set of defaults each, in the order of
// TArchiverDefaults.
struct THostRow {
  ArchiverKind Kind;
  TArchiverDefaults Defaults;
};
constexpr THostRow kHostRows[] = {
    {kArcZIP, {{"zip", "unzip", "-j", "", "", "-m", "-d", "-P", "-t", "-r", "-j", "-o", "", "", "", "-0", "-1", "-3",
                "-6", "-8", "-9", " "},
               ForwardSlashes}},
    {kArcTAR, {{"tar", "tar", "xvf", "xvf", "rvf", "--remove-files -rvf", "--delete -f", "", "tf", "", "", "", "",
                "", "", "", "", "", "", "", "", " "},
               KeepDoubleBlanks | ForwardSlashes}},
    {kArcTGZ, {{"gzip", "gzip", "-cdv", "-cdv", "-cv", "", "", "", "-tv", "", "", "-f", "", "", "", "-1", "-3",
                "-4", "-6", "-8", "-9", " "},
               KeepDoubleBlanks | PackToStdout | ExtractToStdout}},
    {kArcARJ, {{"arj", "arj", "e -p1", "x -p1", "a -a1", "m -a1 -p1", "d -p1", "-g", "t", "", "-e", "-y", "", "",
                "", "-m0", "-m4", "-m3", "-m1", "-jm1 -jh65535", "-jm -jh65535", "!"},
               KeepDoubleBlanks | ForwardSlashes}},
    // Unpacking only; the options join the command letter.
    {kArcLHA, {{"", "lha", "ei", "x", "", "", "", "", "t", "", "", "f", "", "", "", "", "", "", "", "", "", " "},
               KeepDoubleBlanks | ForwardSlashes | JoinSwitches}},
    // The modifiers join the command letter.
    {kArcARC, {{"arc", "arc", "x", "x", "a", "m", "d", "g", "t", "", "", "o", "", "", "", "s", "", "", "", "", "",
                " "},
               KeepDoubleBlanks | JoinSwitches}},
    // Unpacking only.
    {kArcACE, {{"", "unace", "e", "x", "", "", "", "", "t", "", "", "-y", "", "", "", "", "", "", "", "", "", " "},
               KeepDoubleBlanks}},
    // Unpacking only.
    {kArcRAR, {{"", "unrar-free", "--extract-no-paths", "-x", "", "", "", "", "-t", "", "", "-f", "", "", "", "", "",
                "", "", "", "", " "},
               KeepDoubleBlanks | ForwardSlashes}},
    {kArcLZO, {{"lzop", "lzop", "-x -v", "-x -v", "-v", "-U -v", "", "", "-t -v", "", "", "", "", "", "", "-1 -o",
                "-2 -o", "-3 -o", "-5 -o", "-7 -o", "-9 -o", " "},
               KeepDoubleBlanks}},
    {kArcZPQ, {{"zpaq", "zpaq", "x", "x", "a", "", "", "-key ", "", "", "", "", "", "", "", "-m0", "-m1", "-m2",
                "-m3", "-m4", "-m5", " "},
               KeepDoubleBlanks | ForwardSlashes}},
};

// The kinds that 7z handles take their original row with 7z as both
// programs and its list files read as UTF-8; CAB only unpacks through it.
constexpr ArchiverKind kSevenZipKinds[] = {kArc7Z,  kArcWIM, kArcISO, kArcXZ,  kArcRPM, kArcBZ2,
                                           kArcVHD, kArcCPI, kArcCFB, kArcEXE, kArcCAB};

TArchiverDefaults OriginalRow(int K) {
  const TProgramRow& p = kProgramRows[K];
  const TCommandRow& c = kCommandRows[K];
  const TSwitchRow& s = kSwitchRows[K];
  const TMethodRow& m = kMethodRows[K];
  return {{p.Packer, p.Unpacker, c.Extract, c.ExtractWithPathnames, c.Add, c.Move, c.Delete, s.Garble, c.Test,
           s.IncludePaths, s.ExcludePaths, s.ForceMode, s.RecoveryRecord, s.SFX, s.Solid, m.Store, m.Fastest,
           m.Fast, m.Normal, m.Good, m.Best, p.ListChar},
          p.Options};
}

struct TDefaultTables {
  std::array<TArchiverDefaults, kArchiverKinds> Original{};
  std::array<const TArchiverDefaults*, kArchiverKinds> Host{};
  // The texts of the 7z rows.
  std::array<std::array<std::string, kArchiverStringFields + 1>, std::size(kSevenZipKinds)> SevenZipTexts;
  std::array<TArchiverDefaults, std::size(kSevenZipKinds)> SevenZip{};

  TDefaultTables() {
    for (int k = 0; k < kArchiverKinds; ++k) Original[k] = OriginalRow(k);
    for (const THostRow& r : kHostRows) Host[r.Kind] = &r.Defaults;
    for (std::size_t i = 0; i < std::size(kSevenZipKinds); ++i) {
      const ArchiverKind k = kSevenZipKinds[i];
      TArchiverDefaults& d = SevenZip[i];
      d = Original[k];
      for (int f = 0; f <= kArchiverStringFields; ++f) {
        std::string& text = SevenZipTexts[i][f];
        text = d.Text[f];
        ReplaceAllAnsi("-scsDOS", "-scsUTF-8", text);
      }
      if (k == kArcCAB) {
        SevenZipTexts[i][afUnpacker] = "7z";
        SevenZipTexts[i][afExtract] = "e -scsUTF-8 -y";
        SevenZipTexts[i][afExtractWithPathnames] = "x -scsUTF-8 -y";
        SevenZipTexts[i][afTest] = "t";
      } else {
        SevenZipTexts[i][afPacker] = "7z";
        SevenZipTexts[i][afUnpacker] = "7z";
      }
      for (int f = 0; f <= kArchiverStringFields; ++f) d.Text[f] = SevenZipTexts[i][f].c_str();
      d.Options |= ForwardSlashes;
      Host[k] = &d;
    }
  }
};

const TDefaultTables& Tables() {
  static const TDefaultTables tables;
  return tables;
}

template <ArchiverKind K>
TArchiver* Make(const TArchiverDefaults& D) {
  return new TKindArchiver<K>(D);
}

template <std::size_t... I>
constexpr auto MakeFactories(std::index_sequence<I...>) {
  return std::array<TArchiver* (*)(const TArchiverDefaults&), sizeof...(I)>{&Make<static_cast<ArchiverKind>(I)>...};
}
// Index CAB and IS3 are replaced below.
const auto kFactories = MakeFactories(std::make_index_sequence<kArchiverKinds>());

}  // namespace

const TArchiverDefaults& OriginalDefaults(uint8_t Kind) { return Tables().Original[Kind]; }
const TArchiverDefaults* HostDefaults(uint8_t Kind) { return Tables().Host[Kind]; }
const TArchiverDefaults& BuiltInDefaults(uint8_t Kind) {
  const TArchiverDefaults* host = HostDefaults(Kind);
  return host ? *host : OriginalDefaults(Kind);
}

TArchiver* CreateArchiverWith(int Kind, const TArchiverDefaults& Defaults) {
  if (Kind < 0 || Kind >= kArchiverKinds) return nullptr;
  if (Kind == kArcCAB) return new TCabArchiver(Defaults);
  if (Kind == kArcIS3) return new TIs3Archiver(Defaults);
  return kFactories[Kind](Defaults);
}

TArchiver* CreateArchiver(int Kind) {
  if (Kind < 0 || Kind >= kArchiverKinds) return nullptr;
  return CreateArchiverWith(Kind, BuiltInDefaults(static_cast<uint8_t>(Kind)));
}

uint8_t ArchiverKindOfTag(std::string_view Tag) {
  if (Tag.empty() || Tag.back() != ':') return kNoArchiverKind;
  Tag.remove_suffix(1);
  for (int k = 0; k < kArchiverKinds; ++k)
    if (kArchiverKindInfo[k].Id == Tag) return static_cast<uint8_t>(k);
  return kNoArchiverKind;
}

}  // namespace qor
