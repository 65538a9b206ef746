/*
 * Reads multipart/form-data request bodies: MultipartBoundary takes the boundary from the
 * Content-Type header, and ParseMultipart then uses it to cut the body into parts, each with its
 * raw header lines, its form name, its content type and its exact data bytes. Both share
 * HeaderParameter to pull one key=value parameter out of a header, quoted or not. Any break from
 * the expected layout makes the parser give up with nullopt instead of returning the parts read so
 * far.
 */
#include "teststore/Multipart.h"

#include "teststore/TextUtil.h"

namespace quillby::teststore {
namespace {

// The key is searched in a lower-cased copy, so it must be passed in lower case; the value itself
// is taken from the original text, so its case is kept.
std::string HeaderParameter(const std::string& header, const std::string& key)
{
    const std::string lowered = ToLower(header);
    size_t pos = 0;
    while ((pos = lowered.find(key + "=", pos)) != std::string::npos) {
        // A match counts only at the start or after a space or semicolon, so looking up "name"
        // does not hit the tail of "filename=".
        if (pos == 0 || lowered[pos - 1] == ' ' || lowered[pos - 1] == ';') {
            size_t start = pos + key.size() + 1;
            // A quoted value runs to the next quote, or to the end of the header if no closing
            // quote follows.
            if (start < header.size() && header[start] == '"') {
                const size_t end = header.find('"', start + 1);
                return header.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
            }
            // An unquoted value runs to the next semicolon and loses trailing spaces, so
            // "boundary=abc ; x=1" yields "abc".
            const size_t end = header.find(';', start);
            std::string value = header.substr(start, end == std::string::npos ? std::string::npos : end - start);
            while (!value.empty() && value.back() == ' ')
                value.pop_back();
            return value;
        }
        ++pos;
    }
    return {};
}

}  // namespace

std::optional<std::string> MultipartBoundary(const std::string& contentType)
{
    // The media type must open the header, compared without regard to case; parameters after it
    // are left to HeaderParameter.
    if (ToLower(contentType).rfind("multipart/form-data", 0) != 0)
        return std::nullopt;
    std::string boundary = HeaderParameter(contentType, "boundary");
    if (boundary.empty())
        return std::nullopt;
    return boundary;
}

// Example with boundary "xyz": "--xyz\r\nContent-Disposition: form-data;
// name=\"a\"\r\n\r\nhi\r\n--xyz--" yields one part named "a" with data "hi", after which the loop
// finds "--" right after the second delimiter and returns.
std::optional<std::vector<MultipartPart>> ParseMultipart(const std::string& body, const std::string& boundary)
{
    const std::string delimiter = "--" + boundary;
    if (body.compare(0, delimiter.size(), delimiter) != 0)
        return std::nullopt;
    std::vector<MultipartPart> parts;
    size_t pos = delimiter.size();
    while (true) {
        if (body.compare(pos, 2, "--") == 0)
            return parts;  // closing delimiter
        // After each delimiter only "--" (the end) or CRLF (another part) may follow.
        if (body.compare(pos, 2, "\r\n") != 0)
            return std::nullopt;
        pos += 2;
        const size_t headerEnd = body.find("\r\n\r\n", pos);
        if (headerEnd == std::string::npos)
            return std::nullopt;
        MultipartPart part;
        part.headers = body.substr(pos, headerEnd - pos);
        size_t lineStart = 0;
        // Using <= lets the final header line, which has no CRLF after it, be read too; stepping
        // two past the end then stops the loop.
        while (lineStart <= part.headers.size()) {
            size_t lineEnd = part.headers.find("\r\n", lineStart);
            if (lineEnd == std::string::npos)
                lineEnd = part.headers.size();
            const std::string line = part.headers.substr(lineStart, lineEnd - lineStart);
            const size_t colon = line.find(':');
            if (colon != std::string::npos) {
                const std::string key = ToLower(line.substr(0, colon));
                std::string value = line.substr(colon + 1);
                while (!value.empty() && value.front() == ' ')
                    value.erase(0, 1);
                if (key == "content-disposition")
                    part.name = HeaderParameter(value, "name");
                else if (key == "content-type")
                    part.contentType = value;
            }
            lineStart = lineEnd + 2;
        }
        const size_t dataStart = headerEnd + 4;
        // The CRLF before the next delimiter belongs to the delimiter, not to the data, so the
        // part's bytes end right before it.
        const size_t next = body.find("\r\n" + delimiter, dataStart);
        if (next == std::string::npos)
            return std::nullopt;
        part.data = body.substr(dataStart, next - dataStart);
        parts.push_back(std::move(part));
        // Moves past CRLF and delimiter to the "--" or CRLF that the top of the loop checks.
        pos = next + 2 + delimiter.size();
    }
}

}  // namespace quillby::teststore
