// Archive detection: a file's format is decided from its contents, never
// from its name. One signature test per format runs in a fixed order on
// the scan's open stream; the first that matches makes the archiver, and
// leaves the stream (and the variants of the scan) where that format's
// reader wants them.
#pragma once

#include <cstdint>

#include "archives/archiver.h"
#include "archives/scan.h"

namespace qor {

// The archiver of the scan's archive, nil when no test recognises it.
// Key is what opened the file: F3, Enter, or 0 when the program itself
// opens it; with F3 and Enter the Archives settings ArcOptions (try the
// formats) and ResOptions (open executables) decide, with 0 an executable
// is always the EXE kind. Archives Options bit 0x08 tries only the first
// seven formats. The cached INI file is closed afterwards.
TArchiver* DetectArchive(TArchiveScan& Scan, uint32_t Key);

// The executable test at the stream's position (the new header found
// through the relocation offset, "PE"; an ELF file of class 1; a 64-bit
// Mach-O file). The position and DataStart come back as they were.
bool IsExecutable(TArchiveScan& Scan);

}  // namespace qor
