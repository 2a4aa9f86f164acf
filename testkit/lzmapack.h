// LZMA data in the form of the "QPCK" containers (core/packed.h), made with
// liblzma: for the tests of the readers of packed data, and for the
// resource compiler, which packs the long paragraphs of the help files.
// The program itself only unpacks (core/lzma.h).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qor {

// The packed body of Data as a container holds it behind its 12-byte
// header: liblzma's raw LZMA1 stream (lc 3, lp 0, pb 2, no end marker)
// with its leading zero byte dropped and the range coder's first four
// bytes stored least significant first. False when liblzma fails.
bool PackLzmaBody(std::string_view Data, std::vector<uint8_t>& Body);

// A whole "QPCK" container of Data: the header (tag, size, method 1 with
// no filter) and the body.
std::vector<uint8_t> QpckContainer(std::string_view Data);

}  // namespace qor
