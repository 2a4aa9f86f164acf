/*
 * Gives the directory readers their view of an archive: a stream with checked reads and the state
 * that one listing carries from member to member. Open or Attach starts an archive by clearing
 * that state, ReaderOfKind picks the function for its kind, and that function moves the stream
 * with Seek, Skip and the Read calls and fills Entry. A request beyond the end puts the stream
 * into its error state, in which further reads fail as well, so a reader may test once and leave.
 * SetEntryName is the last step for a name, after the attributes are known.
 */
#include "archives/scan.h"

#include <algorithm>

#include "archives/readers.h"
#include "core/codepage.h"
#include "core/streams.h"
#include "platform/cp866.h"
#include "platform/fs.h"
#include "platform/osfile.h"

namespace qor {
namespace {

// The buffered stream on an archive, with its whole size: archives may be
// larger than the 2 GB that the file streams report.
class TArchiveFileStream final : public TBufFileStream {
 public:
  explicit TArchiveFileStream(std::string_view Name) : TBufFileStream(Name, stOpenRead, 4096) {}
  // A failure is kept as the stream's error and returned as -1, which Seek takes as a refusal.
  int64_t GetSize() override {
    if (Status != stOk) return -1;
    Flush();
    int64_t size = 0;
    if (int32_t e = os::FileSize(Handle, size)) {
      Error(stError, e);
      return -1;
    }
    return size;
  }
};

// Indexed by the kind's number, so the order must follow the kind constants; an entry left out
// would shift the later ones and leave a null at the end. A null place is a kind without a plain
// reader function.
constexpr TEntryReader kReaders[kArchiverKinds] = {
    ReadAceEntry,  RunListCommand, ReadArcEntry,   ReadArjEntry,     ReadBsaEntry,   ReadBs2Entry,
    nullptr,       ReadChzEntry,   ReadHaEntry,    ReadHapEntry,     ReadHpkEntry,   ReadHypEntry,
    ReadLhaEntry,  ReadLimEntry,   ReadQrkEntry,   ReadRarEntry,     ReadSqzEntry,   ReadTarEntry,
    RunListCommand, ReadUfaEntry,  ReadZipEntry,   ReadZooEntry,     ReadZxzEntry,   ReadInsEntry,
    nullptr,       ReadTgzEntry,   RunListCommand, RunListCommand,   RunListCommand, RunListCommand,
    RunListCommand, RunListCommand, RunListCommand, RunListCommand,  RunListCommand, RunListCommand,
    ReadQuantumEntry, RunListCommand, ReadAiEntry, RunListCommand,   RunListCommand, RunListCommand,
    RunListCommand, RunListCommand, ReadYbsEntry,  RunListCommand,   RunListCommand, ReadBsnEntry,
};

}  // namespace

// Kind must be below kArchiverKinds, and the result may be null.
TEntryReader ReaderOfKind(uint8_t Kind) { return kReaders[Kind]; }

// The listing of this kind comes from HpkDirectory, so its reader doesn't need the stream's
// position.
bool ReadsFromMemory(uint8_t Kind) { return Kind == kArcHPK; }

TArchiveScan::~TArchiveScan() { Close(); }

// The former archive is closed even when the new one can't be opened; the scan then has no stream.
bool TArchiveScan::Open(std::string_view Name) {
  Close();
  auto* s = new TArchiveFileStream(Name);
  if (s->Status != stOk) {
    FreeObject(s);
    return false;
  }
  Attach(s, Name);
  return true;
}

// Takes over S, which Close later frees. S must not be the stream already held, as that one is
// freed first. State kept per archive has to be reset here, or a directory prefix or counter of
// the last archive would leak into the next listing.
void TArchiveScan::Attach(TStream* S, std::string_view Name) {
  Close();
  Stream = S;
  ArchiveName = Name;
  DataStart = 0;
  Entry = TArchiveEntry();
  ZipCentralMode = RarV4 = RarV5 = RarHeadersEncrypted = false;
  Rar5 = TRar5Reader();
  HpkDirectory.clear();
  HpkNext = 0;
  HpkDirEncrypted = SbcVariantL = false;
  AiEntryCount = AiCounter = 0;
  QuantumFileCount = QuantumCounter = 0;
  ReaderDirPrefix.clear();
  PendingAction.clear();
  ProgramMissing = false;
}

void TArchiveScan::Close() { FreeAndClear(Stream); }

int64_t TArchiveScan::Size() {
  if (!Stream || Stream->Status != stOk) return -1;
  return Stream->GetSize();
}

int64_t TArchiveScan::Pos() { return Stream && Stream->Status == stOk ? Stream->GetPos() : -1; }

bool TArchiveScan::Ok() { return Stream && Stream->Status == stOk; }

void TArchiveScan::ResetStatus() {
  if (Stream) Stream->Reset();
}

bool TArchiveScan::Seek(int64_t P) {
  const int64_t size = Size();
  if (size < 0 || P < 0 || P > size) {
    // An error already present is left as it is, so the first cause stays readable.
    if (Stream && Stream->Status == stOk) Stream->Error(stReadError, 0);
    return false;
  }
  Stream->Seek(P);
  return Ok();
}

bool TArchiveScan::Read(void* Buf, std::size_t Count) {
  const int64_t left = Left();
  if (!Ok() || left < 0 || static_cast<uint64_t>(left) < Count) {
    // A read is granted whole or not at all: with 10 bytes left, a request for 17 moves nothing
    // and gives 17 zeros, so the caller's buffer is never left unset by a refusal.
    std::fill_n(static_cast<uint8_t*>(Buf), Count, 0);
    if (Stream && Stream->Status == stOk) Stream->Error(stReadError, 0);
    return false;
  }
  Stream->Read(Buf, Count);
  return Ok();
}

bool TArchiveScan::ReadText(std::size_t Count, std::string& Out) {
  Out.clear();
  // The length is compared before the string is made, so a wrong length in a damaged header can't
  // ask for more memory than the file has bytes.
  const int64_t left = Left();
  if (!Ok() || left < 0 || static_cast<uint64_t>(left) < Count) {
    if (Stream && Stream->Status == stOk) Stream->Error(stReadError, 0);
    return false;
  }
  Out.assign(Count, '\0');
  return Read(Out.data(), Count);
}

bool TArchiveScan::Skip(uint64_t Count) {
  const int64_t left = Left();
  if (!Ok() || left < 0 || static_cast<uint64_t>(left) < Count) {
    if (Stream && Stream->Status == stOk) Stream->Error(stReadError, 0);
    return false;
  }
  return Seek(Pos() + static_cast<int64_t>(Count));
}

int TArchiveScan::ReadByte() {
  uint8_t b = 0;
  // A byte FF comes back as 255 and is thus distinct from the -1 of a failure.
  return Read(&b, 1) ? b : -1;
}

bool TArchiveScan::ReadCString(std::size_t Max, std::string& Out) {
  Out.clear();
  for (;;) {
    const int c = ReadByte();
    if (c < 0) return false;
    if (c == 0) return true;
    // Max leaves out the zero byte: with 79, a text of 79 characters and its zero passes. One more
    // character fails after it has been read, while the stream itself stays without error.
    if (Out.size() == Max) return false;
    Out.push_back(static_cast<char>(c));
  }
}

bool IsUtf8Text(std::string_view Text) {
  bool high = false;
  for (std::size_t i = 0; i < Text.size();) {
    high |= static_cast<uint8_t>(Text[i]) >= 0x80;
    if (os::DecodeUtf8(Text, i) < 0) return false;
  }
  // Plain ASCII gives false, as it says nothing about the encoding.
  return high;
}

void SetEntryName(TArchiveEntry& E, std::string_view Raw, uint32_t Flags) {
  std::string name;
  if (Flags & (kNameUtf8 | kNameCp437)) {
    const std::string host = (Flags & kNameCp437) ? Cp437ToUtf8(Raw) : std::string(Raw);
    // Each component by the file layer's escapes; a '\' is a separator
    // only in the names of the old systems.
    const std::string_view seps = (Flags & kNameCp437) ? "/\\" : "/";
    std::size_t from = 0;
    for (;;) {
      const std::size_t at = host.find_first_of(seps, from);
      // Without a further separator the count is npos and the part runs to the end. "docs/a.txt"
      // is converted as "docs" and "a.txt", so a separator never goes through the conversion.
      const std::string_view part = std::string_view(host).substr(from, at == std::string::npos ? at : at - from);
      if (!part.empty()) name += os::HostNameToProgramName(part);
      if (at == std::string::npos) break;
      name.push_back('\\');
      from = at + 1;
    }
  } else {
    name = (Flags & kNameCp1251) ? XlatWinToDos(Raw) : std::string(Raw);
    for (char& c : name)
      if (c == '/' || ((Flags & kNameSlashFF) && c == '\xFF')) c = '\\';
  }
  const bool dir = E.Attributes & 0x10;
  // A directory keeps one place for its separator: a name of 300 bytes is cut to 254 and ends at
  // 255 with the '\'.
  const std::size_t room = dir ? 254 : 255;
  if (name.size() > room) name.resize(room);
  if (dir && !name.empty() && name.back() != '\\') name.push_back('\\');
  E.Name = name;
}

}  // namespace qor
