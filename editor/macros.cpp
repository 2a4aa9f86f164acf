// The editor's macros.
#include "editor/macros.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <vector>

#include "core/boxhooks.h"
#include "core/langtext.h"
#include "core/numfmt.h"
#include "core/strings.h"
#include "core/textreader.h"
#include "editor/commands.h"
#include "editor/editor.h"
#include "editor/keymap.h"
#include "platform/console.h"
#include "platform/keycodes.h"
#include "shell/app/app.h"
#include "ui/boxes/statusbox.h"
#include "ui/screen/seams.h"
#include "ui/views/callbackview.h"
#include "ui/views/operations.h"
#include "ui/views/views.h"

namespace qor {
namespace {

// The running macros: how deep they nest, whether they are to stop, and
// the steps done since the last look at the break keys.
int32_t MacroDepth = 0;
bool MacroStop = false;
int32_t StepsSincePoll = 0;
// Above zero while a PRINT step sends its keys. It counts instead of being a flag because a typed
// key may start another macro that prints, and the inner end must not hide the outer typing.
int32_t MacroTyping = 0;

using TNameList = std::map<std::string, uint32_t>;

// The key map's names, upper case; the first binding of a name wins.
TNameList NameList() {
  TNameList names;
  for (int32_t i = 0; i < EditorKeyMap.Count && i < kEditorKeyBindings; ++i) {
    const TEditorKeyBinding& b = EditorKeyMap.Bindings[static_cast<std::size_t>(i)];
    if (b.Name.view().empty()) continue;
    const uint32_t command = b.Command;  // read by value: the binding is packed
    names.emplace(UpStrAnsi(b.Name.view()), command);
  }
  return names;
}

bool Blank(char C) { return C == ' ' || C == '\t'; }

// Reads decimal, or hexadecimal after $ or 0x, with an optional sign: "$1F" gives 31, "-12" gives
// -12. The whole rest must be a number, so "12a", an empty text or a value above INT32_MAX gives
// 0.
int32_t ToInteger(std::string_view S) {
  while (!S.empty() && S.front() == ' ') S.remove_prefix(1);
  bool negative = false;
  if (!S.empty() && (S.front() == '-' || S.front() == '+')) {
    negative = S.front() == '-';
    S.remove_prefix(1);
  }
  int64_t v = 0;
  int base = 10;
  if (!S.empty() && S.front() == '$') {
    base = 16;
    S.remove_prefix(1);
  } else if (S.size() > 2 && S[0] == '0' && (S[1] == 'x' || S[1] == 'X')) {
    base = 16;
    S.remove_prefix(2);
  }
  const auto r = std::from_chars(S.data(), S.data() + S.size(), v, base);
  if (S.empty() || r.ec != std::errc() || r.ptr != S.data() + S.size() || v > INT32_MAX) return 0;
  return static_cast<int32_t>(negative ? -v : v);
}

// A key map name is looked up before the text is tried as a number. Missing arguments and unknown
// words both end as 0, which the steps take as "once" for a count and the macro reader as "no
// command".
int32_t Value(std::string T, const TNameList& Names) {
  while (!T.empty() && T.back() == ' ') T.pop_back();
  if (!T.empty() && T.back() == ',') T.pop_back();
  while (!T.empty() && T.back() == ' ') T.pop_back();
  if (T.empty()) return 0;
  if (auto it = Names.find(UpStrAnsi(T)); it != Names.end()) return static_cast<int32_t>(it->second);
  return ToInteger(T);
}

// The keyword at the line's start, case-blind, taken with the blanks
// after it.
bool Take(std::string& Line, std::string_view Keyword) {
  // Only the line's side is upper-cased, so Keyword must come in upper case. The callers' keywords
  // end in a blank, which keeps "GOTOX " from matching a GOTOXY line.
  if (Line.size() < Keyword.size() || UpStrAnsi(std::string_view(Line).substr(0, Keyword.size())) != Keyword)
    return false;
  std::size_t i = Keyword.size();
  while (i < Line.size() && Line[i] == ' ') ++i;
  Line.erase(0, i);
  return true;
}

// The break flag or a break key ends every running macro.
bool PollBreak(TEditor& E) {
  // Only call number 256 looks at the keys; the 255 before it answer from MacroStop alone, so a
  // stop set elsewhere still works at once.
  if (++StepsSincePoll < kMacroPollSteps) return !MacroStop;
  StepsSincePoll = 0;
  uint8_t cancelled = 0;
  if (os::CtrlBreakFlag || UserAbort) cancelled = 1;
  if (!cancelled) CheckBreakHidden(&E, cancelled, nullptr);
  if (cancelled) {
    UserAbort = false;
    MacroStop = true;
  }
  return !MacroStop;
}

// The cursor to (X, Y) kept inside the text, as the scroll bars keep it.
void GoTo(TEditor& E, int32_t X, int32_t Y) {
  E.CurPos = {std::max(X, 0), std::clamp(Y, 0, std::max(E.LineCount() - 1, 0))};
  E.SetScrollBars(E.CurPos.X, E.CurPos.Y);
}

// Callers save E.Serial before they send an event, since handling it may close the editor. After a
// false answer E must not be used.
bool Alive(const TEditor& E, uint64_t Serial) { return EditorAlive(&E, Serial); }

bool MacroRunningNow() { return MacroTyping > 0; }

}  // namespace

// Splits by quote state. For the line 'It''s', 3 the first call gives It's, the doubled quote
// standing for one, and leaves Pos behind the comma; the next call skips the blank and gives 3.
std::string MacroToken(std::string_view Line, std::size_t& Pos) {
  while (Pos < Line.size() && Line[Pos] == ' ') ++Pos;
  std::string t;
  bool quoted = false, bare = false;
  auto add = [&](char C) {
    // Characters beyond 255 are dropped, but Pos still moves on to the token's end, so the next
    // argument is found.
    if (t.size() < 255) t += C;
  };
  while (Pos < Line.size()) {
    const char c = Line[Pos];
    if (c == '\'') {
      if (Pos + 1 < Line.size() && Line[Pos + 1] == '\'' && quoted) {
        add('\'');
        Pos += 2;
        continue;
      }
      quoted = !quoted;
      ++Pos;
      continue;
    }
    if (c == ',' || c == ' ') {
      // Inside real quotes a comma or blank is text; in a bare word it ends the token.
      if (quoted && !bare) {
        add(c);
        ++Pos;
        continue;
      }
      ++Pos;
      break;
    }
    if (c == '^' && !quoted) {
      // ^M and ^m both give 77 - 64 = 13. A ^ at the line's end adds nothing and leaves Pos one
      // past the end, which the loop conditions allow for.
      if (Pos + 1 < Line.size()) add(static_cast<char>(UpCaseChar(Line[Pos + 1]) - 64));
      Pos += 2;
      continue;
    }
    if (c == '#' && !quoted) {
      std::size_t e = Pos + 1;
      if (e < Line.size()) ++e;
      while (e < Line.size() && Line[e] >= '0' && Line[e] <= '9') ++e;
      add(static_cast<char>(StrToSize(Line.substr(Pos + 1, e - Pos - 1)) & 0xFF));
      Pos = e;
      continue;
    }
    add(c);
    // The first plain character outside quotes starts a bare word: from here ^ and # are ordinary
    // characters, so a^b stays as written, while separators still end it.
    if (!quoted) quoted = bare = true;
    ++Pos;
  }
  return t;
}

// The clamp keeps the index into the editor's bookmarks within 1 to 9: a missing number, read as
// 0, becomes 1.
TMacroMark::TMacroMark(int32_t AMark, bool ASet) : Mark(std::clamp(AMark, 1, 9)), SetMark(ASet ? 1 : 0) {}

bool TMacroCommand::Execute(TEditor& E) {
  const uint64_t serial = E.Serial;
  for (int32_t i = 0; i < std::max(1, Count); ++i) {
    if (!PollBreak(E)) return false;
    // The command goes through the owner when there is one. It may close the editor or start a
    // nested macro that sets MacroStop, so both are tested before the next round.
    Message(E.Owner ? static_cast<TView*>(E.Owner) : &E, evCommand, Command, nullptr);
    if (!Alive(E, serial) || MacroStop) return false;
  }
  return true;
}

bool TMacroGoto::Execute(TEditor& E) {
  // With the cursor at (2, 7), GOTOX 5 arrives as (5, -1) and goes to (5, 7); GOTOY 3 arrives as
  // (-1, 3) and goes to (2, 3).
  const int32_t x = X < 0 ? E.CurPos.X : X;
  const int32_t y = X >= 0 && Y < 0 ? E.CurPos.Y : Y;
  GoTo(E, x, y < 0 ? E.CurPos.Y : y);
  return PollBreak(E);
}

bool TMacroMark::Execute(TEditor& E) {
  if (SetMark) {
    E.Marks[static_cast<std::size_t>(Mark)] = E.CurPos;
    // The bookmark is of this line now, as the bookmark commands make it.
    E.MarkIds[static_cast<std::size_t>(Mark)] = 0;
  } else {
    const TPoint m = E.Marks[static_cast<std::size_t>(Mark)];
    // A bookmark below the present end of the text lands on the last line, through the limits in
    // GoTo.
    GoTo(E, m.X, m.Y);
  }
  return PollBreak(E);
}

bool TMacroPrint::Execute(TEditor& E) {
  if (Text.empty()) return true;
  const uint64_t serial = E.Serial;
  TView* target = Application() ? static_cast<TView*>(Application()) : &E;
  // Every way out of the loops below must pass the matching decrement, so they leave by ok and
  // break, not by return.
  ++MacroTyping;
  bool ok = true;
  for (int32_t n = 0; ok && n < std::max(1, Count); ++n)
    for (char ch : Text) {
      if (!PollBreak(E)) {
        ok = false;
        break;
      }
      const uint8_t c = static_cast<uint8_t>(ch);
      TEvent ev;
      ev.What = evKeyDown;
      ev.Key.KeyCode = c;
      if (c >= 1 && c <= 26) {
        static constexpr uint8_t kScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                               0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                               0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
        // Control characters are sent as Ctrl key presses: character in the low byte, scan code in
        // the next, modifiers from bit 16. Character 1 takes kScans[0], so its low word is 0x1E01.
        ev.Key.KeyCode = uint32_t{c} | (uint32_t{kScans[c - 1]} << 8) | (uint32_t{os::kModCtrl} << 16);
      }
      target->HandleEvent(ev);
      if (!Alive(E, serial) || MacroStop) {
        ok = false;
        break;
      }
    }
  --MacroTyping;
  return ok;
}

TEditorMacro::TEditorMacro(TBufferedFileReader& Reader, std::string_view AName) {
  Steps = new TCollection(10, 10);
  const TNameList names = NameList();
  std::string_view n = AName;
  while (!n.empty() && Blank(n.front())) n.remove_prefix(1);
  while (!n.empty() && Blank(n.back())) n.remove_suffix(1);
  // A macro without a name becomes macro 0.
  Name = n.empty() ? "0" : std::string(n);
  auto add = [&](TMacroStep* S) { Steps->Insert(static_cast<TBaseObject*>(S)); };
  while (!Reader.Eof()) {
    std::string line;
    Reader.ReadLnAnsi(line);
    if (line.size() > 255) line.resize(255);
    std::replace(line.begin(), line.end(), '\t', ' ');
    const std::size_t a = line.find_first_not_of(' ');
    if (a == std::string::npos) continue;
    line = line.substr(a, line.find_last_not_of(' ') - a + 1);
    if (line[0] == ';') continue;
    // Just the first eight characters count, in any case, so text after the word does not matter.
    if (UpStrAnsi(std::string_view(line).substr(0, std::min<std::size_t>(8, line.size()))) == "ENDMACRO") break;
    std::size_t pos = 0;
    // Each call takes the next argument, as pos moves on. Take has already cut the keyword off, so
    // pos 0 is the first argument.
    auto value = [&] { return Value(MacroToken(line, pos), names); };
    if (Take(line, "PRINT ")) {
      const std::string text = MacroToken(line, pos);
      add(new TMacroPrint(text, value()));
    } else if (Take(line, "GOTOXY ")) {
      // Read in a statement of its own because C++ leaves the order of evaluating call arguments
      // open, and x must be taken before y.
      const int32_t x = value();
      add(new TMacroGoto(x, value()));
    } else if (Take(line, "GOTOX ")) {
      add(new TMacroGoto(value(), -1));
    } else if (Take(line, "GOTOY ")) {
      add(new TMacroGoto(-1, value()));
    } else if (Take(line, "GOTO ")) {
      add(new TMacroMark(value(), false));
    } else if (Take(line, "MARK ")) {
      add(new TMacroMark(value(), true));
    } else if (const int32_t c = value(); c > 0) {
      add(new TMacroCommand(static_cast<uint32_t>(c), value()));
    }
  }
}

void TEditorMacro::Done(bool Free) {
  FreeAndClear(Steps);
  TBaseObject::Done(Free);
}

bool TEditorMacro::Run(TEditor& E) {
  // The steps run from a copy: a step that loads the highlighting again
  // empties the list this macro lives in.
  std::vector<Owned<TMacroStep>> steps;
  // The copies are owned by the vector, so an early stop frees them too.
  for (int32_t i = 0; Steps && i < Steps->Count; ++i)
    steps.emplace_back(static_cast<TMacroStep*>(static_cast<TBaseObject*>(Steps->At(i)))->Clone());
  for (Owned<TMacroStep>& s : steps)
    if (!s->Execute(E)) return false;
  return true;
}

namespace {
// The name must be this single character; macros with longer names are never found here.
TEditorMacro* FindMacro(TEditor& E, char Digit) {
  if (!E.Macros) return nullptr;
  const std::string want = UpStrAnsi(std::string(1, Digit));
  for (int32_t i = 0; i < E.Macros->Count; ++i) {
    auto* m = dynamic_cast<TEditorMacro*>(static_cast<TBaseObject*>(E.Macros->At(i)));
    if (m && UpStrAnsi(m->Name) == want) return m;
  }
  return nullptr;
}
}  // namespace

void LoadEditorMacro(TBufferedFileReader& Reader, std::string_view Name, TCollection& List) {
  // Built even if it is then thrown away, since the constructor is what moves Reader past the
  // macro's body. Of two macros with the same name the first stays.
  auto* m = new TEditorMacro(Reader, Name);
  bool named = false;
  for (int32_t i = 0; i < List.Count && !named; ++i)
    if (auto* other = dynamic_cast<TEditorMacro*>(static_cast<TBaseObject*>(List.At(i))))
      named = UpStrAnsi(other->Name) == UpStrAnsi(m->Name);
  if (m->Steps->Count == 0 || named) {
    FreeObject(m);
    return;
  }
  List.Insert(static_cast<TBaseObject*>(m));
}

bool HasMacro(TEditor& E, char Digit) { return FindMacro(E, Digit) != nullptr; }

void RunMacro(TEditor& E, char Digit) {
  TEditorMacro* m = FindMacro(E, Digit);
  if (!m) {
    const std::string d(1, Digit);
    ShowMessageBox(LangText(kTxtNoMacro).view(), {std::string_view(d)}, 0x402);
    return;
  }
  // A macro that starts macros without end stops at this depth, as a break.
  if (MacroDepth >= kMacroNesting) {
    // The flag ends the outer macros too, as each tests it after its current step.
    MacroStop = true;
    return;
  }
  TOperationGuard guard({E.Owner ? static_cast<TView*>(E.Owner) : &E});
  EnterWatchCheck();
  // Only the outermost start clears the flag; a nested one would otherwise cancel a stop already
  // asked for.
  if (MacroDepth == 0) {
    MacroStop = false;
    StepsSincePoll = 0;
  }
  ++MacroDepth;
  // The steps may have closed the editor or emptied the macro list, so the lines after this use
  // neither E nor m.
  m->Run(E);
  --MacroDepth;
  if (MacroDepth == 0) MacroStop = false;
  LeaveWatchCheck();
}

void RunMacroCommand(TEditor& E, uint32_t Command, TEvent& Event) {
  (void)Event;
  // Command 139 gives '0' and 148 gives '9'; the caller must keep to that range.
  RunMacro(E, static_cast<char>('0' + (Command - 139)));
}

void InstallEditorMacroSeams() { UiSeams.Editor.MacroRunning = MacroRunningNow; }

}  // namespace qor
