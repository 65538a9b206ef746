/*
 * Builds the list shelf's display text: the modified-date column, the status column with its row
 * colour, and the status shown while a download runs.
 */
#include "app/shelf/ShelfListText.h"

namespace quillby {
namespace {

std::string_view Slice(std::string_view text, std::size_t at, std::size_t length)
{
    // A start past the end gives an empty slice, so a short or empty date still formats and shows
    // only the separators.
    return at < text.size() ? text.substr(at, length) : std::string_view();
}

}  // namespace

std::string FormatModifiedDate(std::string_view d)
{
    std::string out;
    out.append(Slice(d, 6, 2)).append("/").append(Slice(d, 4, 2)).append("/").append(Slice(d, 0, 4));
    out.append(" ").append(Slice(d, 8, 2)).append(":").append(Slice(d, 10, 2));
    return out;
}

ListStatus ListStatusFor(std::string_view downloadDate, bool queued)
{
    // Any date other than "0" counts as downloaded, and this is checked before the queue.
    if (downloadDate != "0")
        return {"Ready to read", ListStatus::Colour::Window};
    if (queued)
        return {"Waitting for download", ListStatus::Colour::InactiveCaption};
    return {"Ready to download", ListStatus::Colour::Silver};
}

std::string DownloadingStatus(int percent)
{
    return "Downloading (" + std::to_string(percent) + "%)";
}

}  // namespace quillby
