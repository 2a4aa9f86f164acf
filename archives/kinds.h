// The 48 archiver kinds: one class each, with its built-in defaults and
// its directory reader, and the two ways to make one (by kind number, by
// tag).
//
// The built-in defaults are the host's row where the kind's format has a
// program on this host (zip and unzip, 7z, tar, gzip, arj, lha, arc,
// unace, unrar-free, lzop, zpaq), otherwise the kind's original row,
// which names the programs of the system the program was first written
// for; both tables are kept whole.
#pragma once

#include <cstdint>
#include <string_view>

#include "archives/archiver.h"

namespace qor {

// The original defaults of a kind.
const TArchiverDefaults& OriginalDefaults(uint8_t Kind);
// This host's defaults of a kind, nullptr where it has none.
const TArchiverDefaults* HostDefaults(uint8_t Kind);
// The defaults a new archiver of the kind starts from.
const TArchiverDefaults& BuiltInDefaults(uint8_t Kind);

// The archiver of a kind (0-47) with the built-in defaults under
// archiver.ini's values; nil for any other number.
TArchiver* CreateArchiver(int Kind);
// The same with the given defaults under archiver.ini's values.
TArchiver* CreateArchiverWith(int Kind, const TArchiverDefaults& Defaults);

// The kind whose tag (id and colon) is Tag exactly, case and all;
// kNoArchiverKind when none is.
uint8_t ArchiverKindOfTag(std::string_view Tag);

// The archivers whose readers keep state of their own.
class TCabArchiver : public TArchiver {
 public:
  int32_t FilesLeft = -1;  // -1 until the cabinet header has been read
  explicit TCabArchiver(const TArchiverDefaults& D) { Init(D); }
  uint8_t GetKind() const override { return kArcCAB; }
  void ReadNextEntry(TArchiveScan& Scan) override;
};

class TIs3Archiver : public TArchiver {
 public:
  int32_t DirTablePos = -1;  // -1 until the archive header has been read
  int32_t FilesLeft = -1;
  explicit TIs3Archiver(const TArchiverDefaults& D) { Init(D); }
  uint8_t GetKind() const override { return kArcIS3; }
  void ReadNextEntry(TArchiveScan& Scan) override;
};

// Every other kind: its number and reader.
using TEntryReader = void (*)(TArchiver& A, TArchiveScan& Scan);
TEntryReader ReaderOfKind(uint8_t Kind);

template <ArchiverKind K>
class TKindArchiver final : public TArchiver {
 public:
  explicit TKindArchiver(const TArchiverDefaults& D) { Init(D); }
  uint8_t GetKind() const override { return K; }
  bool ListedByArchiver() const override { return kArchiverKindInfo[K].Listed; }
  void ReadNextEntry(TArchiveScan& Scan) override { ReaderOfKind(K)(*this, Scan); }
};

using TAceArchiver = TKindArchiver<kArcACE>;
using TAinArchiver = TKindArchiver<kArcAIN>;
using TArcArchiver = TKindArchiver<kArcARC>;
using TArjArchiver = TKindArchiver<kArcARJ>;
using TBsaArchiver = TKindArchiver<kArcBSA>;
using TBs2Archiver = TKindArchiver<kArcBS2>;
using TChzArchiver = TKindArchiver<kArcCHZ>;
using THaArchiver = TKindArchiver<kArcHA>;
using THapArchiver = TKindArchiver<kArcHAP>;
using THpkArchiver = TKindArchiver<kArcHPK>;
using THypArchiver = TKindArchiver<kArcHYP>;
using TLhaArchiver = TKindArchiver<kArcLHA>;
using TLimArchiver = TKindArchiver<kArcLIM>;
using TQrkArchiver = TKindArchiver<kArcQRK>;
using TRarArchiver = TKindArchiver<kArcRAR>;
using TSqzArchiver = TKindArchiver<kArcSQZ>;
using TTarArchiver = TKindArchiver<kArcTAR>;
using TUc2Archiver = TKindArchiver<kArcUC2>;
using TUfaArchiver = TKindArchiver<kArcUFA>;
using TZipArchiver = TKindArchiver<kArcZIP>;
using TZooArchiver = TKindArchiver<kArcZOO>;
using TZxzArchiver = TKindArchiver<kArcZXZ>;
using TInsArchiver = TKindArchiver<kArcINS>;
using TTgzArchiver = TKindArchiver<kArcTGZ>;
using TJarArchiver = TKindArchiver<kArcJAR>;
using T7zArchiver = TKindArchiver<kArc7Z>;
using TUhaArchiver = TKindArchiver<kArcUHA>;
using TWimArchiver = TKindArchiver<kArcWIM>;
using TIsoArchiver = TKindArchiver<kArcISO>;
using TXzArchiver = TKindArchiver<kArcXZ>;
using TRpmArchiver = TKindArchiver<kArcRPM>;
using TBixArchiver = TKindArchiver<kArcBIX>;
using TLzoArchiver = TKindArchiver<kArcLZO>;
using TBz2Archiver = TKindArchiver<kArcBZ2>;
using TQuantumArchiver = TKindArchiver<kArcQ>;
using TZpaqArchiver = TKindArchiver<kArcZPQ>;
using TAiArchiver = TKindArchiver<kArcAI>;
using TVhdArchiver = TKindArchiver<kArcVHD>;
using TCpioArchiver = TKindArchiver<kArcCPI>;
using TRkArchiver = TKindArchiver<kArcRK>;
using TCfbArchiver = TKindArchiver<kArcCFB>;
using TExeArchiver = TKindArchiver<kArcEXE>;
using TYbsArchiver = TKindArchiver<kArcYBS>;
using TSbcArchiver = TKindArchiver<kArcSBC>;
using TImpArchiver = TKindArchiver<kArcIMP>;
using TBsnArchiver = TKindArchiver<kArcBSN>;

}  // namespace qor
