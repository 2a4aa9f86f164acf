#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/streams.h"
#include "platform/keycodes.h"
#include "ui/tests/viewkit.h"
#include "ui/views/callbackview.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

using test::Logged;
using test::Probe;
using test::ViewTest;

// ---------------------------------------------------------------- geometry

TEST(CalcBounds, GrowModesFollowTheOwner) {
  struct Case {
    uint8_t Grow;
    TRect Want;
  };
  // The owner grows from 100 x 50 to 120 x 60; the view lies at
  // (10, 10)-(30, 20).
  const Case cases[] = {
      {0, {10, 10, 30, 20}},
      {gfGrowLoX, {30, 10, 30, 20}},
      {gfGrowHiX, {10, 10, 50, 20}},
      {gfGrowLoY, {10, 20, 30, 20}},
      {gfGrowHiY, {10, 10, 30, 30}},
      {gfGrowAll, {30, 20, 50, 30}},
      {gfGrowHiX | gfGrowHiY, {10, 10, 50, 30}},
      // Relative: (I * S + (S - D) div 2) div (S - D).
      {gfGrowAll | gfGrowRel, {12, 12, 36, 24}},
  };
  Local<TGroup> owner(TRect(0, 0, 120, 60));
  for (const Case& c : cases) {
    auto* v = new TView(TRect(10, 10, 30, 20));
    v->GrowMode = c.Grow;
    owner.Insert(v);
    TRect r;
    v->CalcBounds(r, TPoint{20, 10});
    EXPECT_EQ(r, c.Want) << int(c.Grow);
    FreeObject(v);
  }
}

TEST(CalcBounds, WidthIsCutTo511AndHeldInTheSizeLimits) {
  Local<TGroup> owner(TRect(0, 0, 1100, 50));
  auto* v = new TView(TRect(0, 0, 500, 5));
  v->GrowMode = gfGrowHiX | gfGrowHiY;
  owner.Insert(v);
  TRect r;
  v->CalcBounds(r, TPoint{100, 0});
  EXPECT_EQ(r, TRect(0, 0, 511, 5));
  // The height is not cut, but kept within the owner's size.
  v->CalcBounds(r, TPoint{0, 100});
  EXPECT_EQ(r, TRect(0, 0, 500, 50));
  // An owner that was 0 wide has nothing to scale from: the edge moves.
  v->GrowMode = gfGrowAll | gfGrowRel;
  owner.Size.X = 20;
  v->SetBounds(TRect(0, 0, 0, 5));
  v->CalcBounds(r, TPoint{20, 0});
  EXPECT_EQ(r, TRect(20, 0, 20, 5));
}

// ---------------------------------------------------------------- events

class Events : public ViewTest {
 protected:
  Probe* Add(const char* Name, uint32_t Options, const TRect& R = TRect(0, 0, 5, 1)) {
    auto* p = new Probe(R, 'p', 0x1F, &Log, Name);
    p->Options |= Options;
    p->EventMask |= evBroadcast;
    App->InsertBefore(p, nullptr);  // in order: the first added is frontmost
    return p;
  }
  std::string Order() {
    std::string s;
    for (const Logged& l : Log) s += l.Who + std::to_string(l.Phase) + " ";
    return s;
  }
  std::vector<Logged> Log;
};

TEST_F(Events, FocusedEventsRunPreProcessCurrentPostProcess) {
  Add("post", ofPostProcess);
  Add("both", ofPreProcess | ofPostProcess);
  auto* cur = Add("cur", ofSelectable);
  Add("pre", ofPreProcess);
  cur->Select();
  Log.clear();  // the focus broadcasts
  TEvent e;
  e.What = evKeyDown;
  e.Key.KeyCode = os::kbEnter;
  App->HandleEvent(e);
  EXPECT_EQ(Order(), "both1 pre1 cur0 post2 both2 ");
  // A pre-process view that clears the event keeps it from the others.
  Log.clear();
  static_cast<Probe*>(App->At(2))->Clears = true;
  e.What = evCommand;
  e.Message.Command = 1000;
  App->HandleEvent(e);
  EXPECT_EQ(Order(), "both1 ");
  EXPECT_EQ(e.What, evNothing);
}

TEST_F(Events, BroadcastsStopAtTheFirstViewThatClearsThem) {
  auto* disabled = Add("disabled", ofPreProcess);
  disabled->State |= sfDisabled;
  Add("clears", 0)->Clears = true;
  Add("never", 0);
  void* r = Message(App, evBroadcast, 2000, nullptr);
  EXPECT_EQ(Order(), "disabled0 clears0 ");
  EXPECT_EQ(r, App->At(2));
  // A disabled view gets no focused events.
  Log.clear();
  TEvent e;
  e.What = evKeyDown;
  App->HandleEvent(e);
  EXPECT_EQ(Order(), "");
}

TEST_F(Events, MouseMovesReachViewsWhoseMaskLacksTheMouse) {
  auto* p = Add("p", 0, TRect(10, 5, 20, 8));
  p->EventMask = evKeyDown;
  TEvent e;
  e.What = evMouseDown;
  e.Mouse.Where = {12, 6};
  App->HandleEvent(e);
  EXPECT_EQ(Order(), "");
  e.What = evMouseMove;
  App->HandleEvent(e);
  EXPECT_EQ(Order(), "p0 ");
  // Outside every view nobody gets it.
  Log.clear();
  e.Mouse.Where = {30, 6};
  App->HandleEvent(e);
  EXPECT_EQ(Order(), "");
}

TEST_F(Events, MessageAnswersTheViewThatClearedIt) {
  auto* p = Add("p", 0);
  int info = 0;
  EXPECT_EQ(Message(p, evCommand, 3000, &info), nullptr);  // seen but not cleared
  p->Clears = true;
  EXPECT_EQ(Message(p, evCommand, 3000, &info), p);
  EXPECT_EQ(Message(nullptr, evCommand, 3000, &info), nullptr);
}

TEST_F(Events, FocusAsksTheCurrentViewToLetGo) {
  struct Refusing : Probe {
    using Probe::Probe;
    bool Valid(uint32_t Command) override { return Command != cmReleasedFocus; }
  };
  auto* line = new Refusing(TRect(0, 0, 5, 1), 'l');
  line->Options |= ofSelectable | ofValidate;
  Put(line)->Select();
  auto* other = Add("other", ofSelectable, TRect(0, 2, 5, 3));
  EXPECT_FALSE(other->Focus());
  EXPECT_EQ(App->Current, line);
  EXPECT_FALSE(other->GetState(sfSelected));
  line->Options &= ~ofValidate;
  EXPECT_TRUE(other->Focus());
  EXPECT_EQ(App->Current, other);
  EXPECT_TRUE(other->GetState(sfFocused));
  EXPECT_EQ(line->State & (sfFocused | sfSelected), 0u);
}

TEST_F(Events, DirectionKeysOfADialogPickTheNearestControl) {
  struct Dialog : TGroup {
    using TGroup::TGroup;
    int32_t GetKind() override { return kDialogTypeNumber; }
  };
  auto* d = Put(new Dialog(TRect(0, 0, 60, 20)));
  auto control = [&](int X, int Y) {
    auto* p = new Probe(TRect(X, Y, X + 2, Y + 1), 'c');
    p->Options |= ofSelectable;
    d->InsertBefore(p, nullptr);
    return p;
  };
  auto* from = control(5, 5);
  auto* diagonal = control(15, 6);  // 100 + 6.05
  auto* below = control(5, 8);      // 54.46
  auto* tie = control(5, 8);        // as near as the one found first
  (void)tie;
  from->Select();
  TEvent e;
  e.What = evKeyDown;
  e.Key.KeyCode = os::kbAltDown;
  d->HandleEvent(e);
  EXPECT_EQ(e.What, evNothing);
  EXPECT_EQ(d->Current, below);
  e.What = evKeyDown;
  e.Key.KeyCode = os::kbAltRight;  // from (5, 8): only the diagonal one
  d->HandleEvent(e);
  EXPECT_EQ(d->Current, diagonal);
}

// ---------------------------------------------------------------- modal runs

// A modal box: Enter ends it with cmOK, Esc with cmCancel; it may refuse
// the first ending command, and it disables a command while it runs.
class Box : public TGroup {
 public:
  explicit Box(const TRect& R) : TGroup(R) {}
  void HandleEvent(TEvent& E) override {
    TGroup::HandleEvent(E);
    if (E.What == evKeyDown) {
      TCommandBits off;
      off.Add(200);
      DisableCommands(off);
      if (E.Key.KeyCode == os::kbEnter) EndModal(cmOK);
      if (E.Key.KeyCode == os::kbEsc) EndModal(cmCancel);
      ClearEvent(E);
    } else if (E.What == evBroadcast && E.Message.Command == cmModalDone) {
      ++Done60;
    }
  }
  bool Valid(uint32_t Command) override {
    ++ValidCalls;
    EXPECT_EQ(EndState, Command);
    return !(Command == cmOK && Refusals-- > 0);
  }
  int Refusals = 0;
  int ValidCalls = 0;
  int Done60 = 0;
};

class Modal : public ViewTest {};

TEST_F(Modal, ExecViewRunsTheViewAndRestoresCommands) {
  Box box(TRect(10, 5, 40, 15));
  Con.Key(10, os::PcKey::A);
  Con.Key(20, os::PcKey::Enter);
  ASSERT_TRUE(CommandEnabled(200));
  EXPECT_EQ(App->ExecView(&box), cmOK);
  EXPECT_TRUE(CommandEnabled(200));  // commands 0-255 come back
  EXPECT_EQ(box.Done60, 1);
  EXPECT_EQ(box.Owner, nullptr);     // inserted for the run only
  EXPECT_FALSE(box.GetState(sfModal | sfSelected));
  EXPECT_EQ(Framework.TopView, nullptr);
  EXPECT_EQ(Framework.ModalDepth, 0);
  box.Done(false);
}

TEST_F(Modal, ARefusedEndKeepsTheLoopGoing) {
  Box box(TRect(10, 5, 40, 15));
  box.Refusals = 1;
  Con.Key(10, os::PcKey::Enter);
  Con.Key(20, os::PcKey::Enter);
  EXPECT_EQ(App->ExecView(&box), cmOK);
  EXPECT_EQ(box.ValidCalls, 2);
  EXPECT_TRUE(Con.ScriptDone());
  // Cancelled: no broadcast 60.
  Con.Key(100, os::PcKey::Esc);
  EXPECT_EQ(App->ExecView(&box), cmCancel);
  EXPECT_EQ(box.Done60, 1);
  EXPECT_EQ(App->ExecView(nullptr), cmCancel);
  box.Done(false);
}

// Scripted keys and mouse drive a group of views on the headless console.
TEST_F(Modal, ADialogOfViewsIsDrivenByKeysAndMouse) {
  std::vector<Logged> log;
  auto* box = new Box(TRect(10, 5, 40, 15));
  auto* first = new Probe(TRect(1, 1, 10, 2), '1', 0x1F, &log, "first");
  auto* second = new Probe(TRect(1, 3, 10, 4), '2', 0x1F, &log, "second");
  auto* clicky = new Probe(TRect(1, 5, 10, 6), '3', 0x1F, &log, "clicky");
  for (Probe* p : {first, second, clicky}) {
    p->Options |= ofSelectable;
    box->InsertBefore(p, nullptr);
  }
  clicky->Options |= ofFirstClick;
  struct Tabbing : TView {
    Tabbing() : TView(TRect()) { Options |= ofPostProcess; }
    void HandleEvent(TEvent& E) override {
      if (E.What == evKeyDown && E.Key.KeyCode == os::kbTab) {
        Owner->SelectNext(true);
        ClearEvent(E);
      }
    }
  };
  box->Insert(new Tabbing);
  ReinitMouse();
  Con.Key(10, os::PcKey::Tab);                  // to the second view
  Con.Key(600, os::PcKey::X);                   // the second view sees it
  Con.Mouse(700, 12, 6, os::kMouB1);            // click on the first: focus only
  Con.Mouse(710, 12, 6, 0);
  Con.Mouse(1000, 12, 10, os::kMouB1);          // click on the first-click view: handled too
  Con.Mouse(1010, 12, 10, 0);
  Con.Key(1500, os::PcKey::Enter);
  EXPECT_EQ(App->ExecView(box), cmOK);
  std::string seen;
  for (const Logged& l : log)
    if (l.What != evMouseUp) seen += l.Who + "/" + std::to_string(l.What) + " ";
  EXPECT_EQ(seen, "first/32 second/32 clicky/1 clicky/32 ");
  EXPECT_EQ(box->Current, clicky);
  // The box is on the screen while it runs; its views drew themselves.
  EXPECT_EQ(Con.CharAt(11, 6), '1');
  EXPECT_EQ(Con.CharAt(11, 10), '3');
  FreeObject(box);
}

TEST_F(Modal, KeysMoveAndSizeADraggedView) {
  auto* v = Put(new Probe(TRect(10, 5, 20, 8), 'd'));
  const TRect limits = App->GetExtent();
  TEvent start;
  start.What = evCommand;
  start.Message.Command = cmResize;
  Con.Key(10, os::PcKey::Right);                    // moves
  Con.Key(400, os::PcKey::Right, os::kModShift);    // grows
  Con.Key(800, os::PcKey::Down, os::kModCtrl);      // moves by four rows
  Con.Key(1200, os::PcKey::Enter);
  v->DragView(start, dmDragMove | dmDragGrow, limits, TPoint{1, 1}, TPoint{80, 25});
  EXPECT_EQ(v->GetBounds(), TRect(11, 9, 22, 12));
  EXPECT_FALSE(v->GetState(sfDragging));
  EXPECT_EQ(Con.CharAt(21, 9), 'd');
  // Esc puts the bounds back; a view that may only move does not grow.
  Con.Key(1600, os::PcKey::Right, os::kModShift);
  Con.Key(2000, os::PcKey::Left);
  Con.Key(2400, os::PcKey::Esc);
  v->DragView(start, dmDragMove, limits, TPoint{1, 1}, TPoint{80, 25});
  EXPECT_EQ(v->GetBounds(), TRect(11, 9, 22, 12));
}

// ---------------------------------------------------------------- streams

// A view that refers to a sibling.
class LinkView : public TView {
 public:
  explicit LinkView(const TRect& R) : TView(R) {}
  explicit LinkView(LoadTag) : TView(kLoadTag) {}
  void Load(TStream& S) override {
    TView::Load(S);
    GetPeerViewPtr(S, Peer);
  }
  void Store(TStream& S) override {
    TView::Store(S);
    PutPeerViewPtr(S, Peer);
  }
  TView* Peer = nullptr;
};

TStreamRec RLinkView = StreamRec<LinkView>(60001);

class GroupStream : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    RegisterType(RLinkView);
  }
  static std::string Bytes(TMemoryStream& S) {
    std::string b(static_cast<std::size_t>(S.GetSize()), '\0');
    S.Seek(0);
    S.Read(b.data(), b.size());
    return b;
  }
};

TEST_F(GroupStream, PeerReferencesAndUnstoredViewsRoundTrip) {
  Local<TGroup> g(TRect(0, 0, 40, 10));
  auto* skipped = new TView(TRect(0, 0, 1, 1));
  skipped->Options |= ofNotStored;
  auto* target = new TView(TRect(1, 1, 5, 2));
  auto* link = new LinkView(TRect(1, 3, 5, 4));
  link->Options |= ofSelectable;
  link->Peer = target;
  for (TView* v : {skipped, target, static_cast<TView*>(link)}) g.InsertBefore(v, nullptr);
  // The stream counts only the stored views; the group holds them all.
  EXPECT_EQ(g.IndexOf(skipped), -1);
  EXPECT_EQ(g.IndexOf(target), 1);
  EXPECT_TRUE(g.ContainsView(skipped));
  EXPECT_FALSE(g.ContainsView(nullptr));
  link->Select();
  link->State |= sfFocused | sfActive | sfExposed;
  Local<TMemoryStream> s1;
  s1.Put(&g);
  ASSERT_EQ(s1.Status, stOk);
  const std::string first = Bytes(s1);
  // The group's type number, the view's 46 bytes, the count 2 (one view not stored), the
  // two views.
  ASSERT_GT(first.size(), 54u);
  EXPECT_EQ(first.substr(50, 4), std::string("\x02\x00\x00\x00", 4));
  // The link's reference to the first stored view, then the current one.
  EXPECT_EQ(first.substr(first.size() - 8), std::string("\x01\x00\x00\x00\x02\x00\x00\x00", 8));

  s1.Seek(0);
  auto* loaded = s1.GetAs<TGroup>();
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(s1.Status, stOk);
  auto* again = dynamic_cast<LinkView*>(loaded->At(2));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Peer, loaded->At(1));
  EXPECT_EQ(loaded->Current, again);
  // The focused, selected, active and exposed bits are not stored.
  EXPECT_EQ(again->State & (sfFocused | sfActive | sfExposed), 0u);
  Local<TMemoryStream> s2;
  s2.Put(loaded);
  EXPECT_EQ(Bytes(s2), first);
  FreeObject(loaded);
}

// A stream whose first subview reads as nil: references count by the
// position in the stream, not by the place in the ring.
TEST_F(GroupStream, ReferencesSurviveASubviewThatReadsAsNil) {
  struct Fixed : TPeerViewLinks {
    int32_t PeerIndex(TView*) override { return 2; }
    void AddFixup(int32_t, const TPeerFixup&) override {}
  } fixed;
  Local<TGroup> shape(TRect(0, 0, 40, 10));
  TView target(TRect(1, 1, 5, 2));
  LinkView link(TRect(1, 3, 5, 4));
  link.Peer = &target;
  Local<TMemoryStream> s;
  s.WriteNum<int32_t>(TGroup::TypeNumber);
  shape.TView::Store(s);
  s.WriteNum<int32_t>(3);
  s.WriteNum<int32_t>(0);  // nil
  s.Put(&target);
  Framework.PeerLinks = &fixed;
  s.Put(&link);
  Framework.PeerLinks = nullptr;
  s.WriteNum<int32_t>(3);  // the current view: the link
  s.Seek(0);
  auto* g = s.GetAs<TGroup>();
  ASSERT_NE(g, nullptr);
  auto* l = dynamic_cast<LinkView*>(g->At(2));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Peer, g->At(1));
  EXPECT_EQ(g->Current, l);
  FreeObject(g);
  target.Done(false);
  link.Done(false);
}

TEST_F(GroupStream, ADamagedCountIsAReadError) {
  Local<TGroup> shape(TRect(0, 0, 40, 10));
  Local<TMemoryStream> s;
  s.WriteNum<int32_t>(TGroup::TypeNumber);
  shape.TView::Store(s);
  s.WriteNum<int32_t>(0x7FFFFFFF);
  s.Seek(0);
  TBaseObject* g = s.Get();
  EXPECT_EQ(s.Status, stReadError);
  FreeObject(g);
}

// ---------------------------------------------------------------- timers

class Timers : public ViewTest {};

TEST_F(Timers, AStartedTimerFiresAtTheNextPassThenByItsInterval) {
  struct Ticker : TView {
    Ticker() : TView(TRect()) {}
    void Update() override { ++Updates; }
    int Updates = 0;
  };
  auto* t = new Ticker;
  t->SetTimer(100);
  Con.Clock().Advance(1);
  TimerPass();
  EXPECT_EQ(t->Updates, 1);
  TimerPass();
  EXPECT_EQ(t->Updates, 1);
  Con.Clock().Advance(101);
  TimerPass();
  EXPECT_EQ(t->Updates, 2);
  // A destroyed view leaves the timer list.
  FreeObject(t);
  Con.Clock().Advance(200);
  TimerPass();
  EXPECT_TRUE(Framework.TimerViews.empty());
}

// A view that only follows the settings does not count for the idle wait,
// but is updated by the passes that come; one with slack runs at a pass
// within its slack, so it rides on another view's wake.
TEST_F(Timers, AViewThatDoesNotWakeAndOneWithSlack) {
  struct Ticker : TView {
    explicit Ticker(bool AWakes, int32_t ASlack) : TView(TRect()), Wakes(AWakes), Slack(ASlack) {}
    void Update() override { ++Updates; }
    bool TimerWakes() override { return Wakes; }
    int32_t TimerSlackMs() override { return Slack; }
    bool Wakes;
    int32_t Slack;
    int Updates = 0;
  };
  auto* follower = new Ticker(false, 0);
  follower->SetTimer(36);
  EXPECT_EQ(TimerViewsDueMs(10), -1);
  Con.Clock().Advance(40);
  TimerPass();
  EXPECT_EQ(follower->Updates, 1);
  auto* rider = new Ticker(true, 400);
  rider->SetTimer(1000);
  Con.Clock().Advance(1);
  TimerPass();  // the first pass updates a started timer
  EXPECT_EQ(rider->Updates, 1);
  EXPECT_NEAR(TimerViewsDueMs(10), 1000, 1);
  Con.Clock().Advance(500);
  TimerPass();
  EXPECT_EQ(rider->Updates, 1);
  Con.Clock().Advance(150);  // 350 ms before its time: within its slack
  TimerPass();
  EXPECT_EQ(rider->Updates, 2);
  FreeObject(rider);
  FreeObject(follower);
}

// A redraw of everything reaches the views inside a buffered group, whose
// cells a plain redraw only copies: a changed palette shows there too.
class Redraws : public ViewTest {};

TEST_F(Redraws, RedrawAllDrawsThroughBufferedGroups) {
  auto* g = new TGroup(TRect(0, 0, 10, 2));
  g->Options |= ofBuffered;
  auto* v = new TView(TRect(0, 0, 10, 1));
  g->Insert(v);
  App->Insert(g);
  EXPECT_EQ(Con.AttrAt(0, 0), 0x01);
  App->Palette[0] = '\x1E';
  App->Redraw();
  EXPECT_EQ(Con.AttrAt(0, 0), 0x01) << "the group's cells";
  App->RedrawAll();
  EXPECT_EQ(Con.AttrAt(0, 0), 0x1E);
  FreeObject(g);
}

TEST_F(Timers, ACallbackViewCallsItsProcedure) {
  int calls = 0;
  auto* v = new TCallbackView(50, &calls, [](void* D) { ++*static_cast<int*>(D); });
  Framework.WatchView = v;
  Con.Clock().Advance(1);
  TimerPass();
  Con.Clock().Advance(51);
  TimerPass();
  EXPECT_EQ(calls, 2);
  SetWatchInterval(2);
  EXPECT_EQ(v->TimerInterval, 2u * 1675 / 92 * 60 * 1);
  EnterWatchCheck();
  LeaveWatchCheck();
  LeaveWatchCheck();
  EXPECT_FALSE(WatchCheckRunning());
  FreeObject(v);
  EXPECT_EQ(Framework.WatchView, nullptr);
  EXPECT_TRUE(Framework.TimerViews.empty());
}

}  // namespace
}  // namespace qor
