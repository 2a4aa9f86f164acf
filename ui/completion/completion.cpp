/*
 * Completes the file name or word at the cursor of a line of text and returns the changed line
 * with new positions, counted from 1. For names, CompleteFileName cuts out the piece under the
 * cursor (or has CompleteShellName do it by shell quoting), CollectCompletion matches it against
 * directory listings, and the result is put back quoted. CompleteWord does the same for words,
 * with CompleteFromList searching a collection. Where several entries match, both ways take their
 * common part or let ShowCompletionList offer a choice. The list runs in one dialog, kept in State
 * from first use until ResetCompletion.
 */
#include "ui/completion/completion.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/collect.h"
#include "core/fileapi.h"
#include "core/numfmt.h"
#include "core/objects.h"
#include "core/pathnames.h"
#include "core/shellquote.h"
#include "core/strings.h"
#include "core/timers.h"
#include "platform/cp866.h"
#include "platform/environ.h"
#include "platform/fs.h"
#include "platform/keycodes.h"
#include "platform/osfile.h"
#include "ui/controls/dropdownlist.h"
#include "ui/lists/scrollbars.h"
#include "ui/screen/drivers.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {

namespace {

constexpr uint16_t hcCompletion = 50033;
// The longest common part the scan looks at.
constexpr int32_t kMaxCommon = 255;

// The one dialog of the run, and where it was last.
struct TCompletionState {
  // Made by TheDialog on first need and kept between lists; only ResetCompletion frees it.
  TCompletionDialog* Dialog = nullptr;
  // ShowCompletionList places the dialog here and stores its bounds again afterwards, so a list
  // moved or resized by the user opens there next time.
  TRect Bounds{0, 0, 30, 12};
};
TCompletionState State;

TCompletionDialog* TheDialog() {
  if (!State.Dialog) State.Dialog = new TCompletionDialog;
  return State.Dialog;
}

// The keys that work in the list; every other one closes it.
bool ListKey(uint32_t Code) {
  using namespace os;
  static const uint32_t keys[] = {
      kbTab,
      kbShiftTab,
      kbUp,
      kbDown,
      kbHome,
      kbEnd,
      kbPgUp,
      kbPgDn,
      KeyCodeOf(PcKey::Up, kModShift),
      KeyCodeOf(PcKey::Down, kModShift),
      KeyCodeOf(PcKey::Home, kModShift),
      KeyCodeOf(PcKey::End, kModShift),
      KeyCodeOf(PcKey::PgUp, kModShift),
      KeyCodeOf(PcKey::PgDn, kModShift),
      KeyCodeOf(PcKey::Home, kModCtrl),
      KeyCodeOf(PcKey::End, kModCtrl),
      KeyCodeOf(PcKey::Home, kModCtrl | kModShift),
      KeyCodeOf(PcKey::End, kModCtrl | kModShift),
      KeyCodeOf(PcKey::Insert, kModCtrl),
      kbSpace,
  };
  return std::find(std::begin(keys), std::end(keys), Code) != std::end(keys);
}

bool SameUpper(char A, char B) { return UpCaseChar(A) == UpCaseChar(B); }

// The first characters the texts share, compared upper-cased column by
// column (up to 255), in the spelling of the text at which the scan
// stopped; Stop := that text's index.
template <class Text>
std::string CommonPart(const std::vector<Text>& Texts, std::size_t& Stop) {
  // Texts must not be empty, since Texts[0] is read at once; both callers return earlier when
  // nothing matched. "Config.sys" and "CONFIG.bat" agree in columns 0 to 6 and differ at 7 in the
  // second text, so the result is "CONFIG." with Stop 1. With "read" and "README" the first text
  // ends at column 4, which gives "read" with Stop 0.
  Stop = 0;
  const std::string_view first = Texts[0];
  for (int32_t i = 0; i < kMaxCommon; ++i) {
    for (std::size_t k = 0; k < Texts.size(); ++k) {
      const std::string_view t = Texts[k];
      if (static_cast<int32_t>(t.size()) <= i || static_cast<int32_t>(first.size()) <= i ||
          !SameUpper(t[static_cast<std::size_t>(i)], first[static_cast<std::size_t>(i)])) {
        Stop = k;
        return std::string(t.substr(0, static_cast<std::size_t>(i)));
      }
    }
  }
  return std::string(first.substr(0, kMaxCommon));
}

// An entry of a listing the completion read: its directory as read
// (without a trailing "\" unless a root) and its name as listed.
struct TCandidate {
  String Dir;
  String Name;
};

// The directories read in one completion, each once: by name, and by
// identity, so that two PATH entries that are one directory (a link to
// it, another spelling) list its programs once.
class TListing {
 public:
  // Every entry of Dir (but "." and ".."); false when it was read before
  // or is no directory.
  bool Read(std::string_view Dir) {
    String d(Dir);
    DelBackslash(d);
    const String key = UpStr(d);
    if (std::find(Seen_.begin(), Seen_.end(), key) != Seen_.end()) return false;
    // Noted before the checks below, so a name that turns out to be no directory is not looked up
    // again either.
    Seen_.push_back(key);
    if (d.empty() || !DirectoryExists(d)) return false;
    // When the identity can't be read, the directory is still listed and only its name guards
    // against a second reading.
    if (os::FileId id; os::QueryFileId(d.view(), id) == 0) {
      if (std::find(SeenIds_.begin(), SeenIds_.end(), id) != SeenIds_.end()) return false;
      SeenIds_.push_back(id);
    }
    const uint32_t attr = (UiSettings.SystemOptions & 0x08) ? 0x37 : 0x35;
    LfnSearchRec sr;
    // The loop ends when SearchError turns nonzero, so the search is closed and the errors are
    // cleared on this one way out, whether or not anything was listed.
    for (LfnSearchFirst(LongMakePath(d, "*.*"), attr, sr); SearchError == 0; LfnSearchNext(sr)) {
      if (sr.Attr & (faDotEntry | faDotDotEntry)) continue;
      Entries.push_back({d, sr.Name});
    }
    LfnSearchClose(sr);
    ClearIOErrors();
    return true;
  }
  std::vector<TCandidate> Entries;

 private:
  std::vector<String> Seen_;
  std::vector<os::FileId> SeenIds_;
};

}  // namespace

// The host path of a program path, empty when it can't be resolved; callers take the empty result
// as "no completion". A separator at the end is noted before DelBackslash takes it off and comes
// back as "/", so a completed directory still ends in one.
std::string HostPathOf(std::string_view Path) {
  std::string host;
  String p(Path);
  const bool dir = !p.empty() && IsPathSep(p.back());
  DelBackslash(p);
  if (os::ResolveHostPath(p, host) != 0 || host.empty()) return {};
  if (dir && host.back() != '/') host += '/';
  return host;
}

namespace {

// A name typed as a host path ("/usr/bi") in the command line, as the
// program's path of it.
String ProgramPathOfTyped(std::string_view Word) {
  // Only a word that starts with "/" is converted; others, and those the conversion refuses, pass
  // unchanged. The separator at the end is restored because the split into directory and name
  // depends on it.
  if (Word.empty() || Word[0] != '/') return String(Word);
  std::string program;
  if (os::HostToProgramPath(os::CommandTextToHost(Word), program) != 0) return String(Word);
  if (Word.back() == '/') AddBackslash(program);
  return String(program);
}

// The name a word of the command line spells: its quotes taken off (a
// backslash outside them stays, as in the program's paths); false when it
// holds an expansion, which names nothing yet.
bool UnquotedWord(std::string_view W, std::string& Name) {
  // The single quote is tested first, because "$" and a backquote are plain characters inside it;
  // elsewhere they end the scan with false. A quote still open at the end is accepted, as the user
  // may be in the middle of typing it.
  Name.clear();
  char quote = 0;
  for (std::size_t i = 0; i < W.size(); ++i) {
    const char c = W[i];
    if (quote == '\'') {
      if (c == '\'') quote = 0;
      else Name += c;
    } else if (c == '$' || c == '`') {
      return false;
    } else if (quote == '"') {
      // Inside double quotes a backslash is dropped only before $, a backquote, a double quote or
      // another backslash: "a\$b" gives a$b, while "a\b" keeps its backslash. The escaped
      // character is consumed here and so never reaches the expansion test above.
      if (c == '"') quote = 0;
      else if (c == '\\' && i + 1 < W.size() && std::strchr("$`\"\\", W[i + 1])) Name += W[++i];
      else Name += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else {
      Name += c;
    }
  }
  return true;
}

// The completion of the command line's name at the cursor: the host path,
// quoted for the place in the line where the name stands (inside the
// user's open quote, the quote stays open).
String CompleteShellName(std::string_view S, int32_t& WordPos, int32_t& CursorPos) {
  // Saved so that keep() can give back the line and both positions untouched on each way out that
  // completes nothing.
  const int32_t wordIn = WordPos, cursorIn = CursorPos;
  const auto keep = [&] {
    WordPos = wordIn;
    CursorPos = cursorIn;
    return String(S);
  };
  // The end of the name under or before the cursor.
  std::size_t end = static_cast<std::size_t>(std::clamp(wordIn, 1, static_cast<int32_t>(S.size()) + 1) - 1);
  while (end < S.size() && S[end] != ' ' && S[end] != '"' && S[end] != '\'') ++end;
  // Only the text up to the end of the name is scanned, so an open quote here means the cursor's
  // name stands inside it. The name then begins at the word's start or at the quote, whichever
  // comes first.
  ShellLine scan;
  scan.AddText(S.substr(0, end));
  char quote = 0;
  const std::size_t open = scan.OpenQuote(quote);
  const std::size_t begin = std::min(scan.WordBegin(), open);
  // Inside an open quote the name runs to its closing quote.
  std::size_t close = std::string_view::npos;
  if (open != std::string_view::npos) {
    for (std::size_t i = end; i < S.size() && close == std::string_view::npos; ++i) {
      if (quote == '"' && S[i] == '\\') ++i;
      else if (S[i] == quote) close = i;
    }
  }
  // In cat "my fi" x, with the cursor on the last letter of fi, the quote opens at index 4 and
  // closes at 10, so the name is my fi, blank included. Without a closing quote the name takes the
  // whole rest of the line.
  const std::size_t stop = open == std::string_view::npos ? end : std::min(close, S.size());
  std::string typed;
  if (!UnquotedWord(S.substr(begin, stop - begin), typed)) return keep();

  String word = ProgramPathOfTyped(typed);
  // A name that is already a directory gets its backslash, so the split leaves an empty name and
  // the directory's contents are completed instead of the directory itself.
  if (DirectoryExists(word)) AddBackslash(word);
  String dir, name, ext;
  LfnFSplit(word, dir, name, ext);
  // A bare drive such as "C:" is left alone: a backslash would turn that drive's current directory
  // into its root.
  if (!dir.empty() && dir.back() != ':' && DirectoryExists(dir)) AddBackslash(dir);
  String r = CollectCompletion(dir, (name + ext).view());
  // Nothing matched, so the typed name itself goes on and may still get its backslash and quoting
  // below.
  if (r.empty()) r = MakePath(dir, (name + ext).view());
  if (!(UiSettings.NameCompOptions & kCompNoBackslash) && DirectoryExists(r)) AddBackslash(r);
  const std::string host = HostPathOf(r);
  // The user's opening quote is written again in front of the name, and the quoting is chosen for
  // a place after it. The closing quote, if there is one, comes back with the rest of the line,
  // and the cursor is put just past it.
  std::string before(S.substr(0, begin));
  if (open != std::string_view::npos) before += quote;
  String form;
  if (host.empty() || !QuoteForCommandLine(before, host, form)) return keep();
  std::string out = before;
  out.append(form.view());
  const std::size_t cursor = out.size() + (close != std::string_view::npos ? 1 : 0);
  out.append(S.substr(stop));
  // A line that would not fit stays as it is rather than hold a cut name.
  if (out.size() > String::kMax) return keep();
  WordPos = static_cast<int32_t>(begin) + 1;
  CursorPos = static_cast<int32_t>(cursor) + 1;
  return String(out);
}

}  // namespace

// ---------------------------------------------------------------- keys

bool CompletionHotKey(uint16_t Setting, const TEvent& Event) {
  if (Event.What != evKeyDown || Setting == 0) return false;
  const uint32_t code = Event.Key.KeyCode;
  const bool twice = Event.Key.Double != 0;
  // Settings 3, 4 and 6 want the key pressed twice, so its first press gives false here. The
  // Ctrl+Space codes of setting 5 count only while ShiftByte has a kbCtrlShift bit.
  switch (Setting) {
    case 1: return code == os::kbAltAlone;
    case 2: return code == os::kbCtrlAlone;
    case 3: return code == os::kbAltAlone && twice;
    case 4: return code == os::kbCtrlAlone && twice;
    case 5:
      return (code == os::kbCtrlSpace || code == os::kbCtrlSpaceWritten) && (Event.Key.ShiftByte & kbCtrlShift);
    case 6: return code == os::kbTab && twice;
    default: return false;
  }
}

bool IsNameCompletionKey(const TEvent& Event) {
  if (!CompletionHotKey(DriverSettings.NameCompNPHotkeys, Event)) return false;
  // A matching key also makes the dialog, so CompletionDialog() is not null once this has returned
  // true.
  TheDialog();
  return true;
}

bool IsWordCompletionKey(const TEvent& Event) {
  if (!CompletionHotKey(DriverSettings.NameCompKWHotkeys, Event)) return false;
  TheDialog();
  return true;
}

// ---------------------------------------------------------------- the list

TCompletionDialog::TCompletionDialog() : TDialog(TRect(0, 0, 0, 0), "") {
  Options |= ofNotStored;
  Flags = wfMove | wfGrow;
  HelpCtx = hcCompletion;
}

// The dialog's own event loop. It returns cmCancel on each path; the choice is in Result, where -1
// means none. The timer starts afresh after each event, so the list closes only after that many
// seconds without one.
uint32_t TCompletionDialog::Execute() {
  const int32_t secs = StrToSize(UiSettings.NameCompTime);
  TEventTimer idle;
  NewTimerSecs(idle, secs);
  Result = -1;
  for (;;) {
    TEvent e;
    GetEvent(e);
    if (e.What != evNothing) {
      // Printable characters skip this test and go to the list. Enter is turned into Space, which
      // ListKey lets through and the list takes as a choice. The completion key is tested before
      // ListKey, so with setting 6 a double Tab closes the list although Tab is one of its keys.
      if (e.What == evKeyDown && !(e.Key.CharCode() >= 0x20 && e.Key.CharCode() <= 0xFE)) {
        if (e.Key.KeyCode == os::kbEnter || e.Key.KeyCode == os::kbKpEnter) e.Key.KeyCode = os::kbSpace;
        if (IsNameCompletionKey(e) || !ListKey(e.Key.KeyCode)) return cmCancel;
      }
      HandleEvent(e);
      NewTimerSecs(idle, secs);
    }
    if (Result != -1 || TimerExpired(idle)) return cmCancel;
  }
}

void TCompletionDialog::HandleEvent(TEvent& E) {
  // The list reports a choice by this broadcast; setting Result is what ends the loop in Execute.
  // List is null between runs, and then nothing matches.
  if (E.What == evBroadcast && E.Message.Command == cmListItemSelected && List && E.Message.InfoPtr == List) {
    Result = List->Focused;
    ClearEvent(E);
    return;
  }
  if (E.What == evKeyDown && (E.Key.KeyCode == os::kbTab || E.Key.KeyCode == os::kbShiftTab)) {
    ClearEvent(E);
    // Tab chooses like Space: the dialog sends itself a Space key, which passes this test and goes
    // on to the list.
    Message(this, evKeyDown, os::kbSpace, nullptr);
    return;
  }
  TDialog::HandleEvent(E);
}

TCompletionDialog* CompletionDialog() { return State.Dialog; }

// Runs the list and returns the index chosen in Names, or -1. Names is handed over: callers must
// not use or free it afterwards, and it is freed here when there is no desktop to show it on.
int32_t ShowCompletionList(TCollection* Names) {
  TGroup* desk = Framework.Desktop;
  if (!desk || !Names) {
    FreeObject(Names);
    return -1;
  }
  TCompletionDialog* d = TheDialog();
  d->Result = -1;
  TRect bounds = State.Bounds;
  d->Locate(bounds);
  desk->Lock();
  desk->Insert(d);
  const TPoint size = d->Size;
  // Inside the frame, with one more column left free at the right: a dialog of 30 by 12 gets a
  // list 27 wide and 10 high.
  TStringListBox* list = TStringListBox::New(TRect(1, 1, size.X - 2, size.Y - 1), Names, d, 0);
  list->GrowMode = gfGrowHiX | gfGrowHiY;
  if (list->VScrollBar) list->VScrollBar->GrowMode = gfGrowLoX | gfGrowHiX | gfGrowHiY;
  d->Insert(list);
  d->List = list;
  desk->Unlock();
  desk->ExecView(d);
  // The bar is read from the list before the list is freed, and the dialog's List is cleared first
  // so that it never points to a freed view. The dialog itself only leaves the desktop and stays
  // for the next run.
  TView* bar = list->VScrollBar;
  d->List = nullptr;
  FreeObject(list);
  FreeObject(bar);
  desk->Delete(d);
  State.Bounds = d->GetBounds();
  return d->Result;
}

// ---------------------------------------------------------------- file names

std::vector<String> CompletionPaths() {
  std::vector<String> out;
  String list = UiSettings.NameCompPaths;
  int32_t p = 0;
  while (!list.empty()) {
    const String item = TrimView(CutListItem(list, p, true));
    if (item.empty()) continue;
    if (item.size() > 2 && item[0] == '%' && item.back() == '%') {
      // A variable of the host's: a list of host directories joined by ":".
      const std::string value = os::GetHostEnv(item.view().substr(1, item.size() - 2));
      std::size_t from = 0;
      // "/bin:/usr/bin" is 13 long: the first round takes 0 to 4, the second 5 to 13, and from =
      // 14 ends the loop. Empty and relative entries are skipped, since only a host path from the
      // root is converted.
      while (from <= value.size()) {
        std::size_t to = value.find(':', from);
        if (to == std::string::npos) to = value.size();
        const std::string host = value.substr(from, to - from);
        std::string program;
        if (!host.empty() && host[0] == '/' && os::HostToProgramPath(host, program) == 0) out.emplace_back(program);
        from = to + 1;
      }
    } else {
      out.push_back(item);
    }
  }
  return out;
}

String CollectCompletion(std::string_view Dir, std::string_view Prefix) {
  TListing listing;
  if (Dir.empty()) {
    // Without a directory the prompt's own is read first. The completion paths join in only when
    // something was typed, so an empty prefix doesn't list each program on them.
    if (listing.Read(UiSeams.Shell.PromptDirectory()) && !Prefix.empty())
      for (const String& d : CompletionPaths()) listing.Read(d);
  } else {
    listing.Read(Dir);
  }
  std::vector<TCandidate> found;
  for (const TCandidate& c : listing.Entries)
    if (!c.Name.empty() && StartsWithNoCase(c.Name, Prefix)) found.push_back(c);
  if (found.empty()) return {};
  // Stable, so entries of one name keep the order of reading and the prompt directory's comes
  // before those of the paths.
  std::stable_sort(found.begin(), found.end(),
                   [](const TCandidate& A, const TCandidate& B) { return UpStr(A.Name).view() < UpStr(B.Name).view(); });

  // These views point into found, which must not change while they are in use.
  std::vector<std::string_view> names;
  for (const TCandidate& c : found) names.push_back(c.Name.view());
  std::size_t stop = 0;
  String name(CommonPart(names, stop));
  String dir;
  // The common part is a whole entry here, so that entry's directory belongs to it: "make" and
  // "makefile" from two directories give the path of "make". Where it is only a beginning, such as
  // "mk" of "mkdir" and "mkfs", a directory is added only if all matches share it.
  if (name == found[stop].Name) {
    dir = found[stop].Dir;
  } else {
    const String shared = UpStr(found[0].Dir);
    const bool one = std::all_of(found.begin(), found.end(), [&](const TCandidate& c) { return UpStr(c.Dir) == shared; });
    if (one) dir = found[0].Dir;
  }
  if (found.size() > 1 && (UiSettings.NameCompOptions & kCompListNames)) {
    // Holds copies in the order of found, so the chosen index fits both. A list closed without a
    // choice leaves the common part as the result.
    auto* shown = new TUnsortedStringCollection(static_cast<int32_t>(found.size()), 10);
    for (const TCandidate& c : found) shown->Insert(NewStr(c.Name));
    const int32_t chosen = ShowCompletionList(shown);
    if (chosen >= 0 && chosen < static_cast<int32_t>(found.size())) {
      name = found[static_cast<std::size_t>(chosen)].Name;
      dir = found[static_cast<std::size_t>(chosen)].Dir;
    }
  }
  if (dir.empty()) return name;
  return MakePath(dir, name);
}

String CompleteFileName(std::string_view S, int32_t& WordPos, int32_t& CursorPos, TCompletionForm Form) {
  // The two may be one variable: both are read first, and the cursor is
  // written last.
  const int32_t wordIn = WordPos, cursorIn = CursorPos;
  if (S.empty()) {
    String r = CollectCompletion("", "");
    if (Form == TCompletionForm::kProgramLine) r = QuoteFileName(r);
    else if (const std::string host = HostPathOf(r); host.empty() || !QuoteForCommandLine("", host, r)) r.clear();
    // Nothing stood before the new name, so the cursor goes right behind it; if no name came out,
    // that is position 1.
    WordPos = cursorIn;
    CursorPos = static_cast<int32_t>(r.size()) + 1;
    return r;
  }
  if (Form == TCompletionForm::kShellLine) return CompleteShellName(S, WordPos, CursorPos);
  const auto len = static_cast<int32_t>(S.size());
  const auto at = [&](int32_t I) { return S[static_cast<std::size_t>(I - 1)]; };
  const auto blankOrQuote = [&](int32_t I) { return at(I) == ' ' || at(I) == '"'; };
  int32_t p = std::clamp(wordIn, 1, len);
  while (p < len && !blankOrQuote(p)) ++p;
  while (p > 1 && blankOrQuote(p)) --p;
  // In copy "my file" b, with the cursor in file, p ends at 13 and position 14 is a quote, so the
  // name runs between the quotes, from 7 up to 14. Completed to my file.txt, 11 characters, it
  // puts the cursor at 7 + 11 + 1 = 19, past the closing quote.
  const bool quoted = p < len && at(p + 1) == '"';
  const char delim = quoted ? '"' : ' ';
  int32_t start = p;
  while (start > 1 && at(start - 1) != delim) --start;
  int32_t end = start;
  while (end <= len && at(end) != delim) ++end;
  const std::string_view typed = S.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(end - start));

  String word(typed);
  if (DirectoryExists(word)) AddBackslash(word);
  String dir, name, ext;
  LfnFSplit(word, dir, name, ext);
  if (!dir.empty() && dir.back() != ':' && DirectoryExists(dir)) AddBackslash(dir);
  String r = CollectCompletion(dir, (name + ext).view());
  if (r.empty()) r = MakePath(dir, (name + ext).view());
  if (!(UiSettings.NameCompOptions & kCompNoBackslash) && DirectoryExists(r)) AddBackslash(r);
  // A name between quotes goes back as it is, since the user's quotes already surround it; any
  // other gets the quoting it needs.
  if (!quoted) r = QuoteFileName(r);

  std::string out(S);
  out.replace(static_cast<std::size_t>(start - 1), typed.size(), r.view());
  if (out.size() > 255) {
    // It would not fit the line: the line stays as it is rather than
    // holding a cut name.
    WordPos = wordIn;
    CursorPos = cursorIn;
    return String(S);
  }
  WordPos = start;
  CursorPos = start + static_cast<int32_t>(r.size()) + (quoted ? 1 : 0);
  return String(out);
}

// ---------------------------------------------------------------- words

std::string CompleteFromList(TCollection* Words, std::string_view Prefix) {
  if (!Words) return {};
  int32_t first = -1, last = -1;
  for (int32_t i = 0; i < Words->Count; ++i) {
    const bool match = StartsWithNoCase(PStrView(static_cast<PString>(Words->At(i))), Prefix);
    if (match && first < 0) first = i;
    if (first >= 0) {
      if (!match) break;
      last = i;
    }
  }
  if (first < 0) return {};
  const auto word = [&](int32_t I) { return std::string(PStrView(static_cast<PString>(Words->At(I)))); };
  if (first == last) return word(first);
  if (UiSettings.NameCompOptions & kCompListWords) {
    auto* shown = new TUnsortedStringCollection(last - first + 1, 10);
    // The items still belong to Words, so this collection must not free them along with itself.
    shown->KeepItems = 1;
    for (int32_t i = first; i <= last; ++i) shown->Insert(Words->At(i));
    const int32_t chosen = ShowCompletionList(shown);
    // The list counts from its own first line: with first = 5, a choice of 2 is word 7.
    if (chosen >= 0 && chosen <= last - first) return word(first + chosen);
  }
  std::vector<std::string> matches;
  for (int32_t i = first; i <= last; ++i) matches.push_back(word(i));
  std::size_t stop = 0;
  return CommonPart(matches, stop);
}

std::string CompleteWord(std::string_view S, int32_t& WordPos, int32_t& CursorPos, TCollection* Words,
                         int32_t CaseMode, bool Overwrite) {
  std::string out(S);
  const int32_t wordIn = WordPos;
  CursorPos = 0;
  if (S.empty()) return out;
  const auto len = static_cast<int32_t>(S.size());
  // Positions outside the text count as delimiters, which ends the scans below at both ends and
  // lets the cursor stand just past the last character.
  const auto delim = [&](int32_t I) { return I < 1 || I > len || WordDelimiters.Has(S[static_cast<std::size_t>(I - 1)]); };
  int32_t p = std::clamp(wordIn, 1, len + 1);
  CursorPos = p;
  while (p > 1 && delim(p)) --p;
  while (p > 1 && !delim(p - 1)) --p;
  // For "foo ba" with the cursor at 7, p steps back to 6 and then to 5, the start of "ba", and l
  // is 2. Completed to "bar", it leaves the cursor at 5 + 3 = 8.
  WordPos = p;
  int32_t end = p;
  while (end <= len && !delim(end)) ++end;
  const int32_t l = end - p;
  // Without a word list CursorPos returns the length of the word, not a position; WordPos tells
  // where it starts.
  if (!Words) {
    CursorPos = l;
    return out;
  }
  std::string r = CompleteFromList(Words, S.substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(l)));
  if (r.empty()) return out;
  if (CaseMode) {
    std::string cased;
    ChangeTextCase(cased, r, 0, 0, CaseMode, false);
    r = cased;
  }
  const auto from = static_cast<std::size_t>(p - 1);
  // Overwriting covers the columns after the word, inserting moves them: "ba xyz" completed to
  // "banana" becomes "banana" in the first case and "banana xyz" in the second. A line too short
  // is first filled with blanks.
  if (Overwrite) {
    if (out.size() < from + r.size()) out.resize(from + r.size(), ' ');
    out.replace(from, r.size(), r);
  } else {
    out.replace(from, static_cast<std::size_t>(l), r);
  }
  CursorPos = p + static_cast<int32_t>(r.size());
  return out;
}

// ---------------------------------------------------------------- the state

void ResetCompletion() {
  // Not to be called while a list is open, because ShowCompletionList still uses the dialog after
  // its loop ends. The bounds go back to their starting values as well.
  FreeAndClear(State.Dialog);
  State = TCompletionState();
}

void InstallCompletionSeams() {
  UiSeams.Completion.IsNameCompletionKey = IsNameCompletionKey;
  UiSeams.Completion.CompleteFileName = [](std::string_view S, int32_t& WordPos, int32_t& CursorPos) {
    return CompleteFileName(S, WordPos, CursorPos, TCompletionForm::kProgramLine);
  };
  // Goes through CompleteFileName, which deals with the empty line before it hands the others to
  // the shell form.
  UiSeams.Completion.CompleteShellName = [](std::string_view S, int32_t& WordPos, int32_t& CursorPos) {
    return CompleteFileName(S, WordPos, CursorPos, TCompletionForm::kShellLine);
  };
}

}  // namespace qor
