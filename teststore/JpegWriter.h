#pragma once

#include <string>
#include <vector>

namespace quillby::teststore {

// Encodes 8-bit RGB pixels (row by row, no padding) as a baseline JPEG file.
std::string EncodeJpeg(int width, int height, const std::vector<unsigned char>& rgb, int quality = 85);

}  // namespace quillby::teststore
