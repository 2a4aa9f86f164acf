// The minimal application (its queue, idle work and clipboard) and the
// framework's operations on the host seams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/tests/deskkit.h"
#include "ui/screen/seams.h"
#include "ui/views/application.h"

namespace qor {
namespace {

using test::DeskTest;
using test::Logged;
using test::Probe;

// A command event with only its number set, for filling the queue.
TEvent Command(uint32_t C) {
  TEvent e;
  e.What = evCommand;
  e.Message.Command = C;
  return e;
}

class Application : public DeskTest {};

// Sixteen commands, 1001 to 1016, go into fifteen places: 1001 is lost and the rest come out in
// the order they went in.
TEST_F(Application, TheQueueHolds15AndDropsTheOldest) {
  TEvent nothing;
  // An empty event takes no place in the queue.
  App->PutEvent(nothing);
  EXPECT_TRUE(App->QueueEmpty());
  for (uint32_t c = 1; c <= 16; ++c) {
    TEvent e = Command(1000 + c);
    App->PutEvent(e);
  }
  for (uint32_t c = 2; c <= 16; ++c) {
    TEvent e;
    App->GetEvent(e);
    EXPECT_EQ(e.Message.Command, 1000 + c);
  }
  EXPECT_TRUE(App->QueueEmpty());
}

TEST_F(Application, IdleBroadcastsAChangedCommandSet) {
  std::vector<Logged> log;
  auto* p = Put(new Probe(TRect(0, 0, 1, 1), 'p', 0x1F, &log, "p"));
  // Views get only the event classes in their mask; without this bit the probe would log nothing.
  p->EventMask |= evBroadcast;
  // Raised by hand, as a change of the command set would do. The first idle pass broadcasts and
  // lowers it, so the second adds nothing to the log.
  Framework.CommandSetChanged = true;
  UiSeams.Shell.Idle();
  EXPECT_FALSE(Framework.CommandSetChanged);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].What, evBroadcast);
  UiSeams.Shell.Idle();
  EXPECT_EQ(log.size(), 1u);
  FreeObject(p);  // before its log goes
}

// Reading the empty clipboard must overwrite "stale", which shows that the request was answered at
// all. Of the 300 characters put as a long text, a String gets back the first 255, its greatest
// length.
TEST_F(Application, TheClipboardKeepsWhatViewsPutOnIt) {
  String got = "stale";
  Message(App, evCommand, cmClipboardGet, &got);
  EXPECT_EQ(got, "");
  String text = "short text";
  Message(App, evCommand, cmClipboardPut, &text);
  Message(App, evCommand, cmClipboardGet, &got);
  EXPECT_EQ(got, "short text");
  std::string line;
  EXPECT_TRUE(UiSeams.Panels.ClipboardFirstLine(line));
  EXPECT_EQ(line, "short text");
  std::string longer(300, 'L');
  Message(App, evCommand, cmClipboardPutLong, &longer);
  Message(App, evCommand, cmClipboardGet, &got);
  EXPECT_EQ(got, std::string(255, 'L'));
}

// ---------------------------------------------------------------- the seams

// A view whose Valid answers as it is told.
class Picky : public TWindow {
 public:
  // AFreed points to a counter in the test, which can still be read after the view itself is gone.
  Picky(bool AValid, int* AFreed) : TWindow(TRect(0, 0, 20, 6), "Picky", wnNoNumber), Valid_(AValid), Freed_(AFreed) {}
  bool Valid(uint32_t) override { return Valid_; }
  void Done(bool Free) override {
    // Counted before the base call, after which the object may no longer exist.
    ++*Freed_;
    TWindow::Done(Free);
  }
  // Answers at once, so the dialog tests need no scripted keys to end a modal run.
  uint32_t Execute() override { return Answer; }
  uint32_t DataSize() override { return 1; }
  // Writes exactly the one byte DataSize promises; a 'g' in the record proves the data was read
  // back.
  void GetData(void* Rec) override { *static_cast<char*>(Rec) = 'g'; }
  uint32_t Answer = cmOK;

 private:
  bool Valid_;
  int* Freed_;
};

TEST_F(Application, TheDefaultCheckRefusesInvalidViewsAndLowMemory) {
  int freed = 0;
  EXPECT_EQ(DefaultVerifyNewView(nullptr), nullptr);
  // A refused view is also freed by the check, so the caller must not use the pointer it passed
  // in.
  EXPECT_EQ(DefaultVerifyNewView(new Picky(false, &freed)), nullptr);
  EXPECT_EQ(freed, 1);
  auto* fine = new Picky(true, &freed);
  EXPECT_EQ(DefaultVerifyNewView(fine), fine);
  // The same view that just passed is now refused for lack of memory alone, and freed, which
  // brings the count to 2.
  SetMemoryBudget(1000);
  EXPECT_EQ(DefaultVerifyNewView(fine), nullptr);
  EXPECT_EQ(freed, 2);
}

TEST_F(Application, InsertWindowSelectsOrFreesAndRunsTheIdleWork) {
  // Static so that the lambda can reach it without a capture; it keeps its value between runs in
  // one process, hence the reset.
  static int idles;
  idles = 0;
  UiSeams.Shell.Idle = [] { ++idles; };
  int freed = 0;
  TView* w = InsertWindow(new Picky(true, &freed));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(OnDesk(w));
  EXPECT_EQ(Desk->Current, w);
  EXPECT_EQ(InsertWindow(new Picky(false, &freed)), nullptr);
  EXPECT_EQ(freed, 1);
  // One idle pass for each call, the refused window's included.
  EXPECT_EQ(idles, 2);
}

TEST_F(Application, ExecDialogWithDataReadsBackUnlessCancelled) {
  int freed = 0;
  char rec = 'x';
  EXPECT_EQ(ExecDialogWithData(new Picky(true, &freed), &rec), cmOK);
  EXPECT_EQ(rec, 'g');
  rec = 'x';
  auto* cancelled = new Picky(true, &freed);
  cancelled->Answer = cmCancel;
  EXPECT_EQ(ExecDialogWithData(cancelled, &rec), cmCancel);
  EXPECT_EQ(rec, 'x');
  EXPECT_EQ(ExecDialogWithData(new Picky(false, &freed), &rec), cmCancel);
  // One for each dialog, whether it ended with OK, was cancelled or was refused before it ran.
  EXPECT_EQ(freed, 3);
  EXPECT_EQ(ExecDialogWithData(nullptr, &rec), cmCancel);
}

TEST_F(Application, TheSeamsComeBackWithTheFramework) {
  UiSeams.Shell.OperationDepth = [] { return int32_t{3}; };
  UiSeams.Bridge.IsBGWindow = [] { return true; };
  // Puts the default functions back in place of both lambdas, so replaced seams do not outlast a
  // reset.
  ResetFramework();
  EXPECT_EQ(UiSeams.Shell.OperationDepth(), 0);
  EXPECT_FALSE(UiSeams.Bridge.IsBGWindow());
  EXPECT_EQ(UiSeams.Shell.VerifyNewView, &DefaultVerifyNewView);
}

}  // namespace
}  // namespace qor
