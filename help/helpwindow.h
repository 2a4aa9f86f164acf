// The help window: a frame window around the topic view, with a margin on
// its left frame that marks the bookmarked lines and an indicator of the
// ten bookmarks on its bottom frame; and the context help that the
// application's command 9 opens through the executor's services.
#pragma once

#include <cstdint>
#include <string_view>

#include "help/topicview.h"
#include "ui/windows/framemenu.h"

namespace qor {

class TStream;

// The language text of the window's title.
inline constexpr int32_t kHelpWindowTitle = 706;

class THelpWindow;

// The left frame column: the frame line, and the digit of each bookmark
// whose saved top line is shown on that row.
class THelpMarginView : public TView {
 public:
  explicit THelpMarginView(const TRect& Bounds);
  void Draw() override;
};

// "<0123456789>" on the bottom frame, a digit for each bookmark that is
// set and "-" for the others; the right button toggles one, the left goes
// to a set one.
class THelpBookmarkIndicator : public TView {
 public:
  explicit THelpBookmarkIndicator(const TRect& Bounds);
  void Draw() override;
  void HandleEvent(TEvent& E) override;
};

class THelpWindow : public TFrameMenuWindow {
 public:
  THelpTopicView* TopicView = nullptr;

  // The window of the screen's size less 6 columns and 4 rows, centred,
  // on HelpFile (which the topic view owns) at Context.
  THelpWindow(TNativeHelpFile* HelpFile, int32_t Context);
  void Done(bool Free) override;
  TPalette GetPalette() override;
  // The title query (3028) answers the title and the topic's title.
  void HandleEvent(TEvent& E) override;
  // Command 9 is off while the window is dragged.
  void SetState(uint32_t AState, bool Enable) override;
  // At least 24 x 6, at most the desktop less a column and a row (and the
  // command line's row while it is shown).
  void SizeLimits(TPoint& Min, TPoint& Max) override;
  // The title, " | ", the help file's name and " topic (entry/last)".
  String GetTitle(int32_t MaxLength) override;
};

// The help window may be an ordinary window now: no view runs modally, the
// application does not show the user screen, and the desktop's current
// window is not being dragged. Otherwise it runs modally.
bool HelpWindowModeless();

// The executor's service: the help window at Context on the help file
// read from S (named Name, configuration Language); nil, the file freed,
// when its stream failed or it is no help file.
TView* NewHelpWindow(TStream* S, std::string_view Name, uint16_t Language, uint16_t Context);

// The help system's services and seams in the shell (the program's main):
// context help, the own help's types, the installed help files and the
// help commands.
void InstallHelp();

}  // namespace qor
