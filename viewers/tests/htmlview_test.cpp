// The HTML viewer window on the headless desktop: link targets, following
// links and going back, the title, reloading, the status line, the keys,
// the selection, the searches, copying and the stored form.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/arrays.h"
#include "core/memory.h"
#include "panels/clipboard.h"
#include "platform/keycodes.h"
#include "ui/tests/dialogkit.h"
#include "shell/app/app.h"
#include "shell/base/services.h"
#include "viewers/html/htmlview.h"
#include "viewers/install.h"
#include "viewers/tests/htmlkit.h"

namespace qor {
namespace {

using os::KeyCodeOf;
using os::PcKey;

// Each test gets its own host directory as drive D:, writes its pages there with Page, opens them
// in a real window with Open, and then drives the view by keys, commands or direct calls. The base
// SetUp has to run first. The types are registered because the last test stores windows in a
// stream and loads them back.
class HtmlViewTest : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    RegisterHtmlTypes();
    Dir = test::MakeTempDir("site");
    test::MapDrive('D', Dir);
  }
  // A page of the site (host directory Dir mapped to D:).
  std::string Page(const std::string& Name, std::string_view Html) {
    // Creates each directory on the way to the file: for "a/b/page.html" first Dir/a, then
    // Dir/a/b. The result of mkdir is ignored because an earlier page may have made the directory.
    // A name without a slash skips the loop, as p starts one past the last slash.
    const std::string host = Dir + "/" + Name;
    const std::size_t slash = host.rfind('/');
    for (std::size_t p = Dir.size() + 1; p <= slash; ++p)
      if (host[p] == '/') ::mkdir(host.substr(0, p).c_str(), 0700);
    test::WriteHostFile(host, Html);
    // The caller gets the name as the viewer sees it, such as D:\a\b\page.html, not the host path.
    std::string n = "D:\\" + Name;
    for (char& c : n)
      if (c == '/') c = '\\';
    return n;
  }
  THtmlWindow* Open(const std::string& Name) {
    TRect r;
    Desk->GetExtent(r);
    auto* w = new THtmlWindow(r, Name);
    if (!w->Valid(cmValid)) {
      FreeObject(w);
      return nullptr;
    }
    Desk->Insert(w);
    w->View->GotoPos(false, 0, 0);
    return w;
  }
  static std::vector<std::string> Text(THtmlView* V) {
    std::vector<std::string> t;
    for (int32_t i = 0; i < V->LineCount(); ++i) t.push_back(V->GetLineText(i).str());
    return t;
  }
  std::string Dir;
};

TEST_F(HtmlViewTest, CommandNineteenOpensTheWindowOverTheDesktop) {
  InstallViewerServices();
  ASSERT_NE(ShellServices.Viewers.OpenHtmlViewer, nullptr);
  ShellServices.Viewers.OpenHtmlViewer(Page("p.html", "<TITLE>Hello</TITLE>text"));
  // The service returns no window, so the test picks it up as the desktop's current view.
  auto* w = dynamic_cast<THtmlWindow*>(Desk->Current);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Size.X, Desk->Size.X);
  EXPECT_EQ(w->Size.Y, Desk->Size.Y);
  EXPECT_EQ(Text(w->View), (std::vector<std::string>{"text"}));
  EXPECT_EQ(w->View->Parser->Title.str(), "Hello");
  String name;
  // The command writes its answer into the String passed with it.
  Command(w->View, 3028, &name);
  EXPECT_EQ(name.str(), "HTML View - D:\\p.html");
  EXPECT_EQ(w->GetTitle(34).str(), "HTML View: D:\\p.html");
  // Esc asks the application to close the window.
  EXPECT_TRUE(Key(w->View, os::kbEsc));
  EXPECT_EQ(AppState.PendingEvent.What, evCommand);
  // Esc only posts the close command, so w still exists here and can be compared with InfoPtr. The
  // pending event is shared state and is cleared so that nothing acts on it later.
  EXPECT_EQ(AppState.PendingEvent.Message.Command, cmClose);
  EXPECT_EQ(AppState.PendingEvent.Message.InfoPtr, w);
  AppState.PendingEvent = TEvent();
}

TEST_F(HtmlViewTest, ResolvesLinkTargets) {
  const std::string cur = Page("a/b/page.html", "x");
  Page("a/up.html", "u");
  Page("a/b/dir/index.html", "i");
  Page("a/b/file.html", "f");
  struct {
    const char* Href;
    const char* Want;
  } const cases[] = {
      {"", "D:\\a\\b\\page.html"},
      {"  ../up.html ", "D:\\a\\up.html"},
      {"dir/", "D:\\a\\b\\dir\\index.html"},
      {"http://host.example/path/file.html", "D:\\a\\b\\file.html"},
      {"\\\\server\\share\\file.html", "D:\\a\\b\\file.html"},
      {"/a/up.html", "D:\\a\\up.html"},
      {"D:\\a\\up.html", "D:\\a\\up.html"},
      {"missing/deep/file.html", "D:\\a\\b\\file.html"},
      {"../../../../../up.html", "D:\\a\\b\\up.html"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveHref(c.Href, cur).str(), c.Want) << c.Href;
  EXPECT_EQ(DriveRoot("\\\\srv\\share\\x\\y.html").str(), "\\\\srv\\share");
  EXPECT_EQ(ParentDir("D:\\").str(), "D:");
  // Each part is cut to eight characters and the extension to three.
  EXPECT_EQ(ShortFileName("D:\\longdirectory\\longername.html").str(), "D:\\longdire\\longerna.htm");
  EXPECT_TRUE(IsCurrentFile("d:\\A\\B.HTML", "D:\\a\\b.html"));
}

TEST_F(HtmlViewTest, FollowsLinksAndGoesBack) {
  // "Go " takes columns 0 to 2, so Tab puts the cursor on the link at column 3. View columns count
  // from 0, unlike those in the parser's link records.
  const std::string a = Page("a.html", "<TITLE>First</TITLE>Go <A HREF=\"b.html#two\">there</A> now");
  Page("b.html", "one<P><A NAME=two>two</A>");
  THtmlWindow* w = Open(a);
  ASSERT_NE(w, nullptr);
  THtmlView* v = w->View;
  EXPECT_EQ(w->GetTitle(80).str(), "HTML View: D:\\a.html (1 line)");
  EXPECT_TRUE(Key(v, os::kbTab));
  EXPECT_EQ(v->CursorCol(), 3);
  // The view is drawn before CurrentLink is read or Enter is pressed on a link, here and in the
  // tests below.
  v->Draw();
  ASSERT_NE(v->CurrentLink, nullptr);
  EXPECT_TRUE(Key(v, os::kbEnter));
  // FileName holds the path alone, without the "#two" of the link.
  EXPECT_EQ(PStrView(v->FileName), "D:\\b.html");
  EXPECT_EQ(v->CursorLine(), 0);
  EXPECT_EQ(w->GetTitle(80).str(), "HTML View: D:\\b.html (2 lines)");
  EXPECT_TRUE(Key(v, os::kbBack));
  // Going back restores both the page and the cursor's place on the link that was followed.
  EXPECT_EQ(PStrView(v->FileName), "D:\\a.html");
  EXPECT_EQ(v->CursorCol(), 3);
  // The same link again: one place in the history, not two.
  v->Draw();
  Key(v, os::kbEnter);
  Key(v, os::kbBack);
  EXPECT_EQ(v->History->Count, 1);
  EXPECT_EQ(PStrView(v->History->ItemAt(0)->LinkText), "there");
  // An anchor of the page itself, and one that is missing.
  const std::string c = Page("c.html", "<A HREF=#end>to end</A><P><P><P><A NAME=end>end</A><A HREF=#nowhere>x</A>");
  Page("d.html", "");
  v->OpenFile(c);
  v->GotoPos(false, 0, 0);
  v->Draw();
  Key(v, os::kbEnter);
  EXPECT_EQ(v->CursorLine(), 3);
  // The anchor's line is scrolled to the top of the view, even though the short page would fit
  // without scrolling.
  EXPECT_EQ(v->Delta.Y, 3);
  v->GotoAnchor("nowhere");
  // Origins are relative to the owner, so the screen row of the message is the sum of those of the
  // desktop, the window and the line.
  EXPECT_NE(Con.RowText(Desk->Origin.Y + w->Origin.Y + w->GotoLine->Origin.Y).find("Could not find \"nowhere\"."),
            std::string::npos);
  EXPECT_TRUE(v->MissingAnchor.empty());
}

TEST_F(HtmlViewTest, AFifoOrAMissingTargetGivesTheErrorPage) {
  const std::string fifoHost = Dir + "/pipe.html";
  // A plain blocking open of a FIFO waits until someone writes to it. Nobody does here, so a
  // viewer that opened it that way would hang the test.
  ASSERT_EQ(::mkfifo(fifoHost.c_str(), 0600), 0);
  const std::string a = Page("a.html", "<A HREF=pipe.html>pipe</A> <A HREF=gone.html>gone</A>");
  THtmlWindow* w = Open(a);
  ASSERT_NE(w, nullptr);
  THtmlView* v = w->View;
  v->Draw();
  Key(v, os::kbEnter);
  EXPECT_NE(v->ViewOptions & hvLoadError, 0u);
  // In a window that is already open, a failed load becomes a page of one line that names the
  // file.
  ASSERT_EQ(v->LineCount(), 1);
  EXPECT_NE(v->GetLineText(0).view().find("pipe.html."), std::string_view::npos);
  EXPECT_EQ(w->GetTitle(80).str(), "HTML View: D:\\pipe.html (load error)");
  // On the first opening there is no window but a message.
  Script({{PcKey::Enter}});
  EXPECT_EQ(Open("D:\\nothing.html"), nullptr);
  // The scripted Enter closes the message box; if no box had come up, the key would still be
  // waiting.
  EXPECT_TRUE(Con.ScriptDone());
}

TEST_F(HtmlViewTest, ALoadStopsAtTheMemoryBudget) {
  std::string page;
  // The page has more than 700,000 characters of text, far above the 200,000 bytes allowed beyond
  // what is in use, so the load has to stop part of the way.
  for (int i = 0; i < 20000; ++i) page += "line " + std::to_string(i) + " with some words to fill it up<BR>";
  const std::string name = Page("big.html", page);
  SetMemoryBudget(MemoryInUse() + 200000);
  THtmlWindow* w = Open(name);
  // Lifted before the checks, so that a failing ASSERT does not leave the limit to other tests.
  SetMemoryBudget(-1);
  ASSERT_NE(w, nullptr);
  // The lines read before the stop are kept and shown, and the title marks the page as incomplete.
  EXPECT_GT(w->View->LineCount(), 100);
  EXPECT_LT(w->View->LineCount(), 20000);
  EXPECT_NE(w->GetTitle(80).view().find("(load error)"), std::string_view::npos);
  EXPECT_EQ(w->View->GetLineText(7).str(), "line 7 with some words to fill it up");
}

TEST_F(HtmlViewTest, ReloadKeepsTheCursorAndDropsTheBookmarks) {
  THtmlWindow* w = Open(Page("p.html", "one<P>two<P>three"));
  ASSERT_NE(w, nullptr);
  THtmlView* v = w->View;
  // The arguments after the flag are line and column: the second character of "three".
  v->GotoPos(false, 2, 1);
  Key(v, KeyCodeOf(PcKey::D3, os::kModAlt));
  EXPECT_EQ(int32_t{v->Bookmarks[3].Line}, 2);
  Command(v, 12207);
  EXPECT_EQ(v->CursorLine(), 2);
  EXPECT_EQ(v->CursorCol(), 1);
  // A line of -1 marks an unset bookmark. The cursor outlives the reload, the bookmarks do not.
  EXPECT_EQ(int32_t{v->Bookmarks[3].Line}, -1);
}

TEST_F(HtmlViewTest, TheStatusLineShowsAndTakesItsZones) {
  THtmlWindow* w = Open(Page("p.html", "<A HREF=q.html>link</A> text"));
  ASSERT_NE(w, nullptr);
  THtmlView* v = w->View;
  v->Draw();
  THtmlStatusLine* s = w->StatusLine;
  EXPECT_EQ(s->ZoneAt(0), 0);
  EXPECT_EQ(s->ZoneAt(5), 1);
  // Zones 2 to 4 are placed from the right edge, so their columns are taken from Size.X and hold
  // for any window width.
  EXPECT_EQ(s->ZoneAt(s->Size.X - 20), 2);
  EXPECT_EQ(s->ZoneAt(s->Size.X - 15), 3);
  EXPECT_EQ(s->ZoneAt(s->Size.X - 2), 4);
  const std::string row = Con.RowText(s->Origin.Y + w->Origin.Y + Desk->Origin.Y);
  // The position is shown counting from 1, while CursorLine and CursorCol count from 0.
  EXPECT_NE(row.find(" 1:1 "), std::string::npos) << row;
  EXPECT_NE(row.find("DOS"), std::string::npos) << row;
  EXPECT_NE(row.find("<---------->"), std::string::npos) << row;
  Command(v, 13005);
  Command(v, 17070);
  EXPECT_EQ(int32_t{v->Bookmarks[5].Line}, 0);
  EXPECT_EQ(v->ColumnBlock, 1);
}

TEST_F(HtmlViewTest, MovesAndSelectsByKeys) {
  THtmlWindow* w = Open(Page("p.html", "alpha beta<BR>gamma"));
  ASSERT_NE(w, nullptr);
  THtmlView* v = w->View;
  Key(v, os::kbEnd);
  // End goes behind the last character: "alpha beta" has 10, in columns 0 to 9.
  EXPECT_EQ(v->CursorCol(), 10);
  {
    // Down at the bottom row scrolls by one line.
    std::string page;
    for (int i = 0; i < 60; ++i) page += "l" + std::to_string(i) + "<BR>";
    THtmlWindow* tall = Open(Page("tall.html", page));
    ASSERT_NE(tall, nullptr);
    THtmlView* t = tall->View;
    for (int i = 0; i < t->Size.Y; ++i) Key(t, os::kbDown);
    EXPECT_EQ(t->CursorLine(), t->Size.Y);
    EXPECT_EQ(t->Delta.Y, 1);
    FreeObject(tall);
  }
  Key(v, os::kbCtrlRight);
  // From the end of a line the word step goes on to the first word of the next, and back again the
  // other way.
  EXPECT_EQ(v->CursorLine(), 1);
  EXPECT_EQ(v->CursorCol(), 0);
  Key(v, os::kbCtrlLeft);
  EXPECT_EQ(v->CursorLine(), 0);
  v->GotoPos(false, 0, 2);
  Key(v, os::kbShiftRight);
  EXPECT_TRUE(v->BlockShown());
  Key(v, os::kbShiftLeft);
  // Shrinking the selection back to its starting point leaves no block at all, not an empty one
  // that still shows.
  EXPECT_FALSE(v->BlockShown());
  Key(v, os::kbShiftDown);
  ASSERT_TRUE(v->BlockShown());
  EXPECT_EQ(int32_t{v->BlockRec->StartLine}, 0);
  EXPECT_EQ(int32_t{v->BlockRec->EndLine}, 1);
  Command(v, 21);
  ASSERT_NE(InternalClipboard, nullptr);
  EXPECT_EQ(InternalClipboard->Count, 2);
  EXPECT_EQ(InternalClipboard->GetStr(0), "pha beta");
  EXPECT_EQ(InternalClipboard->GetStr(1), "ga");
}

TEST_F(HtmlViewTest, SearchesWithItsOptions) {
  THtmlWindow* w = Open(Page("p.html", "an is<BR>(is) this<BR>is it<BR>more is"));
  ASSERT_NE(w, nullptr);
  THtmlView* v = w->View;
  // Without hsFromCursor the search starts at the top.
  EXPECT_TRUE(v->Search(hsWholeWords, "is"));
  EXPECT_EQ(v->CursorLine(), 0);
  EXPECT_EQ(v->CursorCol(), 3);
  EXPECT_TRUE(v->Search(hsWholeWords | hsFromCursor, "is"));
  EXPECT_EQ(v->CursorLine(), 1);
  EXPECT_EQ(v->CursorCol(), 1);
  // Inside the selection of lines 1-2: from below nothing, from above its start.
  v->SetBlock(1, 1, 2, 255);
  v->GotoPos(false, 3, 0);
  // Enter closes the message that nothing was found; ScriptDone then shows that it did appear.
  Script({{PcKey::Enter}});
  EXPECT_FALSE(v->Search(hsInBlock | hsFromCursor, "is"));
  EXPECT_TRUE(Con.ScriptDone());
  v->GotoPos(false, 0, 0);
  EXPECT_TRUE(v->Search(hsInBlock, "is"));
  EXPECT_EQ(v->CursorLine(), 1);
  v->ClearBlock();
  Script({{PcKey::Enter}});
  EXPECT_FALSE(v->Search(0, "absent"));
  EXPECT_TRUE(Con.ScriptDone());
  // The incremental search drops a character that finds nothing.
  v->GotoPos(false, 0, 0);
  v->StartQuickSearch();
  for (char c : std::string("mox")) v->QuickSearchKey(static_cast<uint8_t>(c), static_cast<uint8_t>(c));
  EXPECT_EQ(v->QuickText.str(), "mo");
  EXPECT_EQ(v->CursorLine(), 3);
  v->EndQuickSearch();
  EXPECT_EQ(HtmlSearch.Text.str(), "mo");
}

TEST_F(HtmlViewTest, CopiesTheLinkTargetWithoutASelection) {
  THtmlWindow* w = Open(Page("p.html", "<A HREF=\"q.html#part\">link</A>"));
  ASSERT_NE(w, nullptr);
  w->View->Draw();
  Key(w->View, os::kbCtrlIns);
  ASSERT_NE(InternalClipboard, nullptr);
  // The target is copied as written in the page, neither resolved nor checked, so q.html need not
  // exist.
  EXPECT_EQ(InternalClipboard->GetStr(0), "q.html#part");
}

TEST_F(HtmlViewTest, StoredWindowsCutAtEveryLengthLoadOrAreRefused) {
  const std::string a = Page("a.html", "<A HREF=b.html>b</A>");
  Page("b.html", "page b");
  THtmlWindow* w = Open(a);
  ASSERT_NE(w, nullptr);
  w->View->Draw();
  // Following a link first gives the stored window a history entry, so the cuts below also fall
  // inside the history.
  Key(w->View, os::kbEnter);
  Local<TMemoryStream> m;
  m.Put(w);
  const int64_t size = m.GetSize();
  std::string bytes(static_cast<std::size_t>(size), '\0');
  m.Seek(0);
  m.Read(bytes.data(), bytes.size());
  {
    // This has to come before b.html is removed, because a loaded window reads its page again from
    // the file.
    auto whole = StoredAndLoaded(w);
    auto* back = dynamic_cast<THtmlWindow*>(whole.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(PStrView(back->View->FileName), "D:\\b.html");
    EXPECT_EQ(back->View->History->Count, 1);
    EXPECT_EQ(back->View->LineCount(), 1);
  }
  // A page gone since the desktop was saved shows the error page.
  test::WriteHostFile(Dir + "/b.html", "");
  ::unlink((Dir + "/b.html").c_str());
  {
    auto gone = StoredAndLoaded(w);
    auto* back = dynamic_cast<THtmlWindow*>(gone.get());
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back->View->ViewOptions & hvLoadError, 0u);
    EXPECT_TRUE(back->Valid(cmClose));
  }
  // Tries every cut from 0 bytes up to one short of the whole. A cut window may be refused, but if
  // an object does come back, the stream must report no error.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    Local<TMemoryStream> s;
    s.Write(bytes.data(), n);
    s.Seek(0);
    THtmlWindow* p = s.GetAs<THtmlWindow>();
    if (p) {
      EXPECT_EQ(s.Status, stOk) << n;
    }
    FreeObject(p);
  }
}

}  // namespace
}  // namespace qor
