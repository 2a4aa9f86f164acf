// The file layer's part in the program's start and end: the input layer
// (the critical-error texts; the keyboard layout table is built in) made
// ready once for the application and shut down once at the end, and the
// Ctrl+Break callback that stands the program's break flag up.
#pragma once

#include <cstdint>

namespace qor {

// Set by InitInputLayer, cleared by EditorExitHook.
inline uint8_t InputLayerReady = 0;

// At the program's start: the input layer's start and end hooks of the
// shell, and BreakHook as the break callback.
void InitEditorFileUnit();
// Once until EditorExitHook: the critical-error texts loaded.
void InitInputLayer();
// Once the layer is ready: the mouse, the critical-error handling and its
// texts shut down, then the end hook this one replaced. After a run-time
// error the crash report has already written its log and given the screen
// back.
void EditorExitHook();
// The break flag set; the break is handled.
bool BreakHook();

}  // namespace qor
