#pragma once

#include <string>

namespace quillby {

// Hexadecimal AES-ECB text: 8-byte little-endian length, then the zero-filled blocks.
// keySize 0, 1, 2 = AES-128, -192, -256. All texts are byte strings.
std::string EncryptString(const std::string& text, const std::string& key, int keySize);
// Throws std::invalid_argument for non-hexadecimal input or a cipher part that is empty or not a
// whole number of blocks. The zero bytes of the last block stay for StripNulChars.
std::string DecryptString(const std::string& hexText, const std::string& key, int keySize);

std::string BytesToHex(const std::string& bytes);  // upper case
std::string HexToBytes(const std::string& hexText);  // throws std::invalid_argument
void StripNulChars(std::string& text);

std::string Base64Encode(const std::string& bytes);

}  // namespace quillby
