// The resource files at run time: the fatal paths, the text caches,
// packed files, the dialog runner and the messages to the application.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/aplib.h"
#include "core/collect.h"
#include "core/memory.h"
#include "core/runerror.h"
#include "core/streams.h"
#include "platform/environ.h"
#include "platform/fs.h"
#include "testkit/testkit.h"
#include "ui/controls/statictext.h"
#include "ui/resources/resources.h"
#include "ui/resources/msgwindow.h"
#include "ui/resources/reswriter.h"
#include "ui/tests/deskkit.h"
#include "ui/screen/seams.h"
#include "ui/views/application.h"

namespace qor {
namespace {

using test::DeskTest;

std::string ProgramDir(const std::string& Host) {
  std::string p;
  os::HostToProgramPath(Host, p);
  return p;
}

std::string BytesOf(TMemoryStream& M) {
  std::string s(static_cast<std::size_t>(M.GetSize()), '\0');
  M.Seek(0);
  M.Read(s.data(), s.size());
  return s;
}

// A dialogs file of the objects given (they are freed).
std::string DialogsFile(const std::vector<TBaseObject*>& Dialogs) {
  Local<TMemoryStream> m;
  WriteDialogsFile(m, Dialogs);
  for (TBaseObject* d : Dialogs) FreeObject(d);
  return BytesOf(m);
}

std::vector<TBaseObject*> Texts(int Count) {
  std::vector<TBaseObject*> v;
  for (int n = 0; n < Count; ++n) v.push_back(new TStaticText(TRect(0, 0, 8, 1), "D" + std::to_string(n)));
  return v;
}

std::vector<TNumberedText> Numbered(int Count, std::string_view Prefix) {
  std::vector<TNumberedText> v;
  for (int n = 0; n < Count; ++n) v.emplace_back(static_cast<uint16_t>(n), std::string(Prefix) + std::to_string(n));
  return v;
}

std::string StringFile(bool IsHint, const std::vector<TNumberedText>& Texts) {
  Local<TMemoryStream> m;
  WriteStringFile(m, IsHint, Texts);
  return BytesOf(m);
}

// A "PAQ" 0x1A container of Data, made with the core's packer.
std::string Packed(const std::string& Data) {
  PackerInit(Data.size());
  const int64_t n = PackBlock(Data.data(), Data.size());
  std::string c = "PAQ\x1A";
  for (uint32_t v : {static_cast<uint32_t>(Data.size()), static_cast<uint32_t>(n)})
    for (int i = 0; i < 4; ++i) c.push_back(static_cast<char>(v >> (8 * i)));
  c.append(reinterpret_cast<const char*>(PackOutput()), static_cast<std::size_t>(n));
  PackerDone();
  return c;
}

class Resources : public DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    PackProgress = [](int64_t, int64_t) { return int32_t{1}; };
  }
  void TearDown() override {
    PackProgress = PackTrace;
    DeskTest::TearDown();
  }
  // The files go into a new directory that QORDLG names; its program path.
  std::string UseFiles(const std::map<std::string, std::string>& Files) {
    const std::string dir = test::MakeTempDir("res");
    for (const auto& [name, bytes] : Files) test::WriteHostFile(dir + "/" + name, bytes);
    os::Environment().Set("QORDLG", dir);
    return ProgramDir(dir);
  }
};

// ---------------------------------------------------------------- fatal paths

TEST_F(Resources, EveryFatalPathStopsWithItsTextAndCode) {
  const std::string dialogs = DialogsFile(Texts(kDialogCount));
  const std::string texts = StringFile(false, Numbered(kLanguageTextCount, "T"));
  const std::string hints = StringFile(true, Numbered(kHintTextCount, "H"));
  std::string badSignature = "Not a dialogs file\x01" + std::string(60, 'x');
  std::string unregistered = dialogs;
  {
    // The type number of dialog 4 becomes one nobody registered.
    const std::size_t at = 47 + 4 * 4 + 4;
    const auto offset = static_cast<std::size_t>(static_cast<uint8_t>(unregistered[at])) |
                        static_cast<std::size_t>(static_cast<uint8_t>(unregistered[at + 1])) << 8;
    unregistered[47 + offset + 3] = '\x7F';
  }
  std::string lowerQ = texts;
  lowerQ[0] = 'q';
  struct Case {
    const char* Name;
    std::map<std::string, std::string> Files;
    std::function<void()> Act;
    int Code;
    std::string Text;  // '@' stands for the directory
  };
  const Case cases[] = {
      {"missing dialogs file", {}, [] { OpenResource(); }, 255,
       // neither language's file there: the other one's name
       "Could not open resource file: Error #-2 in OpenResource() \"@\\russian.dlg\""},
      {"dialogs signature", {{"english.dlg", badSignature}}, [] { OpenResource(); }, 253,
       "rstring.TIdxResource.Init(): Unknown Dialogs file format " + badSignature.substr(0, 47)},
      {"179 dialogs", {{"english.dlg", DialogsFile(Texts(179))}}, [] { OpenResource(); }, 253,
       "rstring.TIdxResource.Init(): Invalid Dialogs count (179<>180)"},
      {"truncated offset table", {{"english.dlg", dialogs.substr(0, 47 + 4 + 10)}}, [] { LoadResourceObject(0); },
       219, "ResourceAccessError(-3)"},
      {"unregistered type", {{"english.dlg", unregistered}}, [] { LoadResourceObject(4); }, 219,
       "ResourceAccessError(-5)"},
      {"missing language file", {}, [] { GetString(1); }, 255,
       "Could not open resource file: Error #-2 in InitLngStream() (A) \"@\\russian.lng\""},
      {"language signature", {{"english.lng", lowerQ}}, [] { GetString(1); }, 254, "Unknown Language file format"},
      {"1251 texts", {{"english.lng", StringFile(false, Numbered(1251, "T"))}}, [] { GetString(1); }, 253,
       "collect.TStringList.Load(): Invalid Strings count (1251<>1252)"},
      {"hint signature", {{"english.hnt", texts}}, [] { GetHint(1); }, 254, "Unknown Hint file format"},
      {"unreadable hint list", {{"english.hnt", hints.substr(0, hints.size() - 3)}}, [] { GetHint(1); }, 255,
       "Could not open resource file: Error #-3 in InitHntStream() (B) \"@\\english.hnt\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DoneResources();
    const std::string dir = UseFiles(c.Files);
    ErrorMessageText.clear();
    EXPECT_RUN_ERROR(c.Code, c.Act());
    std::string text = c.Text;
    if (const std::size_t at = text.find('@'); at != std::string::npos) text.replace(at, 1, dir);
    EXPECT_EQ(ErrorMessageText, text);
  }
}

// A dialog number outside the file reads nothing.
TEST_F(Resources, NumbersOutsideTheFileAnswerNothing) {
  EXPECT_EQ(LoadResourceObject(kDialogCount), nullptr);
  EXPECT_EQ(LoadResourceObject(-1), nullptr);
  EXPECT_EQ(ExecResourceDialog(kDialogCount, nullptr), cmCancel);
  Owned<TBaseObject> d(LoadResourceObject(179));
  auto* t = dynamic_cast<TStaticText*>(d.get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(PStrValue(t->Text), "D179");
  EXPECT_EQ(LanguageName(), "ENGLISH");
}

// ---------------------------------------------------------------- the caches

// Counts the seeks of the stream a string list reads from: one per text
// read from the file.
class CountingStream : public TStream {
 public:
  explicit CountingStream(TStream* In) : In_(In) {}
  void Read(void* Buf, std::size_t Count) override {
    In_->Read(Buf, Count);
    Status = In_->Status;
  }
  void Seek(int64_t Pos) override {
    ++Seeks;
    In_->Seek(Pos);
    Status = In_->Status;
  }
  int64_t GetPos() override { return In_->GetPos(); }
  int64_t GetSize() override { return In_->GetSize(); }
  int Seeks = 0;

 private:
  TStream* In_;
};

TEST_F(Resources, TheCacheKeepsTheLatest64Texts) {
  EXPECT_EQ(GetString(5), "T5");
  CountingStream counter(ResourceState.TextStreams[kLanguageTexts]);
  ResourceState.Texts[kLanguageTexts]->Stream = &counter;

  EXPECT_EQ(GetString(10), "T10");
  EXPECT_EQ(GetString(10), "T10");
  EXPECT_EQ(counter.Seeks, 1);

  // 64 entries, the unknown number's among them: text 5 is the oldest
  // and still there; the 65th pushes out text 10, which is read again.
  counter.Seeks = 0;
  for (int n = 100; n <= 160; ++n) GetString(n);
  EXPECT_EQ(GetString(60000), "");
  EXPECT_EQ(counter.Seeks, 61);
  EXPECT_EQ(GetString(5), "T5");
  EXPECT_EQ(counter.Seeks, 61);
  EXPECT_EQ(GetString(161), "T161");
  EXPECT_EQ(GetString(10), "T10");
  EXPECT_EQ(counter.Seeks, 63);

  // A text handed out by address outlives its cache entry.
  const String* p = GetStringPtr(20);
  EXPECT_EQ(GetStringPtr(20), p);
  for (int n = 200; n < 300; ++n) GetString(n);
  EXPECT_EQ(*p, "T20");
  FreeStringCache(kLanguageTexts);
  EXPECT_EQ(GetString(20), "T20");
  EXPECT_EQ(GetHint(446), "H446");
  EXPECT_EQ(GetHint(447), "");
}

// Texts past the first 64 KB: no block can start there, so the last one
// runs on to the end, empty texts filling the numbers between.
TEST_F(Resources, LongTextsRunOnInTheLastBlock) {
  struct Case {
    bool IsHint;
    std::vector<TNumberedText> Texts;
  };
  std::vector<TNumberedText> texts, hints;
  for (int n = 0; n < kLanguageTextCount; ++n)
    texts.emplace_back(static_cast<uint16_t>(n), std::string(254, 'a' + n % 26) + std::to_string(n % 10));
  for (int n = 0; n < 300; ++n) hints.emplace_back(static_cast<uint16_t>(2 * n), std::string(255, 'h'));
  for (int n = 65536 - (kHintTextCount - 300); n < 65536; ++n) hints.emplace_back(static_cast<uint16_t>(n), String());
  for (const Case& c : {Case{false, texts}, Case{true, hints}}) {
    Local<TMemoryStream> m;
    ASSERT_TRUE(WriteStringFile(m, c.IsHint, c.Texts));
    m.Seek(static_cast<int64_t>((c.IsHint ? kHintsSignature : kLanguageSignature).size()));
    LoadingHintList = c.IsHint;
    Owned<TBaseObject> o(m.Get());
    LoadingHintList = false;
    auto* list = dynamic_cast<TStringList*>(o.get());
    ASSERT_NE(list, nullptr);
    ASSERT_GT(m.GetSize(), 65536);
    for (const TNumberedText& t : c.Texts) ASSERT_EQ(list->Get(t.first), t.second) << t.first;
    if (c.IsHint) {
      EXPECT_EQ(list->Get(1), "");    // between two blocks
      EXPECT_EQ(list->Get(599), "");  // filled in, past 64 KB
    }
  }
}

// ---------------------------------------------------------------- packed files

TEST_F(Resources, PackedFilesAreUnpackedFirst) {
  // The dialogs file: the signature is checked in the unpacked data. The
  // language file: its signature is skipped unread.
  const std::string texts = StringFile(false, Numbered(kLanguageTextCount, "P"));
  UseFiles({{"english.dlg", Packed(DialogsFile(Texts(kDialogCount)))},
            {"english.lng", Packed(std::string(48, '?') + texts.substr(48))}});
  Owned<TBaseObject> d(LoadResourceObject(42));
  auto* t = dynamic_cast<TStaticText*>(d.get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(PStrValue(t->Text), "D42");
  EXPECT_EQ(GetString(1251), "P1251");
}

// ---------------------------------------------------------------- running dialogs

// A dialog that ends with the command its stream names and hands back a
// 32-bit value.
class DataProbe : public TView {
 public:
  static constexpr int32_t TypeNumber = 60013;
  DataProbe(uint32_t AAnswer, int32_t AResult) : TView(TRect(0, 0, 10, 3)), Answer(AAnswer), Result(AResult) {}
  explicit DataProbe(LoadTag) : TView(kLoadTag) {}
  void Load(TStream& S) override {
    TView::Load(S);
    Answer = S.ReadNum<uint32_t>();
    Result = S.ReadNum<int32_t>();
  }
  void Store(TStream& S) override {
    TView::Store(S);
    S.WriteNum(Answer);
    S.WriteNum(Result);
  }
  uint32_t DataSize() override { return 4; }
  void SetData(const void* Rec) override { Got = *static_cast<const int32_t*>(Rec); }
  void GetData(void* Rec) override { *static_cast<int32_t*>(Rec) = Result; }
  uint32_t Execute() override {
    RanIn = Owner;
    return Answer;
  }
  uint32_t Answer = 0;
  int32_t Result = 0;
  int32_t Got = 0;
  static inline TGroup* RanIn = nullptr;
};
TStreamRec RDataProbe = StreamRec<DataProbe>(DataProbe::TypeNumber);

class ResourceDialogs : public Resources {
 protected:
  void SetUp() override {
    Resources::SetUp();
    RegisterType(RDataProbe);
    std::vector<TBaseObject*> d = Texts(kDialogCount);
    FreeObject(d[7]);
    d[7] = new DataProbe(cmOK, 42);
    FreeObject(d[8]);
    d[8] = new DataProbe(cmCancel, 42);
    UseFiles({{"english.dlg", DialogsFile(d)}});
    Calls = 0;
    Seen = 0;
  }
  static inline int Calls = 0;
  static inline int32_t Seen = 0;
  static void CountSetup(TView* D) {
    ++Calls;
    Seen = static_cast<DataProbe*>(D)->Got;
  }
};

TEST_F(ResourceDialogs, OkCopiesTheRecordBackCancelLeavesIt) {
  int32_t rec = 5;
  SetDialogSetupHook(CountSetup);
  EXPECT_EQ(ExecResourceDialog(7, &rec), cmOK);
  EXPECT_EQ(rec, 42);
  EXPECT_EQ(Seen, 5);  // the hook ran after the record went in
  EXPECT_EQ(DataProbe::RanIn, Desk);
  rec = 5;
  EXPECT_EQ(ExecResourceDialogApp(8, &rec), cmCancel);
  EXPECT_EQ(rec, 5);
  EXPECT_EQ(DataProbe::RanIn, App);
  EXPECT_EQ(Calls, 1);  // one run only
  // A plain view answers cancel when it is run.
  EXPECT_EQ(ExecResourceDialog(3, &rec), cmCancel);
}

TEST_F(ResourceDialogs, TheSetupHookIsClearedWhenTheDialogIsRefused) {
  UiSeams.Shell.VerifyNewView = [](TView* V) -> TView* {
    FreeObject(V);
    return nullptr;
  };
  int32_t rec = 5;
  SetDialogSetupHook(CountSetup);
  EXPECT_EQ(ExecResourceDialog(7, &rec), cmCancel);
  EXPECT_EQ(rec, 5);
  UiSeams.Shell.VerifyNewView = DefaultVerifyNewView;
  EXPECT_EQ(ExecResourceDialog(7, &rec), cmOK);
  EXPECT_EQ(Calls, 0);
  // The default check refuses it while memory is low.
  SetMemoryBudget(1000);
  EXPECT_EQ(ExecResourceDialog(7, &rec), cmCancel);
}

// ---------------------------------------------------------------- messages to the application

// Writes down the commands it sees; clears those it is told to.
class Listener : public TView {
 public:
  Listener(std::vector<std::string>* Log, std::string Name, uint32_t Clears = 0)
      : TView(TRect(0, 0, 1, 1)), Log_(Log), Name_(std::move(Name)), Clears_(Clears) {
    Options |= ofPreProcess;
  }
  void HandleEvent(TEvent& E) override {
    if (E.What != evCommand) return;
    Log_->push_back(Name_ + ":" + std::to_string(E.Message.Command));
    if (E.Message.Command == Clears_) ClearEvent(E);
  }

 private:
  std::vector<std::string>* Log_;
  std::string Name_;
  uint32_t Clears_;
};

TEST_F(Resources, MessagesReachTheApplicationBeforeTheDesktopWindows) {
  std::vector<std::string> log;
  Put(new Listener(&log, "app"));
  TWindow* w = Open(TRect(0, 0, 20, 6));
  auto* inner = new Listener(&log, "window", 3038);
  w->Insert(inner);
  w->Select();
  int info = 0;
  // The answer is the info the event has after it was handled: the view
  // that cleared it puts itself there.
  EXPECT_EQ(AppMessage(evCommand, 169, &info), inner);
  EXPECT_EQ(log, (std::vector<std::string>{"app:3038", "window:3038"}));
  log.clear();
  EXPECT_EQ(AppMessageView(evCommand, 169, &info), w);
  EXPECT_EQ(AppMessage(evCommand, 170, &info), nullptr);
  log.clear();
  // AppCommand: the desktop too (which passes it to its current window),
  // and no number changes.
  EXPECT_EQ(AppCommand(169, &info), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"app:169", "window:169", "window:169"}));
}

// ---------------------------------------------------------------- message windows

TEST_F(Resources, AMessageWindowAppearsOnlyAfterItsStartTime) {
  struct Case {
    const char* Text;
    bool InApp;
  };
  for (const Case c : {Case{"Working", false}, Case{" Working", true}}) {
    SCOPED_TRACE(c.Text);
    TMessageWindow* w = NewMessageWindow(c.Text);
    EXPECT_EQ(w->Size.X, static_cast<int32_t>(std::string_view(c.Text).size()) + 3);
    PollMessageWindow(w);
    EXPECT_EQ(w->Owner, nullptr);
    Con.Clock().Advance(5);
    PollMessageWindow(w);
    EXPECT_EQ(w->Owner, c.InApp ? static_cast<TGroup*>(App) : Desk);
    EXPECT_FALSE(w->Options & ofSelectable);
    EXPECT_EQ(w->Number, 1);
    FreeObject(w);
  }
  PollMessageWindow(nullptr);
  // A text wider than the desktop: the window is as wide as the desktop
  // and the text wraps inside it.
  TMessageWindow* wide = OpenMessageWindow(std::string(100, 'x'));
  EXPECT_EQ(wide->Owner, Desk);
  EXPECT_EQ(wide->Origin.X, 0);
  EXPECT_EQ(wide->Size.X, 80);
  EXPECT_EQ(Glyphs(1, 10, 78), std::string(78, 'x'));
  EXPECT_EQ(Glyphs(1, 11, 24), std::string(22, 'x') + "  ");
  TMessageWindow* fixed = ShowMessageWindow("Copying");
  EXPECT_EQ(fixed->Owner, Desk);
  EXPECT_EQ(fixed->Size.X, 29);
  EXPECT_EQ(fixed->Number, 0);
  FreeObject(fixed);
  FreeObject(wide);
}

}  // namespace
}  // namespace qor
