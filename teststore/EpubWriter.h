#pragma once

#include "teststore/Catalogue.h"

#include <filesystem>
#include <string>

namespace quillby::teststore {

// Writes a demo EPUB 2 container for the book: container.xml, an OPF with a spine, an NCX with
// nested navPoints, chapters with Thai and English text, footnotes and a picture.
void WriteDemoEpub(const BookInfo& book, const std::filesystem::path& file);
std::string BuildDemoEpub(const BookInfo& book);

}  // namespace quillby::teststore
