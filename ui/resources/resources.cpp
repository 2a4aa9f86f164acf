/*
 * Finds, opens and reads the dialogs, language and hint files, and passes messages to the
 * application's views. Texts go from GetString or GetHint through Lookup, which answers from a
 * cache and has InitLngStream load the string list on the first miss. Dialogs go from
 * LoadResourceObject through OpenResource to TIdxResource::Get, which seeks to the stored offset
 * and builds the object there. Open files, lists and caches sit in ResourceState, so DoneResources
 * can drop them and a later request opens them again.
 */
#include "ui/resources/resources.h"

#include <string>
#include <utility>

#include "core/collect.h"
#include "core/packed.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/progutil.h"
#include "core/runerror.h"
#include "core/seams.h"
#include "core/streams.h"
#include "core/strings.h"
#include "platform/environ.h"
#include "platform/fs.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {

TResourceState ResourceState;

namespace {

constexpr int32_t kCacheSize = 64;
constexpr int32_t kCommandSent = 169;
constexpr int32_t kCommandAsSent = 3038;

TResourceState& State() { return ResourceState; }

// The text is stored before RunError because control does not come back from there.
[[noreturn]] void Fatal(int Code, std::string_view Text) {
  ErrorMessageText = Text;
  RunError(Code);
}

std::string CouldNotOpen(int32_t Status, std::string_view Where, std::string_view Name) {
  return "Could not open resource file: Error #" + std::to_string(Status) + std::string(Where) + "\"" +
         std::string(Name) + "\"";
}

// A cached text: its number and a heap string of exactly its length.
struct TCacheEntry {
  int32_t Key = 0;
  PString Text = nullptr;
};

// The collection holds bare pointers, so FreeItem must release both the string and the entry when
// AtFree or the end of the cache drops one.
class TTextCache : public TCollection {
 public:
  TTextCache() : TCollection(kCacheSize, 0) {}
  void FreeItem(void* Item) override {
    auto* e = static_cast<TCacheEntry*>(Item);
    DisposeStr(e->Text);
    delete e;
  }
};

// The string list loaded with the hint flag set for its load only.
struct HintListLoad {
  explicit HintListLoad(bool IsHint) { LoadingHintList = IsHint; }
  // Runs also when the load ends in an exception, so the flag cannot stay set for the next list.
  ~HintListLoad() { LoadingHintList = false; }
  HintListLoad(const HintListLoad&) = delete;
  HintListLoad& operator=(const HintListLoad&) = delete;
};

// A hit moves its entry to the front, which keeps the cache ordered by last use: after the lookups
// 5, 7, 5 it holds 5, 7. A miss reads the string list and puts the text in front, an empty one for
// an unknown number included, so that number is not searched for again while cached.
String Lookup(int32_t Kind, int32_t Number) {
  TResourceState& st = State();
  if (!st.Caches[Kind]) st.Caches[Kind] = new TTextCache;
  TCollection& cache = *st.Caches[Kind];
  for (int32_t i = 0; i < cache.Count; ++i) {
    auto* e = static_cast<TCacheEntry*>(cache.At(i));
    if (e->Key != Number) continue;
    if (i > 0) {
      cache.AtDelete(i);
      cache.AtInsert(0, e);
    }
    return PStrValue(e->Text);
  }
  if (!st.Texts[Kind]) InitLngStream(Kind == kHintTexts);
  // Without the range check the cast would wrap: 65536 would fetch text 0.
  const String text =
      Number >= 0 && Number <= 0xFFFF ? st.Texts[Kind]->Get(static_cast<uint16_t>(Number)) : String();
  // With 64 entries the one at index 63, the least recently used, is freed before the insertion,
  // so Count stays at 64 at most.
  if (cache.Count >= kCacheSize) cache.AtFree(kCacheSize - 1);
  cache.AtInsert(0, new TCacheEntry{Number, NewStr(text)});
  return text;
}

// The subviews of the application (without the desktop unless asked for),
// then the desktop's windows, are offered E until one clears it.
TView* Offer(TEvent& E, bool WithDesktop) {
  // E is changed in place: the callers read InfoPtr from it after a view has cleared it. With
  // WithDesktop the desktop gets the event as a view of its own first, and its windows are asked
  // directly if nobody cleared it.
  TGroup* app = Framework.Application;
  if (!app) return nullptr;
  TGroup* desk = Framework.Desktop;
  auto handles = [&](TView* V) {
    V->HandleEvent(E);
    return E.What == evNothing;
  };
  TView* by = app->FirstThat([&](TView* V) { return (WithDesktop || V != desk) && handles(V); });
  if (!by && desk) by = desk->FirstThat(handles);
  return by;
}

TEvent MessageEvent(uint32_t What, uint32_t Command, void* Info) {
  TEvent e;
  e.What = What;
  e.Message.Command = Command == kCommandSent ? kCommandAsSent : Command;
  e.Message.InfoPtr = Info;
  return e;
}

}  // namespace

// ---------------------------------------------------------------- TIdxResource

void ResourceAccessError(int32_t Code) {
  Fatal(kReDialogStream, "ResourceAccessError(" + std::to_string(Code) + ")");
}

TIdxResource::TIdxResource(TStream* S) : Stream(S) {
  // A fatal check frees the stream first: the test handler throws through
  // here, and the object is not made.
  auto fail = [this](int Code, std::string_view Text) {
    Done(false);
    Fatal(Code, Text);
  };
  char signature[kDialogsSignature.size()];
  S->Read(signature, sizeof signature);
  const std::string_view read(signature, sizeof signature);
  if (read != kDialogsSignature)
    fail(kReResourceCount, "rstring.TIdxResource.Init(): Unknown Dialogs file format " + std::string(read));
  Count = S->ReadNum<int32_t>();
  // The count is checked before the allocation, so a damaged file cannot ask for a negative or
  // huge table.
  if (Count != kDialogCount)
    fail(kReResourceCount, "rstring.TIdxResource.Init(): Invalid Dialogs count (" + std::to_string(Count) + "<>" +
                               std::to_string(kDialogCount) + ")");
  Index = new int32_t[static_cast<std::size_t>(Count)];
  for (int32_t i = 0; i < Count; ++i) Index[i] = S->ReadNum<int32_t>();
}

// Also run by the constructor's failure path, where Index may still be nil. Count 0 makes a later
// Get answer nil instead of touching the freed table.
void TIdxResource::Done(bool Free) {
  delete[] Index;
  Index = nullptr;
  Count = 0;
  FreeAndClear(Stream);
  TBaseObject::Done(Free);
}

TBaseObject* TIdxResource::Get(int32_t Number) { return Get(Number, 0, nullptr); }

TBaseObject* TIdxResource::Get(int32_t Number, int32_t StoredType, TBaseObject* (*Loader)(TStream& S)) {
  if (Number < 0 || Number >= Count) return nullptr;
  // Frees the half-loaded object before the fatal error, since that call does not return.
  auto check = [this](TBaseObject* Read) {
    if (Stream->Status == stOk) return;
    FreeObject(Read);
    ResourceAccessError(Stream->Status);
  };
  // Stops on an error left by earlier reads, those of the offset table included, before anything
  // is sought.
  check(nullptr);
  // In a file of 180 dialogs the count and table take 4 + 720 bytes, so the first dialog has
  // offset 724 and lies at position 47 + 724 = 771.
  Stream->Seek(static_cast<int64_t>(kDialogsSignature.size()) + Index[Number]);
  check(nullptr);
  const auto type = Stream->ReadNum<int32_t>();
  // The type number is already consumed here, so Loader starts at the object's own data. It is
  // used only when the stored type matches; otherwise the registered type is loaded.
  TBaseObject* p = Loader && type == StoredType && Stream->Status == stOk ? Loader(*Stream) : Stream->LoadOfType(type);
  check(p);
  if (p) p->AfterLoad(true);
  return p;
}

// ---------------------------------------------------------------- the files

String ResourceDir() {
  std::string dir = DelBlanks(os::GetEnv("QORDLG")).str();
  const std::string host = DelCharsInSetAnsi(os::GetHostEnv("QORDLG"), TCharSet{' ', '\t'});
  // Only a host value that begins with '/' and can be mapped replaces the value read first; a
  // failed mapping leaves dir alone.
  if (!host.empty() && host[0] == '/') {
    std::string program;
    if (os::HostToProgramPath(host, program) == 0) dir = program;
  }
  AddBackslash(dir);
  return FitPath(dir);
}

String ResourceFileName(std::string_view Ext) {
  // QORDLG names the directory; a host path goes through the drive map.
  const std::string dir = ResourceDir().str();
  const std::string ext = "." + std::string(Ext);
  // HomeDir points at the start directory just for the search and is put back afterwards, as it is
  // shared with other code.
  const String saved = HomeDir;
  HomeDir = StartDirPath();
  const String name =
      LocateDataFile(dir + "english" + ext, dir + "russian" + ext, DelBlanks(os::GetEnv("QORLNG")), true);
  HomeDir = saved;
  return name;
}

const ShortStr<8>& LanguageName() { return State().LanguageName; }

void OpenResource() {
  TResourceState& st = State();
  if (st.Dialogs) return;
  const String name = ResourceFileName("dlg");
  st.LanguageName = Language != 0 ? "ENGLISH" : "RUSSIAN";
  auto* file = new TBufFileStream(name, stOpenReadShared, 1024);
  if (file->Status != stOk) {
    const int32_t status = file->Status;
    FreeObject(file);
    Fatal(kReResourceOpen, CouldNotOpen(status, " in OpenResource() ", name));
  }
  TStream* s = file;
  if (TMemoryStream* mem = NewMemoryStream()) {
    // The dialogs file is unpacked from offset 0, its signature included, so TIdxResource checks
    // the signature in either case. If unpacking fails the file itself is used.
    if (UnpackStream(*file, 0, true, *mem) && mem->Status == stOk) {
      FreeObject(file);
      s = mem;
    } else {
      FreeObject(mem);
    }
  }
  // The attempt to unpack moves the position, and TIdxResource reads from 0.
  s->Seek(0);
  st.Dialogs = new TIdxResource(s);
}

TBaseObject* LoadResourceObject(int32_t Index) { return LoadResourceObjectAs(Index, 0, nullptr); }

TBaseObject* LoadResourceObjectAs(int32_t Index, int32_t StoredType, TBaseObject* (*Loader)(TStream& S)) {
  OpenResource();
  TIdxResource* r = State().Dialogs;
  if (!r) return nullptr;
  // Checked here as well as in Get, which would answer nil without a line in the log.
  if (Index < 0 || Index >= r->Count) {
    LogWrite("LoadResourceObject(): no dialog " + std::to_string(Index));
    return nullptr;
  }
  return r->Get(Index, StoredType, Loader);
}

namespace {
uint32_t RunResourceDialog(int32_t Index, void* Data, TGroup* Host) {
  // The hook belongs to this run, whatever becomes of the dialog.
  void (*setup)(TView*) = std::exchange(State().DialogSetupHook, nullptr);
  auto* d = LoadResourceObjectOf<TView>(Index);
  return d ? ExecDialogOn(Host, d, Data, setup) : cmCancel;
}
}  // namespace

uint32_t ExecResourceDialog(int32_t Index, void* Data) {
  // Without a desktop the application runs the dialog.
  return RunResourceDialog(Index, Data, Framework.Desktop ? Framework.Desktop : Framework.Application);
}

uint32_t ExecResourceDialogApp(int32_t Index, void* Data) {
  return RunResourceDialog(Index, Data, Framework.Application);
}

void SetDialogSetupHook(void (*Hook)(TView* Dialog)) { State().DialogSetupHook = Hook; }

void InitLngStream(bool IsHint) {
  TResourceState& st = State();
  const int k = IsHint ? kHintTexts : kLanguageTexts;
  // The list goes before its stream, so a repeated call starts afresh. The text cache is not
  // touched: texts cached earlier still answer until FreeStringCache.
  FreeAndClear(st.Texts[k]);
  FreeAndClear(st.TextStreams[k]);
  const String name = ResourceFileName(IsHint ? "hnt" : "lng");
  const std::string_view where = IsHint ? " in InitHntStream() " : " in InitLngStream() ";
  const std::string_view signature = IsHint ? kHintsSignature : kLanguageSignature;
  auto* file = new TBufFileStream(name, stOpenReadShared, 4096);
  if (file->Status != stOk) {
    const int32_t status = file->Status;
    FreeObject(file);
    Fatal(kReResourceOpen, CouldNotOpen(status, std::string(where) + "(A) ", name));
  }
  TStream* s = file;
  TMemoryStream* mem = NewMemoryStream();
  // Unlike the dialogs file, packing begins behind the signature here, so the unpacked data starts
  // with the string list.
  if (mem && UnpackStream(*file, static_cast<uint32_t>(signature.size()), true, *mem) && mem->Status == stOk) {
    // The signature of packed data is skipped unread.
    FreeObject(file);
    s = mem;
    s->Seek(0);
  } else {
    FreeObject(mem);
    std::string read(signature.size(), '\0');
    file->Read(read.data(), read.size());
    if (read != signature) {
      FreeObject(file);
      Fatal(kReResourceFormat, IsHint ? "Unknown Hint file format" : "Unknown Language file format");
    }
  }
  // The stream is the state's from here, also when the list stops the
  // program.
  st.TextStreams[k] = s;
  TBaseObject* o;
  {
    HintListLoad flag(IsHint);
    o = s->Get();
  }
  // An object of another type gives nil here and ends like a read error; o is then freed through
  // its base pointer.
  auto* list = dynamic_cast<TStringList*>(o);
  if (s->Status != stOk || !list) {
    const int32_t status = s->Status;
    FreeObject(o);
    FreeAndClear(st.TextStreams[k]);
    Fatal(kReResourceOpen, CouldNotOpen(status, std::string(where) + "(B) ", name));
  }
  st.Texts[k] = list;
}

String GetString(int32_t Number) { return Lookup(kLanguageTexts, Number); }

String GetHint(int32_t Number) { return Lookup(kHintTexts, Number); }

const String* GetStringPtr(int32_t Number) {
  // The cache may free its copy at any later lookup: the address handed
  // out is of a copy of its own.
  const String text = Lookup(kLanguageTexts, Number);
  // A map does not move its elements, so the address stays good while others are added.
  // try_emplace keeps an existing copy, so a second call for a number answers the same address.
  return &State().Pinned[kLanguageTexts].try_emplace(Number, text).first->second;
}

void FreeStringCache(int32_t Kind) {
  // Kind indexes two-element arrays, so other values are turned away first.
  if (Kind != kLanguageTexts && Kind != kHintTexts) return;
  FreeAndClear(State().Caches[Kind]);
  State().Pinned[Kind].clear();
}

void DoneResources() {
  TResourceState& st = State();
  FreeAndClear(st.Dialogs);
  for (int k : {kLanguageTexts, kHintTexts}) {
    FreeAndClear(st.Texts[k]);
    FreeAndClear(st.TextStreams[k]);
    FreeStringCache(k);
  }
}

// ---------------------------------------------------------------- messages to the application

void* AppMessage(uint32_t What, uint32_t Command, void* Info) {
  TEvent e = MessageEvent(What, Command, Info);
  // InfoPtr is read after the offer, so a view can leave its answer there. Nil can therefore also
  // mean that a view cleared the event with a nil pointer; AppMessageView tells the two apart.
  return Offer(e, false) ? e.Message.InfoPtr : nullptr;
}

TView* AppMessageView(uint32_t What, uint32_t Command, void* Info) {
  TEvent e = MessageEvent(What, Command, Info);
  return Offer(e, false);
}

void* AppCommand(uint32_t Command, void* Info) {
  TEvent e;
  e.What = evCommand;
  e.Message.Command = Command;
  e.Message.InfoPtr = Info;
  return Offer(e, true) ? e.Message.InfoPtr : nullptr;
}

void InstallResourceHooks() {
  CoreSeams.Ui.LangText = GetString;
  // The hook has no info pointer and drops the answer.
  CoreSeams.Ui.AppMessage = [](uint32_t What, uint32_t Command) { AppMessage(What, Command, nullptr); };
}

}  // namespace qor
