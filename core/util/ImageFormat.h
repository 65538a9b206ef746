#pragma once

#include <string>

namespace quillby {

// The picture formats the reader loads. Anything else (TIFF, text, a missing file) is None.
enum class ImageFormat { None, Gif, Jpeg, Bmp, Png };

// The format of a picture file, from its content alone: the file name does not count, so a PNG
// named ".jpg" is a PNG.
ImageFormat DetectImageFormat(const std::string& path);
ImageFormat DetectImageFormatOfBytes(const std::string& bytes);

// The format's name as Qt's image readers spell it ("gif", "jpeg", "bmp", "png"); "" for None.
const char* ImageFormatName(ImageFormat format);

}  // namespace quillby
