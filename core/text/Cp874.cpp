#include "core/text/Cp874.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace quillby {
namespace {

// One iconv conversion descriptor, closed on every path.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : handle_(iconv_open(to, from))
    {
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~IconvHandle() { iconv_close(handle_); }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    // Converts the whole input. An input byte that cannot be converted stops the conversion
    // (nullopt), or, with `replacement`, is replaced by it and skipped (single-byte sources only).
    std::optional<std::string> Convert(const std::string& in, const char* replacement = nullptr)
    {
        std::string out;
        char buffer[1024];
        char* inPtr = const_cast<char*>(in.data());
        size_t inLeft = in.size();
        while (inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            const size_t r = iconv(handle_, &inPtr, &inLeft, &outPtr, &outLeft);
            const int error = errno;
            out.append(buffer, static_cast<size_t>(outPtr - buffer));
            if (r != static_cast<size_t>(-1) || error == E2BIG)
                continue;
            if (replacement == nullptr || error != EILSEQ)
                return std::nullopt;
            out += replacement;
            ++inPtr;
            --inLeft;
        }
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        if (iconv(handle_, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
            return std::nullopt;
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        return out;
    }

private:
    iconv_t handle_;
};

}  // namespace

std::optional<std::string> Utf8ToCp874(const std::string& utf8)
{
    IconvHandle cd("CP874", "UTF-8");
    return cd.Convert(utf8);
}

std::string Cp874ToUtf8(const std::string& bytes)
{
    // A byte with no character in CP874 (0xDB-0xDE, 0xFC-0xFF, some below 0xA0) becomes U+FFFD.
    IconvHandle cd("UTF-8", "CP874");
    return cd.Convert(bytes, "\xEF\xBF\xBD").value_or(std::string());
}

}  // namespace quillby
