/*
 * Turns an NCX into the simplified Index.ncx. SimplifyNcx rebuilds the text from a bare root tag
 * followed by everything after the head, and PrepareNcxIndex writes that text once into the target
 * folder.
 */
#include "engines/epub/NcxIndex.h"

#include <filesystem>

#include "engines/epub/FileBytes.h"

namespace quillby {
namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a replacement that itself contains `from` is
    // not replaced again.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::string SimplifyNcx(const std::string& ncx)
{
    const std::string headEnd = "</head>";
    const auto head = ncx.find(headEnd);
    if (head == std::string::npos)
        return {};
    // Skip the line break and indentation after the head, whatever they are, so the cut never
    // lands inside the next tag.
    const auto rest = ncx.find_first_not_of(" \t\r\n", head + headEnd.size());
    std::string text = "<ncx>\r";
    if (rest != std::string::npos)
        text.append(ncx, rest, std::string::npos);
    ReplaceAll(text, "navPoint id=\"\"", "navPoint id=\"error\"");
    ReplaceAll(text, "\xE2\x80\x8B", "");
    return text;
}

void PrepareNcxIndex(const std::string& ncxPath, const std::string& targetFolder)
{
    const std::filesystem::path target = std::filesystem::path(targetFolder) / "Index.ncx";
    std::error_code ec;
    // An existing Index.ncx is kept, and the NCX is then not read at all.
    if (std::filesystem::exists(target, ec))
        return;
    epub_detail::WriteFileReplacing(target, SimplifyNcx(epub_detail::ReadFileBytes(ncxPath)));
}

}  // namespace quillby
