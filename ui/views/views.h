// Views: the rectangles of character cells that everything visible is
// made of. A view has a place in its owner group (ui/views/groups.h), a state,
// options and an event mask; it handles events, draws itself through the
// clipped writes (ui/views/drawing.cpp), takes part in focus and selection, can
// be dragged, may carry a periodic timer, and stores itself.
#pragma once

#include <cstdint>
#include <string_view>
#include <typeinfo>

#include "core/objects.h"
#include "core/timers.h"
#include "ui/screen/drivers.h"
#include "ui/screen/events.h"
#include "ui/screen/palette.h"

namespace qor {

class TGroup;
class TStream;

// The type numbers of classes of later rooms that the views ask for by
// kind (GetKind, the type number of a view's type); those classes take
// their TypeNumber from these.
inline constexpr int32_t kDialogTypeNumber = 10;
inline constexpr int32_t kListBoxTypeNumber = 16;
inline constexpr int32_t kDropDownListBoxTypeNumber = 44;
inline constexpr int32_t kExtInputLineTypeNumber = 9305;
inline constexpr int32_t kTabViewTypeNumber = 7380;

// State bits.
enum : uint32_t {
  sfVisible = 0x0001,
  sfCursorVis = 0x0002,
  sfCursorIns = 0x0004,
  sfShadow = 0x0008,
  sfActive = 0x0010,
  sfSelected = 0x0020,
  sfFocused = 0x0040,
  sfDragging = 0x0080,
  sfDisabled = 0x0100,
  sfModal = 0x0200,
  sfExposed = 0x0800,
  sfLinked = 0x1000,   // has a linked companion; a window: minimised
  sfNoDraw = 0x2000,   // drawing suspended while the view animates
  sfBlockCursor = 0x8000,
};

// Option bits of views and groups.
enum : uint32_t {
  ofSelectable = 0x00001,
  ofTopSelect = 0x00002,
  ofFirstClick = 0x00004,
  ofFramed = 0x00008,
  ofPreProcess = 0x00010,
  ofPostProcess = 0x00020,
  ofBuffered = 0x00040,
  ofTileable = 0x00080,
  ofCenterX = 0x00100,
  ofCenterY = 0x00200,
  ofCentered = 0x00300,
  ofValidate = 0x00400,
  ofCurrentLayout = 0x01000,  // stored in the current layout (dialogs, input lines)
  ofOlderLayout = 0x02000,
  ofNotStored = 0x08000,
  ofModalSelectable = 0x20000,
  ofExtraValue = 0x2000000,
};

// GrowMode bits.
enum : uint8_t {
  gfGrowLoX = 0x01,
  gfGrowLoY = 0x02,
  gfGrowHiX = 0x04,
  gfGrowHiY = 0x08,
  gfGrowAll = 0x0F,
  gfGrowRel = 0x10,
  gfAnimated = 0x20,
};

// DragMode bits.
enum : uint8_t {
  dmDragMove = 0x01,
  dmDragGrow = 0x02,
  dmLimitLoX = 0x10,
  dmLimitLoY = 0x20,
  dmLimitHiX = 0x40,
  dmLimitHiY = 0x80,
  dmLimitAll = 0xF0,
};

// CalcBounds keeps views at most this many columns wide.
inline constexpr int32_t kMaxViewWidth = 511;
// Geometry read from a stream is kept to what a screen can have: widths
// up to kMaxViewWidth, heights up to kMaxViewHeight, origins and cursor
// positions within -kMaxViewCoord .. kMaxViewCoord (screen coordinates
// are 16 bits wide). No drawing, buffer or loop then depends on a stored
// number beyond these, and sums of them cannot overflow.
inline constexpr int32_t kMaxViewHeight = 511;
inline constexpr int32_t kMaxViewCoord = 0xFFFF;

// A 64-bit result cut to the 32-bit range, for arithmetic on stored
// values (positions, items, steps) that must not overflow.
int32_t Saturate32(int64_t V);
// Stored geometry brought into the range above: a point (an origin or a
// cursor), a size, and a rectangle (its corner as a point, its extent as
// a size).
TPoint StoredPoint(TPoint P);
TPoint StoredSize(TPoint S);
TRect StoredRect(const TRect& R);

inline constexpr uint8_t ErrorAttr = 0xCF;

class TView;
// A filter run by HandleEvent first; true clears the event.
using TEventHook = bool (*)(TView* View, TEvent& Event);

// A row of cells a view builds before it writes it: at least the width
// asked for, so no view width overruns it; at most kMaxViewWidth + 1 cells
// live inline, wider rows take the heap.
class TDrawBuffer {
 public:
  explicit TDrawBuffer(int32_t Width = kMaxViewWidth + 1);
  ~TDrawBuffer();
  TDrawBuffer(const TDrawBuffer&) = delete;
  TDrawBuffer& operator=(const TDrawBuffer&) = delete;
  TDrawCell* Data() { return Cells_; }
  TDrawCell& operator[](int32_t I) { return Cells_[I]; }
  int32_t Width() const { return Width_; }

 private:
  TDrawCell Inline_[kMaxViewWidth + 1] = {};
  TDrawCell* Cells_ = Inline_;
  int32_t Width_ = 0;
};

class TView : public TBaseObject {
 public:
  static constexpr int32_t TypeNumber = 1;
  TGroup* Owner = nullptr;
  TView* Next = nullptr;
  TPoint Origin;
  TPoint Size;
  TPoint Cursor;
  uint8_t GrowMode = 0;
  uint8_t DragMode = 0;
  uint16_t HintCtx = 0;
  uint16_t HelpCtx = 0;
  uint32_t State = 0;
  uint32_t Options = 0;
  uint32_t EventMask = 0;
  TEventTimer Timer;
  uint32_t TimerInterval = 0;
  int32_t ExtraValue = 0;
  int32_t HintRef = 0;
  int32_t HintData = 0;
  TEventHook EventHook = nullptr;

  explicit TView(const TRect& Bounds);
  explicit TView(LoadTag);

  // Hides the view, takes it out of its owner and stops its timer.
  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  virtual void Awaken();
  virtual void CalcBounds(TRect& Bounds, TPoint Delta);
  virtual void ChangeBounds(const TRect& Bounds);
  virtual uint32_t DataSize();
  virtual void Draw();
  virtual void EndModal(uint32_t Command);
  virtual uint32_t Execute();
  virtual void GetData(void* Rec);
  virtual void GetEvent(TEvent& Event);
  virtual uint16_t GetHelpCtx();
  virtual TPalette GetPalette();
  virtual uint16_t GetColor(uint16_t Color);
  virtual void NotifyClose();
  virtual void HandleEvent(TEvent& Event);
  virtual void PutEvent(TEvent& Event);
  virtual void SetData(const void* Rec);
  virtual void SetState(uint32_t AState, bool Enable);
  virtual void SizeLimits(TPoint& Min, TPoint& Max);
  virtual bool Valid(uint32_t Command);
  virtual void Update();
  // Whether the periodic Update must come on time while the program sleeps
  // for input. A view whose Update only follows what events change (the
  // settings, the screen's size) answers false: it runs in the idle pass
  // after each event, and an idle program is not woken for it.
  virtual bool TimerWakes() { return true; }
  // How much earlier than its interval the periodic Update may come, so
  // that it rides on a pass that runs anyway instead of waking the program
  // on its own; 0: on time.
  virtual int32_t TimerSlackMs() { return 0; }
  virtual int32_t GetMouseShape(TEvent& Event);
  virtual int32_t GetKind();
  virtual void Refocus();
  virtual void Center(uint32_t Flags);
  virtual void Activate();
  virtual void RefreshData();
  virtual void BeforeInsert(TView* View);
  virtual void AfterInsert(TView* View);
  virtual void BeforeDelete(TView* View);
  virtual void AfterDelete(TView* View);
  virtual uint16_t GetHintCtx();
  virtual int32_t GetHintRef(int32_t* Data);
  virtual void ResetCursor();
  // The linked companion that Select tells first (sfLinked); none here.
  virtual TView* LinkedView();
  // Whether Data (a record in the GetData layout) differs from the view's
  // data, for the saved-data mark of dialogs: here DataSize bytes compared.
  virtual bool DataDiffers(const void* Data);
  // Questions that views of later rooms answer; no view here is any of
  // these. A paged dialog (the status line then takes help context 8084
  // for it; the input line shows its counter in it)?
  virtual bool IsPagedDialog();
  // A dialog putting its saved data back (list boxes keep their lists)?
  virtual bool IsRestoringData();
  // A dialog comparing its data with the saved copy (controls then read
  // their data without drawing)?
  virtual bool IsComparingData();
  // An open drop-down list (the restore key of dialogs waits while one is
  // open); CloseDropDown closes it.
  virtual bool IsOpenDropDown();
  virtual void CloseDropDown();
  // A history button whose list the name completion opened: its input
  // line keeps the focus meanwhile.
  virtual bool ListOpenedByCompletion();

  // Geometry.
  void SetBounds(const TRect& R);
  void GetBounds(TRect& R) const;
  TRect GetBounds() const;
  void GetExtent(TRect& R) const;
  TRect GetExtent() const;
  void GetClipRect(TRect& R) const;
  void MakeGlobal(TPoint Source, TPoint& Dest) const;
  void MakeLocal(TPoint Source, TPoint& Dest) const;
  bool MouseInView(TPoint Where) const;
  void Locate(TRect& Bounds);
  void MoveTo(int32_t X, int32_t Y);
  void GrowTo(int32_t X, int32_t Y);

  // Visibility and cursor.
  void Show();
  void Hide();
  void ShowCursor();
  void HideCursor();
  void BlockCursor();
  void NormalCursor();
  void SetCursor(int32_t X, int32_t Y);
  bool GetState(uint32_t AState) const { return (State & AState) == AState; }

  // Order and focus.
  void Select();
  bool Focus();
  void MakeFirst();
  void PutInFrontOf(TView* Target);
  TView* NextView() const;
  TView* Prev() const;
  TView* TopView() const;

  // Events.
  void ClearEvent(TEvent& Event);
  void KeyEvent(TEvent& Event, uint32_t Mask);
  bool MouseEvent(TEvent& Event, uint32_t Mask);
  bool CommandEnabled(uint32_t Command) const;
  void DragView(TEvent& Event, uint8_t Mode, const TRect& Limits, TPoint MinSize, TPoint MaxSize);

  // Timers: SetTimer(0) stops, a first non-zero interval starts.
  void SetTimer(uint32_t Interval);
  void SetTimerMinutes(int32_t Minutes);
  void StartTimer();
  void StopTimer();

  // Drawing (ui/views/drawing.cpp).
  void WriteBuf(int32_t X, int32_t Y, int32_t W, int32_t H, const TDrawCell* Buf);
  void WriteLine(int32_t X, int32_t Y, int32_t W, int32_t H, const TDrawCell* Buf);
  void WriteChar(int32_t X, int32_t Y, char C, uint16_t Color, int32_t Count);
  void WriteStr(int32_t X, int32_t Y, std::string_view Str, uint16_t Color);
  void DrawView();
  void DrawShow(TView* LastView);
  void DrawHide(TView* LastView);
  void DrawUnderRect(const TRect& R, TView* LastView);
  void DrawUnderView(bool DoShadow, TView* LastView);
  bool Exposed() const;
  uint8_t MapColor(uint16_t Color);
  uint16_t MapCPair(uint16_t Color);
  uint16_t GetAppColor(uint32_t Color);

 protected:
  // Writes Count cells of Source to row Y from column X through the owner
  // chain: clipped, split around the views in front, shadowed, into every
  // buffer on the way and the screen.
  void WriteViewRow(int32_t X, int32_t Y, int32_t Count, const TDrawCell* Source);
};

// The stream type of V's type, 0 when it has none.
int32_t StreamTypeOf(const TView* V);

// Builds an event (What, Command, InfoPtr) and gives it to Receiver; the
// info pointer of the cleared event (normally the view that handled it),
// or nil when nobody cleared it or Receiver is nil.
void* Message(TView* Receiver, uint32_t What, uint32_t Command, void* InfoPtr);
void* MessageInt(TView* Receiver, uint32_t What, uint32_t Command, int32_t Info);
void* MessageMarked(TView* Receiver, uint32_t What, uint32_t Command, void* InfoPtr, uint32_t Reserved);

// Every timer view whose interval is 0 or whose timer expired (or is due
// within its slack) gets Update and its timer restarted; then the screen is
// brought up to date. Run by the application's idle processing.
void TimerPass();
// The milliseconds until TimerPass has a view to update that wakes the
// program (TimerWakes), 0 when it has one now: EveryPassMs while such a
// view of interval 0 wants every pass; -1 when no view waits for a time.
int32_t TimerViewsDueMs(int32_t EveryPassMs);

// Peer-view references in streams: a view that refers to a sibling stores
// the sibling's 1-based index among the stored subviews of the group being
// stored (0 = nil); loading records the field and fills it once the group
// has read all its subviews. A group (or a tab view handling its pages)
// installs the links for the time it stores or loads.
struct TPeerFixup {
  void* Slot = nullptr;
  void (*Assign)(void* Slot, TView* View) = nullptr;
};

class TPeerViewLinks {
 public:
  virtual ~TPeerViewLinks() = default;
  // Storing: the index of View, 0 when it is nil or not among them.
  virtual int32_t PeerIndex(TView* View) = 0;
  // Loading: F is to receive the view stored at Index.
  virtual void AddFixup(int32_t Index, const TPeerFixup& F) = 0;
};

void PutPeerViewPtr(TStream& S, TView* P);
void GetPeerViewRef(TStream& S, const TPeerFixup& F);
// P := the sibling stored at the index read, once it is known; nil when
// there is none or it is not a T.
template <class T>
void GetPeerViewPtr(TStream& S, T*& P) {
  P = nullptr;
  GetPeerViewRef(S, TPeerFixup{&P, [](void* Slot, TView* V) { *static_cast<T**>(Slot) = dynamic_cast<T*>(V); }});
}

}  // namespace qor
