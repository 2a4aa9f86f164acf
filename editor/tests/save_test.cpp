// Saving: byte-exact round trips of random files in every mode, code page
// and line end; what a failed or killed save leaves; modes, owners, links
// and backups; the edge cases of the saving routines; the read-only
// question; encrypted texts; block files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "codecs/base64.h"
#include "codecs/twofish.h"
#include "core/arrays.h"
#include "core/streams.h"
#include "core/tests/filesteps.h"
#include "editor/save.h"
#include "editor/savestream.h"
#include "editor/tests/filekit.h"
#include "platform/faults.h"
#include "shell/base/seams.h"

namespace qor {
namespace {

using V = std::vector<std::string>;

constexpr uint32_t kLineModeBit = 1u << 12;  // OptionsE
constexpr uint32_t kBackupBit = 1u << 0;     // Options

class Saving : public test::EditorFiles {
 protected:
  // Host names in the directory but the ones given.
  std::vector<std::string> Others(std::initializer_list<std::string> Known) const {
    std::vector<std::string> out;
    for (const std::string& n : test::HostDirNames(Dir))
      if (std::find(Known.begin(), Known.end(), n) == Known.end()) out.push_back(n);
    return out;
  }
  // A view of Name, read, with its second line changed.
  TEditor* Changed(std::string_view Name, std::string_view NewSecond = "NEW") {
    TEditor* e = Open(Name, kCpDos, 1);
    e->SetLine(1, NewSecond);
    return e;
  }
  static struct stat Stat(const std::string& Host) {
    struct stat st {};
    EXPECT_EQ(lstat(Host.c_str(), &st), 0) << Host;
    return st;
  }
};

// Random bytes that hold every kind of line end, NULs, 0x1A, bytes that
// are no UTF-8 and a line of 100,000 bytes.
std::string RandomText(uint32_t Seed) {
  static const std::string kPieces[] = {"\r", "\n", "\r\n", std::string(1, '\0'), "\x1A", "\xFF\xFE", "\xC3\x28",
                                        "word", " ", "\t", "\x80\xE0\xF0", "\r\r\n", "\n\r"};
  std::mt19937 random(Seed);
  std::string s;
  for (int i = 0; i < 3000; ++i) {
    s += kPieces[random() % std::size(kPieces)];
    if (i == 1500) s += std::string(100000, static_cast<char>('a' + Seed % 26));
  }
  return s;
}

TEST_F(Saving, RandomFilesComeBackByteForByte) {
  for (uint32_t mode : {0u, kLineModeBit}) {
    EditorDefaults.OptionsE = (EditorDefaults.OptionsE & ~kLineModeBit) | mode;
    for (int32_t lineEnd = 1; lineEnd <= 3; ++lineEnd)
      for (int32_t codePage = 1; codePage <= 7; ++codePage) {
        const std::string text = RandomText(static_cast<uint32_t>(lineEnd * 10 + codePage));
        Put("r", text);
        Owned<TEditor> e(Open("r", codePage, lineEnd));
        ASSERT_EQ(e->FileLoaded, 1);
        ASSERT_EQ(SaveEditorFile(*e, true, true, false, false), 10u);
        ASSERT_EQ(Get("r"), text) << "mode " << mode << " line end " << lineEnd << " code page " << codePage;
      }
  }
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(Others({"r"}).empty());
}

TEST_F(Saving, AFailedSaveLeavesTheOldFileAndSaysSo) {
  const struct {
    os::FaultCall Call;
    int Errno;
  } kFaults[] = {
      {os::FaultCall::Open, EACCES},   // the new file cannot be made
      {os::FaultCall::Write, ENOSPC},  // no room for the text
      {os::FaultCall::Flush, EIO},     // it does not reach the disk
      {os::FaultCall::Replace, EIO},   // it cannot take the old one's place
  };
  for (const auto& f : kFaults) {
    Put("f", "one\r\ntwo\r\n");
    Owned<TEditor> e(Changed("f"));
    Boxes().clear();
    Answers() = {11};
    os::FailNextCalls(f.Call, f.Errno, 1);
    EXPECT_EQ(SaveEditorFile(*e, false, true, false, false), 11u) << static_cast<int>(f.Call);
    os::ClearInjectedFaults();
    EXPECT_EQ(Get("f"), "one\r\ntwo\r\n");
    EXPECT_EQ(e->Modified, 1);
    ASSERT_EQ(BoxTexts(), (V{"T43|T:\\f"}));
    EXPECT_EQ(Boxes()[0].Options, 0x10101u);
    EXPECT_TRUE(Others({"f"}).empty()) << static_cast<int>(f.Call);
    // The box's Retry is the caller's to repeat; without a fault it works.
    Answers() = {12};
    os::FailNextCalls(f.Call, f.Errno, 1);
    EXPECT_EQ(SaveEditorFile(*e, false, false, false, false), 12u);
    os::ClearInjectedFaults();
    EXPECT_EQ(Boxes().back().Options, 0x10501u);
    EXPECT_EQ(SaveEditorFile(*e, false, false, false, false), 10u);
    EXPECT_EQ(Get("f"), "one\r\nNEW\r\n");
    EXPECT_EQ(e->Modified, 0);
  }
}

TEST_F(Saving, ASaveKilledAtEveryStepLeavesTheOldOrTheNewFile) {
  for (bool backup : {false, true}) {
    std::size_t steps = 0;
    test::KillAtEveryStep(
        [&] {
          EditorDefaults.Options = backup ? EditorDefaults.Options | kBackupBit : EditorDefaults.Options & ~kBackupBit;
          Put("note.txt", "one\r\ntwo\r\n");
          unlink(Host("note.BAK").c_str());
        },
        [&] {
          Owned<TEditor> e(Changed("note.txt"));
          SaveEditorFile(*e, false, true, false, false);
        },
        [&](const std::string& Step) {
          const std::string now = Get("note.txt");
          EXPECT_TRUE(now == "one\r\ntwo\r\n" || now == "one\r\nNEW\r\n") << Step;
        },
        steps);
    EXPECT_EQ(steps, backup ? 3u : 2u);
  }
}

TEST_F(Saving, ModeOwnerAndGroupStay) {
  Put("f", "one\r\ntwo\r\n");
  ASSERT_EQ(chmod(Host("f").c_str(), 0640), 0);
  // Only the super-user can give a file to somebody else.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(Host("f").c_str(), 65534, 65534), 0);
  }
  const struct stat before = Stat(Host("f"));
  Owned<TEditor> e(Changed("f"));
  ASSERT_EQ(SaveEditorFile(*e, false, true, false, false), 10u);
  const struct stat after = Stat(Host("f"));
  EXPECT_NE(after.st_ino, before.st_ino) << "a new file took the old one's place";
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(Get("f"), "one\r\nNEW\r\n");
}

TEST_F(Saving, ALinkStaysALinkAndHardLinksSeeTheNewText) {
  Put("target.txt", "one\r\ntwo\r\n");
  ASSERT_EQ(symlink("target.txt", Host("link.txt").c_str()), 0);
  Owned<TEditor> l(Changed("link.txt", "VIA LINK"));
  ASSERT_EQ(SaveEditorFile(*l, false, true, false, false), 10u);
  EXPECT_TRUE(S_ISLNK(Stat(Host("link.txt")).st_mode));
  EXPECT_EQ(Get("target.txt"), "one\r\nVIA LINK\r\n");

  Put("a", "one\r\ntwo\r\n");
  ASSERT_EQ(link(Host("a").c_str(), Host("b").c_str()), 0);
  const ino_t inode = Stat(Host("a")).st_ino;
  Owned<TEditor> a(Changed("a"));
  ASSERT_EQ(SaveEditorFile(*a, false, true, false, false), 10u);
  EXPECT_EQ(Stat(Host("a")).st_ino, inode);
  EXPECT_EQ(Get("b"), "one\r\nNEW\r\n");
  // Written in place, a failed write puts the old contents back.
  a->SetLine(0, "longer than it was before");
  Answers() = {11};
  os::FailNextCalls(os::FaultCall::Write, ENOSPC, 1);
  EXPECT_EQ(SaveEditorFile(*a, false, true, false, false), 11u);
  os::ClearInjectedFaults();
  EXPECT_EQ(Get("b"), "one\r\nNEW\r\n");
  EXPECT_TRUE(Others({"target.txt", "link.txt", "a", "b"}).empty());
}

TEST_F(Saving, BackupsOfTheOldText) {
  EditorDefaults.Options |= kBackupBit;
  Put("note.txt", "v1");
  Owned<TEditor> e(Open("note.txt", kCpDos, 1));
  for (const char* next : {"v2", "v3"}) {
    const std::string was = Get("note.txt");
    e->SetLine(0, next);
    ASSERT_EQ(SaveEditorFile(*e, false, true, false, false), 10u);
    EXPECT_EQ(Get("note.BAK"), was);
    EXPECT_EQ(Get("note.txt"), next);
  }
  // A file named as its own backup gets none.
  Put("x.BAK", "old");
  Owned<TEditor> x(Open("x.BAK", kCpDos, 1));
  x->SetLine(0, "new");
  ASSERT_EQ(SaveEditorFile(*x, false, true, false, false), 10u);
  EXPECT_EQ(Get("x.BAK"), "new");
  // A file written in place keeps its copy of the old text as the backup.
  Put("h.txt", "old");
  ASSERT_EQ(link(Host("h.txt").c_str(), Host("h2.txt").c_str()), 0);
  Owned<TEditor> h(Open("h.txt", kCpDos, 1));
  h->SetLine(0, "new");
  ASSERT_EQ(SaveEditorFile(*h, false, true, false, false), 10u);
  EXPECT_EQ(Get("h.BAK"), "old");
  EXPECT_EQ(Get("h2.txt"), "new");
  EXPECT_TRUE(Others({"note.txt", "note.BAK", "x.BAK", "h.txt", "h2.txt", "h.BAK"}).empty());
}

TEST_F(Saving, TheSavingRoutinesEdgeCases) {
  // A text without a name goes through the name dialog.
  Owned<TEditor> untitled(test::NewEditor({"x"}, "Untitled.TXT"));
  untitled->Modified = 1;
  EXPECT_EQ(SaveEditorFile(*untitled, false, true, false, false), 11u);
  EXPECT_EQ(Dialogs(), (V{"Untitled.TXT|T40|T41|17|115"}));
  // Nothing to do.
  Owned<TEditor> same(test::NewEditor({"x"}, "T:\\SAME.TXT"));
  EXPECT_EQ(SaveEditorFile(*same, false, true, false, false), 11u);
  EXPECT_TRUE(Others({}).empty());
  // A final line end, and none more for a text that ends in one.
  Owned<TEditor> word(test::NewEditor({"a", "word"}, "T:\\WORD.TXT"));
  word->FinalLineEnd = 1;
  ASSERT_EQ(SaveEditorFile(*word, true, true, false, false), 10u);
  EXPECT_EQ(Get("WORD.TXT"), "a\r\nword\r\n");
  EXPECT_EQ(test::LinesOf(*word), (V{"a", "word", ""}));
  ASSERT_EQ(SaveEditorFile(*word, true, true, false, false), 10u);
  EXPECT_EQ(Get("WORD.TXT"), "a\r\nword\r\n");
  // Three blank lines at the end leave one.
  Owned<TEditor> blank(test::NewEditor({"a", "", " ", ""}, "T:\\BLANK.TXT"));
  blank->TabsOnSave = 1;
  ASSERT_EQ(SaveEditorFile(*blank, true, true, false, false), 10u);
  EXPECT_EQ(Get("BLANK.TXT"), "a\r\n");
  EXPECT_EQ(test::LinesOf(*blank), (V{"a", ""}));
  // Mixed line ends are written as the NewLine default, which the view
  // takes.
  EditorDefaults.NewLine = 2;
  Owned<TEditor> mixed(test::NewEditor({"a", "b"}, "T:\\MIXED.TXT"));
  mixed->LineEnd = 4;
  ASSERT_EQ(SaveEditorFile(*mixed, true, true, false, false), 10u);
  EXPECT_EQ(Get("MIXED.TXT"), "a\nb");
  EXPECT_EQ(mixed->LineEnd, 3);
  // Saved under a new name that is its own in another case: nothing.
  Put("readme.txt", "old");
  Owned<TEditor> readme(Open("readme.txt", kCpDos, 1));
  Chosen() = "T:\\README.TXT";
  EXPECT_EQ(SaveEditorFileAs(*readme, true, false), 11u);
  EXPECT_EQ(Get("readme.txt"), "old");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Saving, SaveAsToANewAndToAnExistingFile) {
  Owned<TEditor> e(test::NewEditor({"one", "two"}, "T:\\FIRST.TXT"));
  Chosen() = "T:\\second.txt";
  ASSERT_EQ(SaveEditorFileAs(*e, true, false), 10u);
  EXPECT_EQ(Get("second.txt"), "one\r\ntwo");
  EXPECT_EQ(e->FileName, "T:\\second.txt");
  EXPECT_EQ(e->Modified, 0);
  // An existing file: overwritten (12) or appended to (10), or left (11).
  Put("third.txt", "old");
  const struct {
    int32_t Answer;
    uint32_t Result;
    std::string Bytes;
  } kCases[] = {{11, 11, "old"}, {10, 10, "oldone\r\ntwo"}, {12, 10, "one\r\ntwo"}};
  for (const auto& c : kCases) {
    e->FileName = "T:\\FIRST.TXT";
    Chosen() = "T:\\third.txt";
    Boxes().clear();
    Answers() = {c.Answer};
    EXPECT_EQ(SaveEditorFileAs(*e, true, false), c.Result) << c.Answer;
    EXPECT_EQ(Get("third.txt"), c.Bytes) << c.Answer;
    ASSERT_EQ(BoxTexts(), (V{"T514|T:\\third.txt"}));
    EXPECT_EQ(Boxes()[0].Options, 0x12200u);
  }
  // An append that fails cuts the file back to its old length.
  Put("third.txt", "old");
  Answers() = {10, 11};
  os::FailNextCalls(os::FaultCall::Flush, EIO, 1);
  EXPECT_EQ(SaveEditorFileAs(*e, true, false), 11u);
  os::ClearInjectedFaults();
  EXPECT_EQ(Get("third.txt"), "old");
}

TEST_F(Saving, ReadOnlyFilesAreWrittenOnlyWhenConfirmed) {
  Put("ro", "one\r\ntwo\r\n");
  ASSERT_EQ(chmod(Host("ro").c_str(), 0444), 0);
  Owned<TEditor> e(Changed("ro"));
  Answers() = {11};
  EXPECT_EQ(SaveEditorFile(*e, false, true, false, false), 11u);
  EXPECT_EQ(Get("ro"), "one\r\ntwo\r\n");
  ASSERT_EQ(BoxTexts(), (V{"T515|T:\\ro"}));
  EXPECT_EQ(Boxes()[0].Options, 0x10403u);
  Answers() = {10};
  EXPECT_EQ(SaveEditorFile(*e, false, true, false, false), 10u);
  EXPECT_EQ(Get("ro"), "one\r\nNEW\r\n");
  EXPECT_EQ(Stat(Host("ro")).st_mode & 0777, 0444u) << "it stays read-only";
  // Without the confirmation setting it is written at once.
  MiscSetup.ConfirmOptions &= ~0x400;
  e->SetLine(0, "ONE");
  Boxes().clear();
  EXPECT_EQ(SaveEditorFile(*e, false, true, false, false), 10u);
  EXPECT_EQ(Get("ro"), "ONE\r\nNEW\r\n");
  EXPECT_TRUE(Boxes().empty());
  MiscSetup = TMiscSetup();
}

TEST_F(Saving, EncryptedTextsStayEncrypted) {
  TextPassword = "pw";
  Owned<TEditor> e(test::NewEditor({"first", "second", ""}, "T:\\SECRET.TXT"));
  ASSERT_EQ(SaveEditorFile(*e, false, true, false, true), 10u);
  const std::string stored = Get("SECRET.TXT");
  EXPECT_EQ(stored, Base64EncodeStr(TwofishEncryptStr("pw", "first")) + "\r\n" +
                        Base64EncodeStr(TwofishEncryptStr("pw", "second")) + "\r\n");
  EXPECT_EQ(stored.find("first"), std::string::npos);
  // Read with the password, changed, and saved by a plain save while the
  // program's password is another one: still encrypted with its own.
  Owned<TEditor> r(Open("SECRET.TXT", kCpDos, 1, true));
  EXPECT_EQ(test::LinesOf(*r), (V{"first", "second", ""}));
  TextPassword = "other";
  r->SetLine(1, "changed");
  ASSERT_EQ(SaveEditorFile(*r, false, true, false, false), 10u);
  const std::string again = Get("SECRET.TXT");
  EXPECT_EQ(again.substr(0, again.find('\r')), stored.substr(0, stored.find('\r')));
  TextPassword = "pw";
  Owned<TEditor> back(Open("SECRET.TXT", kCpDos, 1, true));
  EXPECT_EQ(test::LinesOf(*back), (V{"first", "changed", ""}));
  // A wrong password reads other bytes; saved, untouched lines keep their
  // stored bytes all the same.
  TextPassword = "wrong";
  Owned<TEditor> wrong(Open("SECRET.TXT", kCpDos, 1, true));
  EXPECT_NE(test::LinesOf(*wrong)[0], "first");
  ASSERT_EQ(SaveEditorFile(*wrong, true, true, false, false), 10u);
  EXPECT_EQ(Get("SECRET.TXT"), again);
  // The password is in no stored form of the view.
  Local<TMemoryStream> m;
  back->Store(m);
  std::string bytes(static_cast<std::size_t>(m.GetSize()), '\0');
  m.Seek(0);
  m.Read(bytes.data(), bytes.size());
  EXPECT_EQ(bytes.find("pw"), std::string::npos);
  // While such a view is shown the crash report leaves the screen out.
  EXPECT_TRUE(ShellSeams.Editor.SecretOnScreen());
  back->Hide();
  wrong->Hide();
  r->Hide();
  e->Hide();
  EXPECT_FALSE(ShellSeams.Editor.SecretOnScreen());
}

TEST_F(Saving, BlockFilesAreInTheEditorsCodePage) {
  const std::string dos = "\x8F\xE0\xA8\xA2\xA5\xE2";  // "Привет" in code page 866
  Owned<TEditor> e(test::NewEditor({}, "T:\\TEXT.TXT"));
  e->Converter->CodePage = kCpWin;
  for (const std::string& l : {"one " + dos, std::string("two"), std::string("three")}) e->InsertLine(-1, l);
  e->Modified = 0;
  e->LineEnd = 1;
  e->BlockStart = {4, 0};
  e->BlockEnd = {3, 1};
  e->BlockVisible = 1;
  Chosen() = "T:\\BLOCK.TXT";
  WriteBlockToFile(*e);
  EXPECT_EQ(Get("BLOCK.TXT"), XlatDosToWin(dos) + "\r\ntwo");
  EXPECT_EQ(Dialogs().back(), "T:\\*.*|T352|T270|17|116");
  // Appended to when asked so.
  Answers() = {10};
  WriteBlockToFile(*e);
  EXPECT_EQ(Get("BLOCK.TXT"), XlatDosToWin(dos) + "\r\ntwo" + XlatDosToWin(dos) + "\r\ntwo");
  // Read back at the cursor as display text.
  Put("BLOCK.TXT", XlatDosToWin(dos) + "\r\nx");
  e->CurPos = {0, 2};
  ReadBlockFromFile(*e);
  EXPECT_EQ(Dialogs().back(), "T:\\*.*|T368|T369|17|116");
  EXPECT_EQ(test::LinesOf(*e), (V{"one " + dos, "two", dos, "xthree"}));
  EXPECT_EQ(e->ColumnBlocks, 0);
  // Onto the edited file itself: nothing.
  Chosen() = "T:\\TEXT.TXT";
  WriteBlockToFile(*e);
  EXPECT_TRUE(Others({"BLOCK.TXT"}).empty());
}

}  // namespace
}  // namespace qor
