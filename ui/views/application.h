// The application's operations that run dialogs and insert windows, on top
// of the shell's check of new views (UiSeams.Shell.VerifyNewView).
#pragma once

#include <cstdint>

#include "core/strtypes.h"

namespace qor {

class TGroup;
class TView;

// The framework's check, the seam's default after ResetFramework: nil
// stays nil; the view is freed and nil answered when memory is low
// (IsLowMemory) or its Valid(cmValid) fails.
TView* DefaultVerifyNewView(TView* View);

// Runs Dialog modally in Host after the check, with Data (nil: none) put
// in first, then Setup (nil: none) on it, and unless it ended with 11
// (cancel) reads Data back; frees it. 11 when the dialog is nil, refused
// or has no host.
uint32_t ExecDialogOn(TGroup* Host, TView* Dialog, void* Data, void (*Setup)(TView* Dialog));
// ExecDialogOn the desktop (the application while there is none).
uint32_t ExecDialogWithData(TView* Dialog, void* Data);
// Inserts Window into the desktop and selects it, when it passes the check
// and the desktop lets the focus move; otherwise frees it and answers nil.
// The application's idle operation runs afterwards in both cases.
TView* InsertWindow(TView* Window);

// The application's clipboard request 11028: the clipboard imported
// (UiSeams.Panels), then Target := its first line (cut to 255
// characters), or empty when it holds none.
void PasteFirstClipboardLine(String& Target);

}  // namespace qor
