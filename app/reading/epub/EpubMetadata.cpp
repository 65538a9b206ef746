/*
 * Reads an unpacked EPUB's package data with pugixml: the container's first rootfile path, the OPF
 * spine with each itemref matched to its manifest href, and the NCX contents flattened into a
 * parent-indexed list. Every element lookup goes through local-name matching, so prefixed and
 * unprefixed elements are treated alike. ReadEpubRootFile yields the OPF path that ReadEpubSpine
 * reads, and the spine's ncxHref names the NCX that ReadEpubToc walks. Failures give an empty
 * result or none rather than throwing: exceptions from the ampersand and NCX preparation steps are
 * caught here.
 */
#include "app/reading/epub/EpubMetadata.h"

#include <cstring>
#include <exception>
#include <pugixml.hpp>
#include <utility>

#include "app/reading/epub/BookPaths.h"
#include "core/util/TextUtil.h"
#include "engines/epub/Ampersands.h"
#include "engines/epub/EpubText.h"
#include "engines/epub/NcxIndex.h"
#include "engines/epub/UnpackEpub.h"

namespace quillby {

namespace {

// Element names compared without their namespace prefix: books write both <package> and <opf:package>.
bool NamedLocal(const pugi::xml_node& node, const char* name)
{
    if (node.type() != pugi::node_element)
        return false;
    const char* full = node.name();
    // strrchr finds the last colon, so "opf:package" compares as "package"; a name without a colon
    // compares whole.
    const char* colon = std::strrchr(full, ':');
    return std::strcmp(colon ? colon + 1 : full, name) == 0;
}

pugi::xml_node Child(const pugi::xml_node& node, const char* name)
{
    for (pugi::xml_node child : node.children()) {
        if (NamedLocal(child, name))
            return child;
    }
    // A null node: attribute() and value() on it give empty results, so callers chain lookups
    // without checking each step.
    return {};
}

std::vector<pugi::xml_node> Children(const pugi::xml_node& node, const char* name)
{
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node child : node.children()) {
        if (NamedLocal(child, name))
            found.push_back(child);
    }
    return found;
}

// The node at the given path of element names from the document's root element.
pugi::xml_node Select(const pugi::xml_document& document, std::initializer_list<const char*> path)
{
    // Starting from the document node, the first name in the path matches the root element itself.
    pugi::xml_node node = document;
    for (const char* name : path) {
        node = Child(node, name);
        if (!node)
            return {};
    }
    return node;
}

bool Load(pugi::xml_document& document, const std::filesystem::path& file)
{
    return static_cast<bool>(document.load_file(file.c_str(), pugi::parse_default, pugi::encoding_auto));
}

std::string AllText(const pugi::xml_node& node)
{
    std::string text;
    // Preorder walk without recursion that joins text and CDATA in document order, e.g.
    // <text>Chapter <b>1</b></text> gives "Chapter 1".
    for (pugi::xml_node descendant = node.first_child(); descendant;) {
        if (descendant.type() == pugi::node_pcdata || descendant.type() == pugi::node_cdata)
            text += descendant.value();
        if (descendant.first_child()) {
            descendant = descendant.first_child();
            continue;
        }
        // Climbs to the nearest ancestor that has a next sibling, stopping at node so the walk
        // never leaves the subtree.
        while (descendant && !descendant.next_sibling() && descendant != node)
            descendant = descendant.parent();
        if (!descendant || descendant == node)
            break;
        descendant = descendant.next_sibling();
    }
    return Trim(text);
}

TocEntry EntryFor(const pugi::xml_node& navPoint, int parent)
{
    TocEntry entry;
    // A navPoint without navLabel or content gets an empty label or source through the null nodes
    // Child returns.
    entry.label = AllText(Child(navPoint, "navLabel"));
    entry.source = Child(navPoint, "content").attribute("src").value();
    entry.name = DecodeHref(ExtractLastPathPart(entry.source));
    entry.parent = parent;
    return entry;
}

}  // namespace

std::string ReadEpubRootFile(const std::filesystem::path& tempFolder)
{
    const std::string container = FindContainerXml(tempFolder.string());
    pugi::xml_document document;
    if (container.empty() || !Load(document, container))
        return {};
    // Only the first rootfile counts; a missing element or attribute gives "".
    return Select(document, {"container", "rootfiles", "rootfile"}).attribute("full-path").value();
}

std::optional<EpubSpine> ReadEpubSpine(const std::filesystem::path& tempFolder, const std::string& opfPath)
{
    const std::optional<std::filesystem::path> opf = ResolveInsideBook(tempFolder, opfPath);
    if (!opf)
        return std::nullopt;
    pugi::xml_document document;
    try {
        // The OPF file is repaired before loading so bare ampersands do not fail the parse; any
        // exception from the repair gives none.
        EscapeAmpersands(opf->string());
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!Load(document, *opf))
        return std::nullopt;
    const pugi::xml_node package = Child(document, "package");
    EpubSpine spine;
    std::string ncxId;
    // Every spine element contributes its itemrefs in order; the NCX id comes from the first spine
    // carrying a toc attribute.
    for (const pugi::xml_node& spineNode : Children(package, "spine")) {
        for (const pugi::xml_node& itemref : Children(spineNode, "itemref"))
            spine.ids.emplace_back(itemref.attribute("idref").value());
        if (ncxId.empty())
            ncxId = spineNode.attribute("toc").value();
    }
    if (spine.ids.empty())
        return std::nullopt;
    // Sized to match ids so index u lines up across all three lists; an itemref with no manifest
    // item keeps "".
    spine.hrefs.resize(spine.ids.size());
    spine.names.resize(spine.ids.size());
    for (const pugi::xml_node& manifest : Children(package, "manifest")) {
        for (const pugi::xml_node& item : Children(manifest, "item")) {
            const std::string id = item.attribute("id").value();
            // The toc id is compared case-sensitively and its href is kept as written, unlike
            // chapter hrefs, which are decoded.
            if (!ncxId.empty() && id == ncxId)
                spine.ncxHref = item.attribute("href").value();
            // The spine may list an item more than once: each listing is a chapter of its own.
            for (std::size_t u = 0; u < spine.ids.size(); ++u) {
                // Ids {"c1","C1"} and item id "c1" fill both slots; a later manifest item with a
                // matching id overwrites an earlier one.
                if (EqualsIgnoringAsciiCase(spine.ids[u], id)) {
                    spine.hrefs[u] = DecodeHref(item.attribute("href").value());
                    spine.names[u] = ExtractLastPathPart(spine.hrefs[u]);
                }
            }
        }
    }
    return spine;
}

std::vector<TocEntry> ReadEpubToc(const std::filesystem::path& tempFolder, const std::string& ncxPath)
{
    const std::optional<std::filesystem::path> ncx = ResolveInsideBook(tempFolder, ncxPath);
    if (!ncx)
        return {};
    // The META-INF folder, found from container.xml; without a container there is nowhere to write
    // the cleaned copy.
    const std::filesystem::path metaInf = std::filesystem::path(FindContainerXml(tempFolder.string())).parent_path();
    if (metaInf.empty())
        return {};
    try {
        PrepareNcxIndex(ncx->string(), metaInf.string() + "/");
    } catch (const std::exception&) {
        return {};
    }
    pugi::xml_document document;
    // The cleaned copy is read, not the NCX itself.
    if (!Load(document, metaInf / "Index.ncx"))
        return {};
    const pugi::xml_node navMap = Select(document, {"ncx", "navMap"});
    if (!navMap)
        return {};
    // Depth first with a stack of (node list, index reached, entry index of the list's parent):
    // a book's nesting cannot exhaust the call stack.
    struct Level {
        std::vector<pugi::xml_node> nodes;
        std::size_t next = 0;
        int parent = -1;
    };
    std::vector<TocEntry> entries;
    std::vector<Level> stack;
    stack.push_back({Children(navMap, "navPoint"), 0, -1});
    while (!stack.empty()) {
        // top is used only before the push_back below, which may reallocate the stack.
        Level& top = stack.back();
        if (top.next >= top.nodes.size()) {
            stack.pop_back();
            continue;
        }
        const pugi::xml_node node = top.nodes[top.next++];
        entries.push_back(EntryFor(node, top.parent));
        std::vector<pugi::xml_node> children = Children(node, "navPoint");
        if (!children.empty())
            stack.push_back({std::move(children), 0, static_cast<int>(entries.size()) - 1});
    }
    return entries;
}

int OpfDepth(const std::string& opfPath)
{
    // "OEBPS/Text/content.opf" gives 2; "../x/content.opf" gives 2 − 1 = 1.
    return static_cast<int>(CountOccurrences("/", opfPath)) - static_cast<int>(CountOccurrences("../", opfPath));
}

std::string OpfPrefix(const std::string& opfPath)
{
    // "OEBPS/Text/content.opf" gives "OEBPS/".
    const auto slash = opfPath.find('/');
    return slash == std::string::npos ? std::string() : opfPath.substr(0, slash + 1);
}

}  // namespace quillby
