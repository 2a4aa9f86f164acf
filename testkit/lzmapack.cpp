/*
 * Packs data with liblzma's raw encoder, rearranges the start of the stream and can put the
 * container header before it.
 */
#include "testkit/lzmapack.h"

#include <lzma.h>

#include <algorithm>

namespace qor {

bool PackLzmaBody(std::string_view Data, std::vector<uint8_t>& Body) {
  Body.clear();
  lzma_options_lzma opt;
  if (lzma_lzma_preset(&opt, 6)) return false;
  opt.lc = 3;
  opt.lp = 0;
  opt.pb = 2;
  // No flags means no end marker, so a reader needs the unpacked size from elsewhere; the
  // container header carries it.
  opt.ext_flags = 0;
  // The decoder takes any dictionary; a small one keeps the encoder's
  // memory small (the tests cap every allocation).
  opt.dict_size = 1u << 20;
  lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
  std::vector<uint8_t> out(Data.size() + Data.size() / 2 + 1024);
  std::size_t n = 0;
  const auto* in = reinterpret_cast<const uint8_t*>(Data.data());
  if (lzma_raw_buffer_encode(filters, nullptr, in, Data.size(), out.data(), &n, out.size()) != LZMA_OK || n < 5 ||
      out[0] != 0)
    return false;
  Body.resize(n - 1);
  // Bytes 11 22 33 44 at out[1] to out[4] become 44 33 22 11.
  for (std::size_t i = 0; i < 4; ++i) Body[i] = out[4 - i];
  std::copy(out.begin() + 5, out.begin() + static_cast<std::ptrdiff_t>(n), Body.begin() + 4);
  return true;
}

std::vector<uint8_t> QpckContainer(std::string_view Data) {
  std::vector<uint8_t> c = {'Q', 'P', 'C', 'K'};
  for (uint32_t v : {static_cast<uint32_t>(Data.size()), uint32_t{1}})
    for (int i = 0; i < 4; ++i) c.push_back(static_cast<uint8_t>(v >> (8 * i)));
  std::vector<uint8_t> body;
  // When packing fails, the result is the 12-byte header alone.
  if (PackLzmaBody(Data, body)) c.insert(c.end(), body.begin(), body.end());
  return c;
}

}  // namespace qor
