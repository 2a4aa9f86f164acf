// The help viewer's window, made on first use and afterwards only hidden
// and shown again, so that the viewer keeps its page and its history; it
// holds a window number only while it is shown. The entry points of the
// help commands reach the viewer through it: EnsureHelpViewer,
// ShowHelpTopic and ShowHelpKeyword.
#pragma once

#include <cstdint>
#include <string_view>

#include "help/viewer/helpviewer.h"
#include "ui/windows/windows.h"

namespace qor {

// The window's help context, and the text of a topic that cannot be shown
// here.
inline constexpr uint16_t hcHelpViewerWindow = 8036;
inline constexpr int32_t kHelpTopicRefusedText = 1141;
// The window is never smaller than this.
inline constexpr TPoint kHelpViewerMinSize{24, 6};

class THelpViewerWindow : public TWindow {
 public:
  TScrollBar* HScrollBar = nullptr;
  TScrollBar* VScrollBar = nullptr;
  THelpViewer* Viewer = nullptr;
  bool HideOnClose = false;

  // The window titled Title, with number Number (wnNoNumber for none),
  // showing the topic when FileNo or TopicId is not 0.
  THelpViewerWindow(const TRect& Bounds, std::string_view ATitle, int32_t FileNo, int32_t TopicId, int32_t ANumber);
  // HelpViewerWindow becomes nil.
  void Done(bool Free) override;
  TPalette GetPalette() override;
  // Command or broadcast 65521 draws the window again.
  void HandleEvent(TEvent& E) override;
  // With HideOnClose the window is only hidden.
  void Close() override;
  void InitScrollBars() override;
  virtual void InitViewer();
  void ShowIndex();
  void ShowTopic(int32_t FileNo, int32_t TopicId);

  // Shown, the lowest free window number taken; hidden, the number given
  // up.
  void Show();
  void Hide();
};

// The one window; nil until EnsureHelpViewer makes it.
inline THelpViewerWindow* HelpViewerWindow = nullptr;

// The catalogue built and the window made (hidden, on the desktop) when
// there is none.
void EnsureHelpViewer();
// The topic in the window, which is shown and brought to the front; with
// Refuse only text 1141 is shown.
void ShowHelpTopic(int32_t FileNo, int32_t TopicId, bool Refuse);
// The index in the window, the cursor on the first entry that begins with
// Keyword when it is not empty.
void ShowHelpKeyword(std::string_view Keyword);

}  // namespace qor
