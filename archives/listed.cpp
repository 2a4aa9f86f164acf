// The listed kinds: their directory is what the archiver program prints
// with its list command. One call runs that command hidden, its output
// into the listing file "!!QOR!!!.TMP" of the private temporary
// directory, and leaves the listing description for the archive drive,
// which parses it.
//
// The command line is shell text: the program (found by the program
// search first) and the archive go in as host paths through the one
// quoting routine, so no name can add a command.
#include <string>

#include "archives/readers.h"
#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/langtext.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/shellquote.h"
#include "core/strings.h"
#include "platform/cp866.h"
#include "platform/osfile.h"
#include "shell/config/config.h"
#include "shell/running/running.h"
#include "shell/host/startstate.h"

namespace qor {
namespace {

// The text naming an archiver program that is not there.
constexpr int32_t kNoArchiverProgram = 1213;

// The list word of each listed kind, and what it does besides.
struct TListCommand {
  ArchiverKind Kind;
  std::string_view Word;
  std::string_view Tag;    // the listing's tag, when it is not the kind's
  bool StderrToo = false;  // the program's errors go into the listing too
};
constexpr TListCommand kListCommands[] = {
    {kArcAIN, " v ", {}},     {kArcUC2, " ~D ", {}},       {kArcJAR, " lt ", {}},    {kArc7Z, " l -p ", "_7Z:", true},
    {kArcUHA, " l -y ", {}},  {kArcWIM, " l ", {}},        {kArcISO, " l ", {}},     {kArcRPM, " l ", {}},
    {kArcBZ2, " l ", {}},     {kArcVHD, " l ", {}},        {kArcCPI, " l ", {}},     {kArcCFB, " l ", {}},
    {kArcEXE, " l ", {}},     {kArcIMP, " l ", {}},        {kArcXZ, " l ", "_XZ:"},  {kArcZPQ, " l ", {}, true},
    {kArcBIX, " lf ", {}},    {kArcLZO, " -l ", {}},       {kArcRK, " -vv ", {}},    {kArcSBC, " l -v ", {}},
};

const TListCommand* ListCommandOf(uint8_t Kind) {
  for (const TListCommand& c : kListCommands)
    if (c.Kind == Kind) return &c;
  return nullptr;
}

// The program an archiver field names, as a host path; empty when the
// program search does not find it.
std::string ProgramHostPath(std::string_view Program) {
  std::string found, host;
  const String name = UnquoteAnsi(TrimAnsi(Program));
  if (!name.empty()) FindInPath(name.view(), found);
  if (found.empty() || os::ResolveHostPath(found, host) != 0) return {};
  return host;
}

// A new, empty file of that name: an old one (or anything put there in its
// place) goes first, so the listing never follows a link.
bool MakeFreshFile(std::string_view Name) {
  EraseFile(Name);
  LfnFile f;
  LfnAssignFile(f, Name);
  LfnCreateNew(f, 1);
  LfnClose(f);
  return IOResult() == 0;
}

}  // namespace

bool FindArchiverProgram(std::string_view Program) {
  if (!ProgramHostPath(Program).empty()) return true;
  const std::string name = UnquoteAnsi(TrimAnsi(Program));
  ShowMessageBox(LangText(kNoArchiverProgram), {std::string_view(name)}, kErrorOK);
  return false;
}

void RunListCommand(TArchiver& A, TArchiveScan& S) {
  const TListCommand* list = ListCommandOf(A.GetKind());
  if (!list) return EntryEnd(S);
  if (A.GetKind() == kArcSBC && S.SbcVariantL) return EntryUnreadable(S);
  const std::string program = ProgramHostPath(PStrView(A.Unpacker));
  if (program.empty()) {
    FindArchiverProgram(PStrView(A.Unpacker));
    S.ProgramMissing = true;
    return EntryUnreadable(S);
  }
  const String listing = JoinPath(TempDir.view(), "!!QOR!!!.TMP");
  std::string archiveHost, listingHost;
  // The JAR lister writes the listing itself.
  const bool jar = A.GetKind() == kArcJAR;
  if (jar) EraseFile(listing.view());
  if (os::ResolveHostPath(S.ArchiveName.view(), archiveHost) != 0 || (!jar && !MakeFreshFile(listing.view())) ||
      os::ResolveHostPath(listing.view(), listingHost) != 0)
    return EntryDamaged(S);
  std::string line = QuoteForShell(program) + std::string(list->Word) + QuoteForShell(archiveHost);
  if (jar) {
    // It wants the archive closed.
    S.Close();
    line += " " + QuoteForShell(listingHost) + " >/dev/null";
  } else {
    line += " >" + QuoteForShell(listingHost);
    if (list->StderrToo) line += " 2>&1";
  }
  RunArchiverCommand(0, line);
  String tag = list->Tag.empty() ? A.GetTag() : String(list->Tag);
  S.PendingAction = "[" + std::string(tag.view()) + std::string(listing.view()) + "]" + std::string(S.ArchiveName.view());
  StartupDefaults.UnLoad |= 0x04;
  EntryEnd(S);
}

}  // namespace qor
