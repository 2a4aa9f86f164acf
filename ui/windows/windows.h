// Windows: groups with a frame, a title, an information text on the bottom
// edge, a number 1-9 from one program-wide mask, a zoom rectangle and an
// icon line that stands for the window while it is minimised. The window
// menu and the icon-line menu are pop-ups of window commands from the
// dialogs file.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/streams.h"
#include "core/strtypes.h"
#include "ui/views/groups.h"

namespace qor {

class TFrame;
class TScrollBar;
class TWindowIconLine;

// Flags of a window.
enum : uint8_t {
  wfMove = 0x01,
  wfGrow = 0x02,
  wfClose = 0x04,
  wfZoom = 0x08,
  wfMinimize = 0x10,  // may be minimised to an icon line
};

// The number argument that gives a window no number.
inline constexpr int32_t wnNoNumber = 255;

// StandardScrollBar options.
enum : uint32_t { sbHorizontal = 0x00, sbVertical = 0x01, sbHandleKeyboard = 0x02 };

// Menu resource objects of the windows.
enum : int32_t { kWindowMenu = 148, kIconLineMenu = 147 };

extern TPoint MinWinSize;

class TWindow : public TGroup {
 public:
  static constexpr int32_t TypeNumber = 7;
  TWindowIconLine* IconLine = nullptr;
  uint8_t Flags = 0;
  TRect ZoomRect;
  int16_t Number = 0;
  int32_t Palette = 0;
  // Small views that descendants place on the frame; not stored.
  TView* FrameControl1 = nullptr;
  TView* FrameControl2 = nullptr;
  TFrame* Frame = nullptr;
  PString Title = nullptr;
  PString Info = nullptr;
  // A list viewer writes its counter into Info.
  uint8_t CounterShown = 0;
  // The window's own information text, saved by the first SetInfo that
  // came while neither flag was set; controls that show a counter or a
  // length in Info put it back when they leave.
  uint8_t OwnInfoSaved = 0;
  String OwnInfo;

  // ANumber wnNoNumber: no number; any other value: the lowest free one
  // (0 when all nine are in use).
  TWindow(const TRect& Bounds, std::string_view ATitle, int32_t ANumber);
  explicit TWindow(LoadTag);
  // Frees the number and the icon line, then the group.
  void Done(bool Free) override;
  // A window stored without a frame loads, but its loader answers nil
  // (WindowStreamRec).
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  uint32_t Execute() override;
  TPalette GetPalette() override;
  void NotifyClose() override;
  void HandleEvent(TEvent& E) override;
  void SetState(uint32_t AState, bool Enable) override;
  void SizeLimits(TPoint& Min, TPoint& Max) override;
  // A window an operation uses refuses to close and the program to quit
  // (ui/views/operations.h).
  bool Valid(uint32_t Command) override;
  // A minimised window is restored through its icon line when selected.
  TView* LinkedView() override;

  // Destroys the window when Valid(cmClose) allows it.
  virtual void Close();
  virtual String GetTitle(int32_t MaxSize);
  virtual String GetLongTitle(int32_t MaxSize);
  virtual void InitFrame();
  virtual void InitScrollBars();
  virtual void InitIconLine();
  virtual void Zoom();
  virtual bool IsSpecial();

  void SetTitle(std::string_view Text);
  void SetInfo(std::string_view Text);
  // A control's counter or length into Info, with CounterShown raised
  // meanwhile so that it is not taken for the window's own text; nothing
  // when Info already reads so.
  void SetCounterInfo(std::string_view Text);
  // A scroll bar on the right edge (sbVertical) or the bottom edge,
  // inserted; sbHandleKeyboard lets it see the window's keys. Defined with
  // the scroll bars (ui/lists/scrollbars.cpp).
  TScrollBar* StandardScrollBar(uint32_t AOptions);
  bool Minimized() const { return State & sfLinked; }

 protected:
  // Descendants whose InitScrollBars, InitFrame or InitIconLine differ
  // construct the window without its parts and call InitParts at the end
  // of their own constructor, where those operations reach their own.
  struct DeferParts {};
  TWindow(const TRect& Bounds, std::string_view ATitle, int32_t ANumber, DeferParts);
  // The scroll bars, the frame and its controls, the icon line.
  void InitParts();

 private:
  void AttachIconLine();
  void Minimize();
};

// The loader of a window type: the window, or nil when it was stored
// without a frame.
template <class T>
TBaseObject* LoadWindow(TStream& S) {
  T* p = static_cast<T*>(LoadNew<T>(S));
  if (p->Frame) return p;
  FreeObject(p);
  return nullptr;
}

template <class T>
TStreamRec WindowStreamRec(int32_t ObjType = T::TypeNumber) {
  return TStreamRec{ObjType, &typeid(T), &LoadWindow<T>, &StoreAs<T>, nullptr, &NewBlank<T>};
}

// Command with Info put into the queue from From: it comes back to the
// focused view as the next events are handled.
void PostCommand(TView* From, uint32_t Command, void* Info);

// The dialog that owns V, when its owner is one (GetKind 10); else nil.
TWindow* OwnerDialog(const TView* V);

// The lowest free window number 1-9; 0 when all are in use.
int16_t AllocWindowNumber();
// W, made without a number, takes the lowest free one (0 when all nine
// are in use).
void GiveWindowNumber(TWindow& W);
// W gives its number up for another window (0 afterwards).
void TakeWindowNumber(TWindow& W);

// The window menu (resource 148) and the icon-line menu (147), placed at
// the window's or line's origin or, AtMouse, where the mouse button is
// released, and run on the desktop; the command chosen is posted with the
// window or line as info.
void PopupWindowMenu(TWindow* Window, bool AtMouse);
void PopupIconMenu(TWindowIconLine* Line, bool AtMouse);

}  // namespace qor
