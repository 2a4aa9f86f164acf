// The checks of the sources, the dialogs built from the layouts, and the
// files written, read back and compared.
#include "resources/compiler.h"
#include "resources/keymap.h"

#include <algorithm>
#include <functional>
#include <string>

#include "core/collect.h"
#include "core/fileapi.h"
#include "core/streams.h"
#include "platform/cp866.h"
#include "platform/fs.h"
#include "ui/controls/buttons.h"
#include "ui/controls/clusters.h"
#include "ui/controls/labels.h"
#include "ui/controls/statictext.h"
#include "ui/screen/drivers.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "ui/resources/resources.h"
#include "ui/resources/reswriter.h"

namespace qor::res {

namespace {

// The limits are inclusive: the loops over texts run up to and including kMaxText, and a dialog
// number equal to kMaxDialog is still accepted.
constexpr int32_t kMaxText = kLanguageTextCount - 1;
constexpr int32_t kMaxHint = 0xFFFF;
constexpr int32_t kMaxDialog = kDialogCount - 1;
// The first hint number the pads would take for Count real hints.
constexpr int32_t FirstPad(std::size_t Count) { return kMaxHint + 1 - (kHintTextCount - static_cast<int32_t>(Count)); }

// The sources of one language as they were read. The numbered texts become the .lng file and the
// hints the .hnt file, while Strings, found by key, is consulted as the dialogs are built. Name is
// a view and relies on the entry of kLanguages it was taken from.
struct TLanguage {
  std::string_view Name;
  TNumberedTexts Texts;
  TNumberedTexts Hints;
  TKeyedTexts Strings;
};

// The two overloads let SameEntries print the key of a numbered map and of a keyed one with the
// same code.
std::string KeyText(int32_t N) { return std::to_string(N); }
const std::string& KeyText(const std::string& K) { return K; }

// Every entry of one language must be in the other.
template <class Map>
void SameEntries(const TLanguage& A, const Map& InA, const TLanguage& B, const Map& InB, std::string_view What,
                 TDiagnostics& Diag) {
  // Looks in one direction only, for entries of A that B lacks, so the caller runs it a second
  // time with the languages exchanged. The error names the place of the entry that exists, as the
  // absent one has no line.
  for (const auto& [key, text] : InA)
    if (!InB.contains(key))
      Diag.Error(text.File, text.Line,
                 std::string(What) + " " + KeyText(key) + " is in " + std::string(A.Name) + " only, not in " +
                     std::string(B.Name));
}

// Makes sure that HintsWithPads can later fill the hint file to exactly kHintTextCount entries
// without using a number twice.
void CheckHintCount(const TLanguage& L, TDiagnostics& Diag) {
  if (L.Hints.size() > static_cast<std::size_t>(kHintTextCount)) {
    // The hints are ordered by number, so this is the one with the highest number, which need not
    // be the last line of its source.
    const auto& last = std::prev(L.Hints.end())->second;
    Diag.Error(last.File, last.Line,
               std::to_string(L.Hints.size()) + " hints, the hint file holds " + std::to_string(kHintTextCount));
    return;
  }
  // With 3 hints fewer than the file holds, the pads start at 65536 - 3 = 65533 and run to 65535,
  // so a real hint 65534 is an error. With a full set the first pad would be 65536 and the loop
  // finds nothing.
  const int32_t pad = FirstPad(L.Hints.size());
  for (auto it = L.Hints.lower_bound(pad); it != L.Hints.end(); ++it)
    Diag.Error(it->second.File, it->second.Line,
               "hint " + std::to_string(it->first) + " given twice: the empty pads take " + std::to_string(pad) + "-" +
                   std::to_string(kMaxHint));
}

// Searches by the program's path but returns host paths, since ReadLayout and the diagnostics work
// with those. A search that finds nothing gives an empty list and no error.
std::vector<std::string> LayoutFiles(const std::string& HostDir) {
  std::vector<std::string> names;
  os::SearchHandle h = os::kNoSearch;
  os::FindEntry e;
  const std::string pattern = ProgramPathOf(HostDir) + "\\*.layout";
  for (int32_t rc = os::FindFirst(pattern, 0x27, h, e); rc == 0; rc = os::FindNext(h, e))
    names.push_back(HostDir + "/" + os::Cp866ToUtf8(e.Name));
  if (h != os::kNoSearch) os::FindClose(h);
  // Sorting makes the result independent of the directory's order. It also settles which of two
  // layouts with the same number is kept and which is reported.
  std::sort(names.begin(), names.end());
  return names;
}

// What Put writes of P; false when P cannot be stored.
bool StoredBytes(TBaseObject* P, std::string& Bytes) {
  Local<TMemoryStream> m;
  m.Put(P);
  if (m.Status != stOk) return false;
  Bytes.assign(static_cast<std::size_t>(m.GetSize()), '\0');
  // Put leaves the stream's position behind the data, so it must go back to the start before the
  // bytes are read.
  m.Seek(0);
  m.Read(Bytes.data(), Bytes.size());
  return m.Status == stOk;
}

// Returns a pointer into the caller's table, which must outlive it; the first entry of a type
// wins.
const TBuilderEntry* FindBuilder(std::span<const TBuilderEntry> Builders, std::string_view Type) {
  for (const TBuilderEntry& b : Builders)
    if (b.Type == Type) return &b;
  return nullptr;
}

// Builds one node, a dialog or a control, through the builder of its type, then applies the fields
// common to all views and rejects what nobody read. The caller owns the view returned. After a
// failure the view is freed and nil returned.
TView* BuildNode(TLayoutNode& N, TBuildContext& C, std::span<const TBuilderEntry> Builders) {
  const TBuilderEntry* b = FindBuilder(Builders, N.Type);
  if (!b) {
    C.Error(N.Line, "no linked library provides the type " + N.Type);
    return nullptr;
  }
  // The same nodes are built once for each language. Marks left from the first build would hide a
  // field that the second one does not read.
  for (TField& f : N.Fields) f.Used = false;
  for (TField& f : N.Menu) f.Used = false;
  // The count before the build lets a failure take back just the references this node added, so
  // that ResolveReferences does not meet one from a view already freed.
  const std::size_t references = C.ReferenceCount();
  TView* v = b->Build(N, C);
  if (!v) {
    C.DropReferences(references);
    return nullptr;
  }
  // The -1 stands for a field not given and leaves the builder's value alone, so an explicit 0
  // still takes effect. Options need no such mark: they are or-ed in, so a layout can add bits to
  // the builder's but not clear them.
  int64_t options = 0, grow = -1, help = -1, hint = -1;
  const bool ok = C.Number(N, "options", 0, 0xFFFFFFFF, options) && C.Number(N, "growmode", 0, 0xFF, grow) &&
                  C.Number(N, "helpctx", 0, 0xFFFF, help) && C.Number(N, "hintctx", 0, 0xFFFF, hint);
  v->Options |= static_cast<uint32_t>(options);
  if (grow >= 0) v->GrowMode = static_cast<uint8_t>(grow);
  if (help >= 0) v->HelpCtx = static_cast<uint16_t>(help);
  if (hint >= 0) v->HintCtx = static_cast<uint16_t>(hint);
  // This has to follow the Number calls, because the common fields would otherwise still count as
  // unread. The loop goes on after an error, so one run reports each unknown field.
  bool known = true;
  for (const TField& f : N.Fields)
    if (!f.Used) {
      C.Error(f.Line, N.Type + " has no field " + f.Name);
      known = false;
    }
  // Only the first menu line is looked at, so a builder that accepts a menu must mark at least
  // that one as used.
  if (!N.Menu.empty() && !N.Menu.front().Used) {
    C.Error(N.Menu.front().Line, N.Type + " has no menu");
    known = false;
  }
  if (ok && known) return v;
  C.DropReferences(references);
  FreeObject(v);
  return nullptr;
}

// The columns a control's text takes and the columns its view gives it:
// a label writes its text from column 1; a button between its markers and
// its shadow (4 columns besides the text); a cluster each item after its
// box (5 columns, 1 when plain) in the item's column (one column only
// where the cluster scrolls).
struct TFit {
  std::string Kind;
  std::string Text;
  int32_t Needs = 0, Has = 0;
};
// Adds an entry only for a text that is too wide. A label of 10 characters needs 1 + 10 = 11
// columns: a view 11 wide passes, one 10 wide is recorded as needing 11 and having 10.
void AddFit(std::vector<TFit>& Out, std::string Kind, std::string_view Text, int32_t Before, int32_t After, int32_t Width) {
  const int32_t needs = Before + CStrLen(Text) + After;
  if (needs > Width) Out.push_back({std::move(Kind), std::string(Text), needs, Width});
}
// Measures the finished view, not the layout, so it sees the text in the language just built.
// Other kinds of view give an empty list.
std::vector<TFit> TextsThatDoNotFit(TView* V) {
  std::vector<TFit> out;
  if (auto* label = dynamic_cast<TLabel*>(V)) {
    AddFit(out, "label", PStrView(label->Text), 1, 0, V->Size.X);
  } else if (auto* button = dynamic_cast<TButton*>(V)) {
    AddFit(out, "button title", PStrView(button->Title), 2, 2, V->Size.X);
  } else if (auto* cluster = dynamic_cast<TCluster*>(V)) {
    // A check box item of 6 characters in column 20 needs 20 + 5 + 6 = 31 columns; in a plain
    // cluster 27 are enough.
    const int32_t box = (cluster->Options & ofPlainCluster) ? 1 : 5;
    const std::string kind = dynamic_cast<TRadioButtons*>(V) ? "radio button" : "check box";
    for (int32_t i = 0; i < cluster->Count(); ++i) {
      const int32_t column = cluster->PageSize > 0 ? 0 : cluster->Column(i);
      AddFit(out, kind, PStrView(static_cast<PString>(cluster->Strings.At(i))), column + box, 0, V->Size.X);
    }
  }
  return out;
}

// The dialog of a layout in one language; nil after an error. The record
// is checked with the first language only, its errors being the same in
// every one.
TView* BuildDialog(TLayout& L, const TLanguage& Lang, const TCompileSetup& Setup, bool CheckRecord,
                   TDiagnostics& Diag) {
  TBuildContext c(L.File, Lang.Strings, Lang.Name, Diag, &Lang.Texts);
  TView* d = BuildNode(L.Dialog, c, Setup.Builders);
  if (!d) return nullptr;
  auto* group = dynamic_cast<TGroup*>(d);
  // A dialog type that is not a group is accepted as long as its layout has no controls. Past this
  // test, group can be nil only when the loop below has nothing to do.
  if (!L.Controls.empty() && !group) {
    c.Error(L.Dialog.Line, L.Dialog.Type + " holds no controls");
    FreeObject(d);
    return nullptr;
  }
  // Cannot be nil here: BuildNode has already found a builder for this type in the same table.
  const TBuilderEntry* entry = FindBuilder(Setup.Builders, L.Dialog.Type);
  bool ok = true;
  std::vector<TGroup*> pages;
  for (TLayoutNode& n : L.Controls) {
    TGroup* page = nullptr;
    // Layouts count pages from 1 and PageOf from 0; a control with page 0 goes straight into the
    // dialog.
    if (n.Page > 0) {
      if (!entry->PageOf) {
        c.Error(n.Line, L.Dialog.Type + " has no pages");
        ok = false;
        // The context is told of a failed control too, with nil, so it hears of each control in
        // the order of the layout.
        c.Built(nullptr, nullptr);
        continue;
      }
      page = entry->PageOf(d, n.Page - 1);
      // Several controls share a page, and each page is kept once for the SelectNext calls below.
      if (std::find(pages.begin(), pages.end(), page) == pages.end()) pages.push_back(page);
    }
    c.Entering(page);
    TView* v = BuildNode(n, c, Setup.Builders);
    // From here on the view belongs to its group, so the error paths free the dialog alone and not
    // its controls.
    if (v) (page ? page : group)->Insert(v);
    else ok = false;
    c.Built(v, page);
    // Every text of the control fits its view, in each language.
    for (const TFit& f : v ? TextsThatDoNotFit(v) : std::vector<TFit>{}) {
      // The control's number is its place in the layout counted from 1: the third one is 2
      // elements from the start and is reported as 3.
      c.Error(n.Line, "dialog " + std::to_string(L.Number) + ", control " + std::to_string(&n - L.Controls.data() + 1) +
                          " (" + n.Type + "), " + std::string(Lang.Name) + ": the " + f.Kind + " \"" +
                          os::Cp866ToUtf8(f.Text) + "\" needs " + std::to_string(f.Needs) + " columns, the control has " +
                          std::to_string(f.Has));
      ok = false;
    }
  }
  // References can be resolved only now, when all controls exist. The call stands before ok so
  // that it runs, and reports its errors, even when a control has already failed.
  ok = c.ResolveReferences() && ok;
  // The first control of each group is the current one.
  if (group) group->SelectNext(false);
  for (TGroup* page : pages) page->SelectNext(false);
  if (ok && CheckRecord) {
    // A layout that names no record keeps size 0, so its dialog must exchange no data at all.
    std::size_t size = 0;
    if (!L.Record.empty()) {
      const auto r = std::find_if(Setup.Records.begin(), Setup.Records.end(),
                                  [&](const TRecordType& T) { return T.Name == L.Record; });
      if (r == Setup.Records.end()) {
        c.Error(L.RecordLine, "no record " + L.Record + " is known");
        ok = false;
      } else {
        size = r->Size;
      }
    }
    if (ok && d->DataSize() != size) {
      c.Error(L.Record.empty() ? L.Dialog.Line : L.RecordLine,
              "the dialog exchanges " + std::to_string(d->DataSize()) + " bytes, its record " +
                  (L.Record.empty() ? std::string("(none)") : L.Record) + " " + std::to_string(size));
      ok = false;
    }
  }
  if (ok) return d;
  FreeObject(d);
  return nullptr;
}

// Writes a file through Write into "<name>.tmp", has Check read it back,
// and only then lets it replace the file of that name.
bool WriteChecked(const std::string& HostName, const std::function<bool(TStream&)>& Write,
                  const std::function<bool(const std::string&)>& Check, TDiagnostics& Diag) {
  const std::string name = ProgramPathOf(HostName);
  if (name.empty()) {
    Diag.Error(HostName, 0, "no drive holds the file");
    return false;
  }
  const std::string temp = name + ".tmp";
  bool ok;
  {
    // The inner block closes the file before Check opens it again and before it is renamed.
    Local<TBufFileStream> f(temp, stCreate, 8192);
    ok = f.Status == stOk && Write(f);
    // A failed write may show only when the buffer is emptied, so the status is tested again after
    // the flush.
    f.Flush();
    ok = ok && f.Status == stOk;
  }
  if (!ok) {
    Diag.Error(HostName, 0, "cannot be written");
  } else if (!Check(temp)) {
    Diag.Error(HostName, 0, "does not read back as it was written");
    ok = false;
  } else if (RenameReplace(temp, name) != 0) {
    Diag.Error(HostName, 0, "cannot take the place of the old file");
    ok = false;
  }
  // Whichever step failed, the temporary file goes and a file already standing under the final
  // name has not been replaced.
  if (!ok) EraseFile(temp);
  return ok;
}

// Each dialog read back through the dialogs reader stores as it did.
bool DialogsReadBack(const std::string& Name, const std::vector<std::string>& Bytes) {
  auto* f = new TBufFileStream(Name, stOpenRead, 8192);
  if (f->Status != stOk) {
    FreeObject(f);
    return false;
  }
  // The resource takes over the stream, which is why f is freed by hand only on the early return
  // above.
  Local<TIdxResource> r(f);
  // As read, not as awakened into the program (which fills the setup
  // dialogs from the settings).
  Framework.NoAwaken = true;
  bool same = true;
  // A difference ends the loop through its condition instead of a return, so that NoAwaken, which
  // is global, is set back in any case.
  for (int32_t i = 0; i < r.Count && same; ++i) {
    Owned<TBaseObject> o(r.Get(i));
    std::string again;
    same = StoredBytes(o.get(), again) && again == Bytes[static_cast<std::size_t>(i)];
  }
  Framework.NoAwaken = false;
  // The loop alone would pass a file that holds too few dialogs, so the counts are compared as
  // well.
  return same && r.Count == static_cast<int32_t>(Bytes.size());
}

// Every text read back through a string list is the one written.
bool StringsReadBack(const std::string& Name, bool IsHint, std::span<const TNumberedText> Texts) {
  Local<TBufFileStream> f(Name, stOpenRead, 8192);
  const std::string_view signature = IsHint ? kHintsSignature : kLanguageSignature;
  // The signature stands in front of the stored list. Reading exactly its length leaves the stream
  // where Get must begin.
  std::string read(signature.size(), '\0');
  f.Read(read.data(), read.size());
  if (f.Status != stOk || read != signature) return false;
  // A global switch that tells the loading of the list which kind it is reading; it is set for
  // this one Get and cleared before any return.
  LoadingHintList = IsHint;
  Owned<TBaseObject> o(f.Get());
  LoadingHintList = false;
  auto* list = dynamic_cast<TStringList*>(o.get());
  if (!list || f.Status != stOk) return false;
  for (const TNumberedText& t : Texts)
    if (list->Get(t.first) != t.second) return false;
  return true;
}

bool WriteDialogs(const std::string& HostName, std::span<TBaseObject* const> Dialogs, TDiagnostics& Diag) {
  // The bytes are taken before the file is written and serve as the reference for DialogsReadBack.
  // The index is the dialog's number, so a caller must have filled each slot.
  std::vector<std::string> bytes(Dialogs.size());
  for (std::size_t i = 0; i < Dialogs.size(); ++i)
    if (!StoredBytes(Dialogs[i], bytes[i])) {
      Diag.Error(HostName, 0, "dialog " + std::to_string(i) + " cannot be stored (a type without its registration)");
      return false;
    }
  return WriteChecked(
      HostName, [&](TStream& S) { return WriteDialogsFile(S, Dialogs); },
      [&](const std::string& Name) { return DialogsReadBack(Name, bytes); }, Diag);
}

bool WriteStrings(const std::string& HostName, bool IsHint, std::span<const TNumberedText> Texts, TDiagnostics& Diag) {
  return WriteChecked(
      HostName, [&](TStream& S) { return WriteStringFile(S, IsHint, Texts); },
      [&](const std::string& Name) { return StringsReadBack(Name, IsHint, Texts); }, Diag);
}

// The result has an entry for each number from 0 to kMaxText, whatever the source gives: with
// texts 0 and 2 only, number 1 is stored as an empty string.
std::vector<TNumberedText> AllTexts(const TNumberedTexts& Texts) {
  std::vector<TNumberedText> out;
  for (int32_t n = 0; n <= kMaxText; ++n) {
    const auto it = Texts.find(n);
    out.emplace_back(static_cast<uint16_t>(n), it == Texts.end() ? String() : it->second.Text);
  }
  return out;
}

// Relies on CheckHintCount having passed: the real hints then all lie below the first pad, so the
// list comes out ascending, without duplicates and kHintTextCount long.
std::vector<TNumberedText> HintsWithPads(const TNumberedTexts& Hints) {
  std::vector<TNumberedText> out;
  for (const auto& [n, t] : Hints) out.emplace_back(static_cast<uint16_t>(n), t.Text);
  // The counter must be wider than 16 bits, since a uint16_t would wrap from 65535 to 0 and the
  // loop would not end.
  for (int32_t n = FirstPad(Hints.size()); n <= kMaxHint; ++n) out.emplace_back(static_cast<uint16_t>(n), String());
  return out;
}

bool MakeDir(const std::string& HostDir, TDiagnostics& Diag) {
  const std::string dir = ProgramPathOf(HostDir);
  if (!dir.empty() && (DirectoryExists(dir) || os::CreateDir(dir) == 0)) return true;
  Diag.Error(HostDir, 0, "the directory cannot be made");
  return false;
}

// Owns the dialogs of one language, indexed by their number. It must not be copied, as both copies
// would free the same views.
struct TDialogSet {
  std::vector<TBaseObject*> Items = std::vector<TBaseObject*>(kDialogCount, nullptr);
  ~TDialogSet() {
    for (TBaseObject* p : Items) FreeObject(p);
  }
  // Numbers without a dialog of their own get a plain view, which answers
  // 11 when it is run.
  void FillPlaceholders() {
    for (TBaseObject*& p : Items)
      if (!p) p = new TView(TRect());
  }
};

}  // namespace

// Works in stages: read and compare the sources of both languages, read the layouts, build every
// dialog in each language, and only then write. Errors are gathered within a stage and stop the
// work at its end, so one run shows many of them and no file is touched while a source or dialog
// is wrong.
bool CompileResources(const TCompileSetup& Setup, TDiagnostics& Diag, std::vector<std::string>& Notes) {
  const std::string& src = Setup.SourceDir;
  TLanguage langs[2];
  for (std::size_t i = 0; i < 2; ++i) {
    TLanguage& l = langs[i];
    l.Name = kLanguages[i];
    const std::string name(l.Name);
    ReadNumberedTexts(src + "/texts/" + name + ".txt", kMaxText, "text", l.Texts, Diag);
    ReadNumberedTexts(src + "/hints/" + name + ".txt", kMaxHint, "hint", l.Hints, Diag);
    ReadKeyedTexts(src + "/dialogs/" + name + ".strings", l.Strings, Diag);
    CheckHintCount(l, Diag);
  }
  // The second round exchanges the languages, so an entry absent from either one is found.
  for (int a = 0; a < 2; ++a) {
    const TLanguage &x = langs[a], &y = langs[1 - a];
    SameEntries(x, x.Texts, y, y.Texts, "text", Diag);
    SameEntries(x, x.Hints, y, y.Hints, "hint", Diag);
    SameEntries(x, x.Strings, y, y.Strings, "key", Diag);
  }

  std::vector<TLayout> layouts;
  std::map<int32_t, std::string> numbers;
  for (const std::string& file : LayoutFiles(src + "/dialogs")) {
    TLayout l;
    if (!ReadLayout(file, l, Diag)) continue;
    const std::string name = "dialog " + std::to_string(l.Number);
    if (l.Number > kMaxDialog) {
      Diag.Error(file, l.Dialog.Line, name + " outside 0-" + std::to_string(kMaxDialog));
    } else if (auto [it, fresh] = numbers.emplace(l.Number, file); !fresh) {
      Diag.Error(file, l.Dialog.Line, name + " given twice (also in " + it->second + ")");
    } else {
      layouts.push_back(std::move(l));
    }
  }
  if (Diag.Failed()) return false;

  TDialogSet dialogs[2];
  // The first language alone checks the records. A dialog that failed leaves nil in its slot.
  for (std::size_t i = 0; i < 2; ++i)
    for (TLayout& l : layouts)
      dialogs[i].Items[static_cast<std::size_t>(l.Number)] =
          IsKeyMapLayout(l) ? BuildKeyMap(l, i == 0, Diag) : BuildDialog(l, langs[i], Setup, i == 0, Diag);
  if (Diag.Failed()) return false;

  if (!MakeDir(Setup.OutDir, Diag)) return false;
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string base = Setup.OutDir + "/" + std::string(langs[i].Name);
    // Must come after the check for errors and before WriteDialogs, which stores each slot and
    // cannot take a nil.
    dialogs[i].FillPlaceholders();
    // Stops at the first file that fails. Files written before it, such as those of the first
    // language, have already replaced the old ones.
    if (!WriteDialogs(base + ".dlg", dialogs[i].Items, Diag) ||
        !WriteStrings(base + ".lng", false, AllTexts(langs[i].Texts), Diag) ||
        !WriteStrings(base + ".hnt", true, HintsWithPads(langs[i].Hints), Diag))
      return false;
    const std::string name(langs[i].Name);
    Notes.push_back(name + ".dlg: " + std::to_string(kDialogCount) + " dialogs, " + std::to_string(layouts.size()) +
                    " from layouts");
    Notes.push_back(name + ".lng: " + std::to_string(kLanguageTextCount) + " texts, " +
                    std::to_string(langs[i].Texts.size()) + " written");
    Notes.push_back(name + ".hnt: " + std::to_string(kHintTextCount) + " hints, " +
                    std::to_string(langs[i].Hints.size()) + " written");
  }
  // Help comes last because it is given the contexts the layouts use; without help sources the
  // work is complete here.
  return !HasHelpSources(src) || CompileHelp(Setup, LayoutHelpContexts(layouts), Diag, Notes);
}

// Gathers the help contexts named in the layouts with the place of each use. A context used twice
// is listed twice.
std::vector<TUsedContext> LayoutHelpContexts(const std::vector<TLayout>& Layouts) {
  std::vector<TUsedContext> out;
  auto add = [&](const TLayout& L, std::string_view Word, int Line) {
    int64_t n = 0;
    // Words that are not numbers, 0 and values above 65535 are passed over without an error.
    if (ParseNumber(Word, n) && n > 0 && n <= 0xFFFF) out.push_back({static_cast<int32_t>(n), L.File, Line});
  };
  for (const TLayout& l : Layouts) {
    std::vector<const TLayoutNode*> nodes = {&l.Dialog};
    for (const TLayoutNode& c : l.Controls) nodes.push_back(&c);
    for (const TLayoutNode* n : nodes) {
      for (const TField& f : n->Fields)
        if (f.Name == "helpctx" && f.Values.size() == 1) add(l, f.Values[0], f.Line);
      // In a menu line the context is the word after "helpctx", wherever that stands: with the
      // values "x", "helpctx", "120" the step i = 1 adds 120. Testing i + 1 also copes with an
      // empty line, where size() - 1 would wrap.
      for (const TField& m : n->Menu)
        for (std::size_t i = 0; i + 1 < m.Values.size(); ++i)
          if (m.Values[i] == "helpctx") add(l, m.Values[i + 1], m.Line);
    }
  }
  return out;
}

// Writes a full set of files without any sources, each entry telling its own number: text 5 is
// "T5", hint 5 "H5" and dialog 5 shows "D5". Both languages get the same contents, and the hints
// are numbered from 0 with no pads.
bool WriteFixtureFiles(const std::string& OutDir, TDiagnostics& Diag) {
  std::vector<TNumberedText> texts, hints;
  for (int32_t n = 0; n <= kMaxText; ++n) texts.emplace_back(static_cast<uint16_t>(n), "T" + std::to_string(n));
  for (int32_t n = 0; n < kHintTextCount; ++n) hints.emplace_back(static_cast<uint16_t>(n), "H" + std::to_string(n));
  if (!MakeDir(OutDir, Diag)) return false;
  for (std::string_view lang : kLanguages) {
    // Declared inside the loop, so the dialogs of one language are freed before the next ones are
    // made.
    TDialogSet dialogs;
    for (int32_t n = 0; n < kDialogCount; ++n)
      dialogs.Items[static_cast<std::size_t>(n)] = new TStaticText(TRect(0, 0, 8, 1), "D" + std::to_string(n));
    const std::string base = OutDir + "/" + std::string(lang);
    if (!WriteDialogs(base + ".dlg", dialogs.Items, Diag) || !WriteStrings(base + ".lng", false, texts, Diag) ||
        !WriteStrings(base + ".hnt", true, hints, Diag))
      return false;
  }
  return true;
}

}  // namespace qor::res
