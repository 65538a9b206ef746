// A stand-in for the two outside reader libraries: it records every call with its arguments and
// answers with the status the test sets. Built once per library name, and once without the close
// entry points.

#include <cstdint>
#include <string>

#include "readers/ReaderEntryPoints.h"

namespace {

// Each exported entry point appends one line to calls, made of its name and every argument joined
// with "|", and then returns status. reset_recording clears the log and sets that status, and
// recorded_calls hands back the whole log. Both globals are plain, unguarded state shared by every
// entry point.
std::string calls;
std::int32_t status = 0;

void Record(const std::string& line)
{
    // Each record ends in a newline, so a test can split the log into one entry per call, in call
    // order.
    calls += line + "\n";
}

std::string Text(const char* text)
{
    // A null pointer is written as (null), so a null argument shows in the log instead of being
    // dereferenced.
    return text ? text : "(null)";
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) const char* recorded_calls()
{
    // The pointer points into calls, so it is good only until the next recorded call or reset
    // changes the string.
    return calls.c_str();
}

__attribute__((visibility("default"))) void reset_recording(std::int32_t answer)
{
    calls.clear();
    status = answer;
}

__attribute__((visibility("default"))) std::int32_t
start_read_book(const char* bookFolder, const char* userName, const char* windowTitle, const char* bookId,
                const char* bookIdOffset, const char* databasePath, std::int32_t pageCount, std::int32_t packSize,
                std::int32_t pageToOpenAt, std::int32_t rightToLeft, std::int32_t doublePageMode,
                std::int32_t colourMode, const char* token, std::int32_t sync, std::int32_t hasMultimedia,
                const char* mediaListUrl)
{
    Record("start_read_book|" + Text(bookFolder) + "|" + Text(userName) + "|" + Text(windowTitle) + "|" + Text(bookId) +
           "|" + Text(bookIdOffset) + "|" + Text(databasePath) + "|" + std::to_string(pageCount) + "|" +
           std::to_string(packSize) + "|" + std::to_string(pageToOpenAt) + "|" + std::to_string(rightToLeft) + "|" +
           std::to_string(doublePageMode) + "|" + std::to_string(colourMode) + "|" + Text(token) + "|" +
           std::to_string(sync) + "|" + std::to_string(hasMultimedia) + "|" + Text(mediaListUrl));
    return status;
}

__attribute__((visibility("default"))) std::int32_t start_media_viewer(const char* address)
{
    Record("start_media_viewer|" + Text(address));
    return status;
}

#ifndef RECORDING_WITHOUT_CLOSE
__attribute__((visibility("default"))) std::int32_t close_pdf_reader()
{
    Record("close_pdf_reader");
    return status;
}

__attribute__((visibility("default"))) std::int32_t close_media_viewer()
{
    Record("close_media_viewer");
    return status;
}
#endif
}
