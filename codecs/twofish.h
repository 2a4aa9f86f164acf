// The Twofish block cipher (128-bit blocks, keys of 128, 192 or 256 bits)
// and the string cipher of password-encrypted text built on it: each
// string is encrypted on its own in 8-bit cipher feedback mode under the
// SHA-1 digest of the password, the register starting from the encryption
// of a zero block. There is no authentication: a wrong password gives
// other bytes of the same length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

inline constexpr int kTwofishBlock = 16;
inline constexpr int kPasswordKeyLen = 20;

struct TTwofishContext {
  uint32_t KeyBits = 0;  // 128, 192 or 256; 0 while unkeyed
  uint32_t SubKeys[40] = {};
  uint32_t SBoxKey[4] = {};  // a 128-bit key uses 2, 192 bits 3, 256 bits 4
  // The key-dependent S-boxes combined with the MDS matrix, by byte
  // position.
  uint32_t SBoxes[4][256] = {};
  uint8_t IV[kTwofishBlock] = {};
  uint8_t Register[kTwofishBlock] = {};
};

// The MDS tables that depend on no key; runs once, before the first key
// is set up (the key set-up runs it itself when it has not run).
void InitTwofishUnit();

// The SHA-1 digest of the password's bytes.
void PasswordKey(std::string_view Password, uint8_t (&Key)[kPasswordKeyLen]);

// Sets up the key of KeyLen bytes (1 to 32, padded with zeros to the next
// of 16, 24 and 32; other lengths leave the context unkeyed); IV and
// Register take the 16 bytes at IV, or zeros for nil.
void TwofishInit(TTwofishContext& Ctx, const void* Key, uint32_t KeyLen, const void* IV);
// Out := E(In xor Register), then Register := Out.
void TwofishEncryptBlock(TTwofishContext& Ctx, const void* In, void* Out);
// Register := IV.
void TwofishReset(TTwofishContext& Ctx);
// Byte-wise cipher feedback: each byte is xored with the first byte of
// E(Register), and the register shifts one byte in, taking the cipher
// byte. In and Out may be the same buffer.
void TwofishEncryptCFB8(TTwofishContext& Ctx, const void* In, void* Out, uint32_t Len);
void TwofishDecryptCFB8(TTwofishContext& Ctx, const void* In, void* Out, uint32_t Len);
// The whole context zero-filled.
void TwofishBurn(TTwofishContext& Ctx);

// S encrypted and decrypted under Password; the result has S's length.
std::string TwofishEncryptStr(std::string_view Password, std::string_view S);
std::string TwofishDecryptStr(std::string_view Password, std::string_view S);

}  // namespace qor
