#include "engines/render/MuFontShare.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/util/DebugLog.h"
#include "engines/render/MuTry.h"

#include <mupdf/pdf.h>

namespace quillby {

namespace {

// A font's definition is a few levels deep (font, descendant font, descriptor, font file); one
// deeper than that, or a loop back into the document, is not a font to share.
constexpr int kMaxDepth = 8;
constexpr int kMaxObjects = 200000;
// Forms inside forms whose fonts are prepared before the page runs.
constexpr int kMaxFormDepth = 3;

// What tells one font definition from another, in two parts: the objects reached from the font,
// typed and length-prefixed (the key), and its streams, whose still-encoded bytes are compared
// apart (equal bytes under equal filters decode equally, and are compared without decoding them).
class Definition {
public:
    explicit Definition(fz_context* ctx) : ctx_(ctx) { }

    // False when the definition cannot be read or is not a plain tree of objects.
    bool Add(pdf_obj* obj, int depth)
    {
        if (depth > kMaxDepth || ++objects_ > kMaxObjects)
            return false;
        pdf_obj* value = pdf_resolve_indirect(ctx_, obj);
        if (value == nullptr || pdf_is_null(ctx_, value)) {
            key_ += 'z';
        } else if (pdf_is_bool(ctx_, value)) {
            key_ += pdf_to_bool(ctx_, value) ? 'T' : 'F';
        } else if (pdf_is_int(ctx_, value)) {
            key_ += 'i';
            AddNumber(pdf_to_int64(ctx_, value));
        } else if (pdf_is_real(ctx_, value)) {
            key_ += 'r';
            const float real = pdf_to_real(ctx_, value);
            std::uint32_t bits = 0;
            std::memcpy(&bits, &real, sizeof bits);
            AddNumber(bits);
        } else if (pdf_is_name(ctx_, value)) {
            key_ += 'n';
            AddBytes(pdf_to_name(ctx_, value), std::strlen(pdf_to_name(ctx_, value)));
        } else if (pdf_is_string(ctx_, value)) {
            key_ += 's';
            std::size_t length = 0;
            const char* bytes = pdf_to_string(ctx_, value, &length);
            AddBytes(bytes, length);
        } else if (pdf_is_array(ctx_, value)) {
            const int count = pdf_array_len(ctx_, value);
            key_ += 'a';
            AddNumber(count);
            for (int i = 0; i < count; ++i)
                if (!Add(pdf_array_get(ctx_, value, i), depth + 1))
                    return false;
        } else if (pdf_is_dict(ctx_, value)) {
            const int count = pdf_dict_len(ctx_, value);
            key_ += 'd';
            AddNumber(count);
            for (int i = 0; i < count; ++i)
                if (!Add(pdf_dict_get_key(ctx_, value, i), depth + 1) ||
                    !Add(pdf_dict_get_val(ctx_, value, i), depth + 1))
                    return false;
            // A stream is its dictionary and its bytes; only an indirect object has a stream.
            if (pdf_is_stream(ctx_, obj)) {
                key_ += 'S';
                streams_.push_back(obj);
            }
        } else {
            return false;
        }
        return true;
    }

    const std::string& Key() const { return key_; }
    std::string TakeKey() { return std::move(key_); }
    // The streams in the order the key names them; objects of the document being prepared.
    const std::vector<pdf_obj*>& Streams() const { return streams_; }

private:
    template <class Number>
    void AddNumber(Number n)
    {
        const auto wide = static_cast<std::int64_t>(n);
        key_.append(reinterpret_cast<const char*>(&wide), sizeof wide);
    }

    void AddBytes(const char* bytes, std::size_t length)
    {
        AddNumber(length);
        key_.append(bytes, length);
    }

    fz_context* ctx_;
    std::string key_;
    std::vector<pdf_obj*> streams_;
    int objects_ = 0;
};

// True when the stream's still-encoded bytes are `bytes`. Read piece by piece through `chunk`: a
// font that is shared is not copied out of its file.
bool StreamHolds(fz_context* ctx, pdf_obj* obj, const std::string& bytes, std::vector<unsigned char>& chunk)
{
    fz_stream* stream = nullptr;
    std::size_t offset = 0;
    bool same = true;
    fz_var(stream);
    fz_var(offset);
    fz_var(same);
    fz_try(ctx)
    {
        stream = pdf_open_raw_stream(ctx, obj);
        while (same) {
            const std::size_t n = fz_read(ctx, stream, chunk.data(), chunk.size());
            if (n == 0)
                break;
            same = n <= bytes.size() - offset && std::memcmp(chunk.data(), bytes.data() + offset, n) == 0;
            offset += n;
        }
    }
    fz_always(ctx) fz_drop_stream(ctx, stream);
    fz_catch(ctx) return false;
    return same && offset == bytes.size();
}

// The stream's still-encoded bytes; false when they cannot be read.
bool ReadStream(fz_context* ctx, pdf_obj* obj, std::string& bytes)
{
    fz_buffer* raw = nullptr;
    auto load = [&] { raw = pdf_load_raw_stream(ctx, obj); };
    if (!TryMu(ctx, load))
        return false;
    unsigned char* data = nullptr;
    const std::size_t length = fz_buffer_storage(ctx, raw, &data);
    bytes.assign(reinterpret_cast<const char*>(data), length);
    fz_drop_buffer(ctx, raw);
    return true;
}

pdf_font_desc* AsFont(void* font)
{
    return static_cast<pdf_font_desc*>(font);
}

}  // namespace

MuFontShare::FontRef& MuFontShare::FontRef::operator=(FontRef&& other) noexcept
{
    if (this != &other) {
        Drop();
        ctx_ = other.ctx_;
        font_ = std::exchange(other.font_, nullptr);
    }
    return *this;
}

void MuFontShare::FontRef::Drop()
{
    if (font_)
        pdf_drop_font(ctx_, AsFont(font_));
    font_ = nullptr;
}

MuFontShare::MuFontShare(fz_context* ctx) : ctx_(ctx), chunk_(64 * 1024)
{ }

MuFontShare::~MuFontShare() = default;

void MuFontShare::Clear()
{
    fonts_.clear();
    bytes_ = 0;
}

void MuFontShare::Prepare(fz_document* doc, fz_page* page, std::unordered_set<int>& seen)
{
    pdf_document* pdf = pdf_specifics(ctx_, doc);
    pdf_page* pdfPage = pdf_page_from_fz_page(ctx_, page);
    if (pdf == nullptr || pdfPage == nullptr)
        return;
    pdf_obj* resources = nullptr;
    auto find = [&] { resources = pdf_page_resources(ctx_, pdfPage); };
    if (TryMu(ctx_, find))
        PrepareResources(pdf, resources, seen, 0);
}

void MuFontShare::PrepareResources(pdf_document* doc, pdf_obj* resources, std::unordered_set<int>& seen, int depth)
{
    if (!pdf_is_dict(ctx_, resources))
        return;
    pdf_obj* fonts = pdf_dict_get(ctx_, resources, PDF_NAME(Font));
    for (int i = 0; i < pdf_dict_len(ctx_, fonts); ++i) {
        pdf_obj* font = pdf_dict_get_val(ctx_, fonts, i);
        // MuPDF's store keys its fonts by indirect object: a font written inline is not kept.
        if (pdf_is_indirect(ctx_, font) && seen.insert(pdf_to_num(ctx_, font)).second)
            ShareFont(doc, resources, font);
    }
    if (depth >= kMaxFormDepth)
        return;
    pdf_obj* xobjects = pdf_dict_get(ctx_, resources, PDF_NAME(XObject));
    for (int i = 0; i < pdf_dict_len(ctx_, xobjects); ++i) {
        pdf_obj* xobject = pdf_dict_get_val(ctx_, xobjects, i);
        if (pdf_is_indirect(ctx_, xobject) &&
            pdf_name_eq(ctx_, pdf_dict_get(ctx_, xobject, PDF_NAME(Subtype)), PDF_NAME(Form)) &&
            seen.insert(pdf_to_num(ctx_, xobject)).second)
            PrepareResources(doc, pdf_dict_get(ctx_, xobject, PDF_NAME(Resources)), seen, depth + 1);
    }
}

void MuFontShare::ShareFont(pdf_document* doc, pdf_obj* resources, pdf_obj* font)
{
    // Type 3 glyphs are drawn from the document's own content streams and resources.
    if (pdf_name_eq(ctx_, pdf_dict_get(ctx_, font, PDF_NAME(Subtype)), PDF_NAME(Type3)) ||
        pdf_dict_get(ctx_, font, PDF_NAME(CharProcs)) != nullptr)
        return;
    Definition definition(ctx_);
    if (!definition.Add(font, 0))
        return;
    const std::vector<pdf_obj*>& streams = definition.Streams();
    const auto [first, last] = fonts_.equal_range(definition.Key());
    for (auto it = first; it != last; ++it) {
        Kept& kept = it->second;
        bool same = kept.streams.size() == streams.size();
        for (std::size_t i = 0; same && i < streams.size(); ++i)
            same = StreamHolds(ctx_, streams[i], kept.streams[i], chunk_);
        if (!same)
            continue;
        pdf_font_desc* shared = AsFont(kept.font.get());
        auto store = [&] { pdf_store_item(ctx_, font, shared, shared->size); };
        if (TryMu(ctx_, store))
            kept.lastUse = ++useCounter_;
        return;
    }
    std::vector<std::string> bytes(streams.size());
    for (std::size_t i = 0; i < streams.size(); ++i)
        if (!ReadStream(ctx_, streams[i], bytes[i]))
            return;
    // Loaded as MuPDF loads it when the page runs, which then finds it in its store.
    pdf_font_desc* loaded = nullptr;
    auto load = [&] { loaded = pdf_load_font(ctx_, doc, resources, font); };
    if (!TryMu(ctx_, load)) {
        DebugLogFmt("font not shared: %s", fz_caught_message(ctx_));
        return;
    }
    Remember(definition.TakeKey(), std::move(bytes), FontRef(ctx_, loaded));
}

void MuFontShare::Remember(std::string key, std::vector<std::string> streams, FontRef font)
{
    std::size_t bytes = key.size() + AsFont(font.get())->size;
    for (const std::string& stream : streams)
        bytes += stream.size();
    while (!fonts_.empty() && bytes_ + bytes > kByteBudget) {
        const auto oldest = std::min_element(fonts_.begin(), fonts_.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        bytes_ -= oldest->second.bytes;
        fonts_.erase(oldest);
    }
    bytes_ += bytes;
    fonts_.emplace(std::move(key), Kept {std::move(font), std::move(streams), bytes, ++useCounter_});
}

}  // namespace quillby
