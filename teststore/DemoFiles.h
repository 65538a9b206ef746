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
// The large cover is 200 x 280; the small one stands on the shelf's base line, 200 pixels into a
// 160 x 230 cell, without reaching into the row above (140 x 196).
inline constexpr int kLargeCoverWidth = 200, kLargeCoverHeight = 280;
inline constexpr int kSmallCoverWidth = 140, kSmallCoverHeight = 196;
std::string MakeCoverJpeg(const BookInfo& book, int width = kLargeCoverWidth, int height = kLargeCoverHeight);
// A stand-in installer: deterministic bytes for the offered version.
std::string MakeInstallerBytes(const std::string& version);

}  // namespace quillby::teststore
