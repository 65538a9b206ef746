/*
 * Turns a packed RGB pixel buffer into JPEG bytes with libjpeg, compressing into a memory buffer
 * that the library grows and then copying it into a std::string.
 */
#include "teststore/JpegWriter.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <memory>
#include <stdexcept>

namespace quillby::teststore {

std::string EncodeJpeg(int width, int height, const std::vector<unsigned char>& rgb, int quality)
{
    // Rows are packed with three bytes a pixel, so a 4×2 image needs exactly 24 bytes; any other
    // size is refused before libjpeg is touched.
    if (rgb.size() != static_cast<size_t>(width) * height * 3)
        throw std::invalid_argument("pixel count");
    jpeg_compress_struct cinfo {};
    jpeg_error_mgr jerr {};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // TRUE limits the quantisation tables to baseline values, so the file stays baseline JPEG
    // whatever quality is asked.
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // JSAMPROW is a non-const pointer, hence the cast; each scanline starts width*3 bytes
        // after the one before.
        JSAMPROW row = const_cast<unsigned char*>(&rgb[static_cast<size_t>(cinfo.next_scanline) * width * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // jpeg_mem_dest allocated the output with malloc, so it is released with free once the string
    // below has copied it.
    std::unique_ptr<unsigned char, decltype(&std::free)> owned(buffer, &std::free);
    return std::string(reinterpret_cast<char*>(buffer), size);
}

}  // namespace quillby::teststore
