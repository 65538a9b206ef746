#pragma once

#include "teststore/Catalogue.h"

#include <filesystem>
#include <string>

namespace quillby::teststore {

// Writes the demo catalogue's files (pack files, EPUB containers, covers) into the folder once;
// a later start finds them complete and returns at once.
void EnsureDemoFiles(const std::filesystem::path& catalogueFolder);

// One pack file: a PDF of the book's pages pack * pack_size + 1 ... (the last pack the rest).
std::string MakePack(const BookInfo& book, int pack);
// The book's EPUB container ("01.nvbk" once downloaded).
std::string MakeEpub(const BookInfo& book);
std::string MakeCoverJpeg(const BookInfo& book);
// A stand-in installer: deterministic bytes for the offered version.
std::string MakeInstallerBytes(const std::string& version);

}  // namespace quillby::teststore
