// The editor window: the menu line in its first row, the editor view in
// the interior, the status line in the bottom frame row and the bookmark
// bar in the left frame column; its zoom cycle, size limits, its own
// modal loop and its desktop form. Also the bookmark sort of the bar's
// owner.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/views/commands.h"
#include "ui/windows/framemenu.h"

namespace qor {

class TEditor;
class TMenuView;

// The frame menu's resource object and the number of its options submenu.
inline constexpr int32_t kEditorMenuResource = 80;
inline constexpr uint32_t kEditorOptionsMenu = 2006;
// The title of an editor window before its file's name (the notepad's has
// its own).
inline constexpr int32_t kTxtEditorTitle = 374;
inline constexpr std::string_view kNotepadTitle = "Jotterix(TM) - ";

class TEditorIndicator : public TView {
 public:
  static constexpr int32_t TypeNumber = 6341;
  explicit TEditorIndicator(const TRect& Bounds);
  explicit TEditorIndicator(LoadTag);
  void Draw() override;
  void HandleEvent(TEvent& Event) override;
};

class TEditorInfoLine : public TView {
 public:
  static constexpr int32_t TypeNumber = 6345;
  // 0: the bar of an editor window, 1: of a viewer window.
  int32_t BarKind = 0;
  TEditorInfoLine(const TRect& Bounds, int32_t ABarKind);
  explicit TEditorInfoLine(LoadTag);
  void Draw() override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;
};

class TEditWindow : public TFrameMenuWindow {
 public:
  static constexpr int32_t TypeNumber = 6342;
  TEditorIndicator* Indicator = nullptr;
  TEditorInfoLine* InfoLine = nullptr;
  TEditor* Editor = nullptr;
  TMenuView* FrameMenu = nullptr;
  TBaseObject* FrameMenuItems = nullptr;  // the frame menu's list; not owned
  // Ends the window's own modal loop.
  uint8_t EndModalFlag = 0;
  // The window's own commands 0-255, as the editor last enabled them.
  TCommandBits Commands;

  // The window on Bounds for FileName (";new;" + a name: a file that need
  // not exist); nil when the file was not loaded.
  static TEditWindow* New(const TRect& Bounds, std::string_view FileName);
  explicit TEditWindow(LoadTag);
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  void ChangeBounds(const TRect& Bounds) override;
  uint32_t Execute() override;
  TPalette GetPalette() override;
  void SetState(uint32_t AState, bool Enable) override;
  void SizeLimits(TPoint& Min, TPoint& Max) override;
  void InitFrame() override;
  void Zoom() override;
  bool IsSpecial() override { return true; }
  // A window loaded from the desktop file whose parts are missing is
  // refused.
  bool Valid(uint32_t Command) override;

 private:
  explicit TEditWindow(const TRect& Bounds);
  // The menu line, the bars, the editor, the status line and the bookmark
  // bar; whether the file was loaded.
  bool Setup(std::string_view FileName);
  // The menu line from its resource in the first interior row.
  void MakeFrameMenu();
};

// The title of an editor window for its view.
String EditWindowTitle(const TEditor& E);
// Sorts the bookmarks of the bar's editor: the set ones first, by place.
void SortBookmarks(TEditorInfoLine& Bar);
void SortEditorBookmarks(TEditor& E);
// The program-wide values: the minimum size of an editor window.
inline constexpr TPoint kEditWindowMinSize{16, 4};

}  // namespace qor
