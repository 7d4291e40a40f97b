// core/export/archive_exports.h: the documents inside a fixed-layout EPUB 3 (the CBZ holds
// page pictures only). The archives themselves are written by export_cbz and export_epub.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/model/page.h"
#include "core/model/project.h"

namespace vx {

// "page-001.jpg", "page-012.xhtml": n from 1, at least three digits.
std::string page_picture_name(uint64_t n);
std::string page_document_name(uint64_t n);

// "mimetype", then "META-INF/container.xml" naming "OEBPS/content.opf".
constexpr std::string_view EPUB_MIMETYPE = "application/epub+zip";
extern const std::string_view EPUB_CONTAINER_XML;

// One page: its picture over the whole screen, the viewport in whole page units.
std::string epub_page_document(const ComicPage& page, uint64_t n);
// The two manifest lines and the spine line of page n.
std::string epub_manifest_lines(uint64_t n);
std::string epub_spine_line(uint64_t n);
// The package document around the collected lines; right to left for manga books. Besides the
// pages it names the navigation document and the book's last change (updatedAt), which EPUB 3
// readers and checkers require.
std::string epub_package_document(const ComicProject& project, std::string_view manifest, std::string_view spine);

// "OEBPS/nav.xhtml": a table of contents with one link per page, collected like the spine.
std::string epub_nav_line(const ComicPage& page, uint64_t n);
std::string epub_nav_document(const ComicProject& project, std::string_view nav_lines);

}  // namespace vx
