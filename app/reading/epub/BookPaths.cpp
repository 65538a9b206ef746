#include "app/reading/epub/BookPaths.h"

#include <system_error>

namespace quillby {

namespace {

// True when `path` is `root` itself or lies below it; both lexically normal and absolute.
bool LiesUnder(const std::filesystem::path& root, const std::filesystem::path& path)
{
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (r->empty())  // a trailing separator of the root
            continue;
        if (p == path.end() || *p != *r)
            return false;
    }
    return true;
}

std::filesystem::path WithoutTrailingSeparator(std::filesystem::path path)
{
    return path.has_filename() ? path : path.parent_path();
}

}  // namespace

std::optional<std::filesystem::path> ResolveInsideBook(const std::filesystem::path& root, std::string_view relative)
{
    if (relative.empty() || relative.find('\0') != std::string_view::npos ||
        relative.find('\\') != std::string_view::npos || relative.front() == '/')
        return std::nullopt;
    const std::filesystem::path base = WithoutTrailingSeparator(std::filesystem::absolute(root).lexically_normal());
    const std::filesystem::path joined = (base / std::filesystem::path(std::string(relative))).lexically_normal();
    if (!LiesUnder(base, joined) || joined == base)
        return std::nullopt;
    // The same check once links are followed: a link inside the book may point anywhere.
    std::error_code error;
    const std::filesystem::path realBase = std::filesystem::weakly_canonical(base, error);
    if (error)
        return std::nullopt;
    const std::filesystem::path realPath = std::filesystem::weakly_canonical(joined, error);
    if (error || !LiesUnder(realBase, realPath) || realPath == realBase)
        return std::nullopt;
    return joined;
}

std::optional<std::string> ResolvePathInBook(const std::filesystem::path& root, std::string_view relative)
{
    const std::optional<std::filesystem::path> file = ResolveInsideBook(root, relative);
    if (!file)
        return std::nullopt;
    return file->lexically_relative(std::filesystem::absolute(root).lexically_normal()).generic_string();
}

}  // namespace quillby
