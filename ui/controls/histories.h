// History lists: the small button beside an input line that has a history
// number. Pressing it, clicking it or Down in the line opens a window under
// the line listing the earlier entries of that number, newest first;
// choosing one puts it into the line. When a dialog is accepted, every
// history button records its line's text (a masked line's never). The
// entries live in the input-line history store (core/history.h), each
// ending with its mark: a blank, or "+" for an entry the user locked
// (shown as 0xFE; deleting it only beeps). With Interface Setup Options
// 0x8000000 (completion mode) the list opens by itself while the user
// types, showing the entries that contain the typed text.
//
// The extended family does the same for the extended input line on the
// history table's sets of long strings (numbers 0-255), without the
// completion mode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/lists/listviewer.h"
#include "ui/views/views.h"
#include "ui/windows/windows.h"

namespace qor {

class TLineView;
class TNoCaseStringCollection;
class THistoryViewer;
class THistoryWindow;

// Interface Setup Options: the completion mode of the history lists.
inline constexpr uint32_t kHistoryCompletion = 0x8000000;

// The marks at the end of an entry, and the one the list shows in front
// of a locked entry.
inline constexpr char kEntryMark = ' ';
inline constexpr char kLockedMark = '+';
inline constexpr char kLockedGlyph = '\xFE';

class THistoryButton : public TView {
 public:
  static constexpr int32_t TypeNumber = 19;

  TLineView* Link = nullptr;  // a sibling
  uint32_t HistoryId = 0;
  // The entries that hold the typed text, sorted case-blind, without
  // repeats; only in completion mode (copies of the entries).
  TNoCaseStringCollection* CompletionList = nullptr;
  uint8_t AutoOpened = 0;
  THistoryWindow* Window = nullptr;  // while the list runs

  THistoryButton(const TRect& Bounds, TLineView* ALink, uint32_t AHistoryId);
  explicit THistoryButton(LoadTag);
  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  // Tells the line its button; in completion mode makes the list.
  void Awaken() override;
  void Draw() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& E) override;
  bool ListOpenedByCompletion() override;

  // The window for the list in R (the line's bounds widened), or, with
  // room below the line, under it; the line's help context.
  THistoryWindow* InitHistoryWindow(const TRect& R);
  // Text becomes the newest entry of the number.
  virtual void RecordHistory(std::string_view Text);

  // The completion list refilled from the entries that hold the line's
  // text; how many it holds.
  int32_t RefreshCompletion();

 protected:
  // Without Awaken, for a descendant that runs its own.
  struct DeferAwaken {};
  THistoryButton(const TRect& Bounds, TLineView* ALink, uint32_t AHistoryId, DeferAwaken);
  // The line's kind (the extended button's is the extended line).
  virtual bool Accepts(TView* Line);
  virtual THistoryWindow* NewWindow(const TRect& R);

 private:
  void OpenList();
};

class THistoryWindow : public TWindow {
 public:
  THistoryViewer* Viewer = nullptr;
  THistoryButton* Button = nullptr;

  THistoryWindow(const TRect& Bounds, uint32_t AHistoryId, THistoryButton* AButton);

  TPalette GetPalette() override;
  void Zoom() override;

  // The focused entry without its mark.
  std::string GetSelection();

 protected:
  struct DeferViewer {};
  THistoryWindow(const TRect& Bounds, THistoryButton* AButton, DeferViewer);
  // The viewer over the interior with both scroll bars (they take keys).
  THistoryViewer* InitViewer(uint32_t AHistoryId);
  virtual THistoryViewer* NewViewer(const TRect& R, TScrollBar* H, TScrollBar* V, uint32_t AHistoryId);
  void PlaceViewer(THistoryViewer* AViewer);
};

class THistoryViewer : public TListViewer {
 public:
  uint32_t HistoryId = 0;
  int32_t SearchLength = 0;
  THistoryButton* Button = nullptr;

  THistoryViewer(const TRect& Bounds, TScrollBar* AHScrollBar, TScrollBar* AVScrollBar, uint32_t AHistoryId);

  void Draw() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& E) override;
  // The entry without its mark, after a mark column: 0xFE locked, else a
  // blank.
  String GetText(int32_t Item, int32_t MaxLen) override;

  // The entries: how many, entry Item with its mark, and the changes the
  // keys make to them. The extended viewer's are the table's.
  virtual int32_t EntryCount();
  virtual std::string Entry(int32_t Item);
  virtual void DeleteEntry(int32_t Item);
  // Item's mark becomes Mark; the item's index afterwards.
  virtual int32_t MarkEntry(int32_t Item, char Mark);

  // Entry Item without its mark.
  std::string EntryText(int32_t Item);

 protected:
  // The range and the scroll bars set from the entries.
  void TakeEntries();

 private:
  bool AutoOpened() const;
  // The completion mode's keys; true when the event is done with.
  bool CompletionKey(TEvent& E);
  void QuickSearch(TEvent& E);
};

class TExtHistoryButton : public THistoryButton {
 public:
  static constexpr int32_t TypeNumber = 46;
  TExtHistoryButton(const TRect& Bounds, TLineView* ALink, uint32_t AHistoryId);
  explicit TExtHistoryButton(LoadTag Tag) : THistoryButton(Tag) {}

  // No completion mode.
  void Awaken() override;
  void RecordHistory(std::string_view Text) override;

 protected:
  bool Accepts(TView* Line) override;
  THistoryWindow* NewWindow(const TRect& R) override;
};

class TExtHistoryWindow : public THistoryWindow {
 public:
  TExtHistoryWindow(const TRect& Bounds, uint32_t AHistoryId, THistoryButton* AButton);

 protected:
  THistoryViewer* NewViewer(const TRect& R, TScrollBar* H, TScrollBar* V, uint32_t AHistoryId) override;
};

class TExtHistoryViewer : public THistoryViewer {
 public:
  TExtHistoryViewer(const TRect& Bounds, TScrollBar* AHScrollBar, TScrollBar* AVScrollBar, uint32_t AHistoryId);

  int32_t EntryCount() override;
  std::string Entry(int32_t Item) override;
  void DeleteEntry(int32_t Item) override;
  int32_t MarkEntry(int32_t Item, char Mark) override;
};

}  // namespace qor
