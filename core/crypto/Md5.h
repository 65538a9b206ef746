#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quillby {

// MD5 (RFC 1321). Final() does not disturb the running state: Update may go on after it.
class TMD5 {
public:
    TMD5();
    void Init();
    void Update(const void* bytes, size_t length);
    void UpdateString(const std::string& bytes);
    std::array<uint8_t, 16> Final();
    std::string HexDigest();  // 32 upper-case hexadecimal characters

private:
    void Transform(const uint8_t* block);

    std::array<uint32_t, 4> digest_ {};
    std::array<uint32_t, 4> state_ {};
    std::array<uint32_t, 2> bitCount_ {};
    std::array<uint8_t, 64> buffer_ {};
    uint32_t bufferFill_ = 0;
    bool digestStale_ = true;
};

std::string MD5String(const std::string& bytes);  // upper case

}  // namespace quillby
