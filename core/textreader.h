// The buffered text-file reader every line-oriented loader uses.
//
// Lines come out of one 32 KB buffer, read a block per system call. The
// reader knows the three line ends (CR LF, LF, CR), counts which it has
// seen, can expand TABs and returns lines of any length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/objects.h"
#include "core/strtypes.h"
#include "platform/osfile.h"

namespace qor {

class TBufferedFileReader : public TBaseObject {
 public:
  static constexpr int32_t kBlockSize = 32768;

  // Which line ends end a line.
  enum : uint8_t {
    kAnyLineEnd = 0,  // CR LF, LF and a lone CR
    kCrLfOnly = 1,    // lone CRs and LFs stay in the line
    kCrOnly = 2,      // the LF of a CR LF starts the next line
    kLfOnly = 3,      // CRs stay in the line
    kAnyLineEnd2 = 4, // as kAnyLineEnd
  };

  // The text scanner.
  bool LineContinues = false;  // the line read last ran into the end of the data without a line end
  int32_t CrLfCount = 0;       // line ends of each kind seen so far
  int32_t LfCount = 0;
  int32_t CrCount = 0;
  uint8_t LineEndMode = kAnyLineEnd;
  bool AllowNul = false;  // false: a NUL ends the line (and is consumed)
  int32_t BufLen = 0;     // valid bytes in Buffer
  int32_t BufPos = 0;     // the next byte to read
  int32_t TabWidth = 0;   // above 0: TABs expand to the next multiple of it
  char* Buffer = nullptr;
  bool SkipMode = false;  // lines are scanned but not copied

  // The file.
  int64_t FileSize = 0;
  os::FileHandle Handle = os::kNoHandle;
  int32_t BlockLimit = kBlockSize;
  int64_t BufFilePos = 0;  // the file position of Buffer[0]

  // Opens FileName read-only and reads the first block; nullptr, with the
  // error in IoError, when the file cannot be opened or read.
  static TBufferedFileReader* New(std::string_view FileName, int32_t TabWidth);

  void Done(bool Free) override;

  // BufFilePos + BufPos.
  virtual int64_t GetPos();
  // Counters cleared, back to the first block.
  virtual void Rewind();
  // The next block from Skip bytes off the current file position; false at
  // the end of the data, on a read error, or when nothing came.
  virtual bool FillBuffer(int32_t Skip);
  // The file holds more than the blocks read so far.
  virtual bool MoreData();

  // The next line without its line end.
  void ReadLnAnsi(std::string& S);
  // The same cut to 255 characters.
  void ReadLn(String& S);
  // The buffer is used up and the file holds nothing more.
  bool Eof();
  // Reads the rest of the file in skip mode, which fills the counters;
  // with DoRewind back to the start afterwards.
  void CountLineEnds(bool DoRewind);
  // The name the reader was opened with.
  String FileName() const { return Name_; }
  // A read error (or a file that shrank under the reader) ended the data
  // before the file's end.
  bool EndedEarly() const { return ReadFailed_; }

 private:
  TBufferedFileReader() = default;

  String Name_;
  bool ReadFailed_ = false;
  std::string Scratch_;
  char Block_[kBlockSize] = {};
};

// TBufferedFileReader::New(FileName, 0).
TBufferedFileReader* NewBufferedFileReader(std::string_view FileName);

// The line-end mode (1 CR LF, 2 CR, 3 LF, 4 mixed) the reader's counts
// give; with ScanWhole the whole file is counted first and the reader
// rewound. With Default 0 or 4 two or more kinds seen give 4; no line end,
// or equal counts, give Default; otherwise 1 when CR LF is at least each
// other count, 2 when lone CR is at least lone LF, else 3.
int32_t DetectLineEnd(TBufferedFileReader& Reader, int32_t Default, bool ScanWhole);

}  // namespace qor
