/*
 * Reads a folder of saved books into a sorted list of entries plus the names of files set apart.
 * Each file passes through reading, hashing, the repeat check and parsing in that order, and a
 * failure at one step skips that file without ending the scan. Flags for shared ids are set in a
 * final pass.
 */
#include "core/model/bookshelf.h"

#include <algorithm>
#include <array>
#include <set>
#include <system_error>

#include <openssl/evp.h>

#include "core/model/project_file.h"
#include "core/model/unicode_text.h"

namespace vx {

namespace fs = std::filesystem;

std::string sha256_hex(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  // A failed digest gives an empty string rather than an exception.
  if (!EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr)) return {};
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (unsigned i = 0; i < size; ++i) {
    out += HEX[digest[i] >> 4];
    out += HEX[digest[i] & 15];
  }
  return out;
}

std::vector<fs::path> list_project_files(fs::directory_iterator listing) {
  std::vector<fs::path> out;
  std::error_code ec;
  // increment(ec) reports an error through ec instead of throwing, and ec is checked before the
  // entry is used.
  for (auto it = std::move(listing); it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (is_project_file(it->path())) out.push_back(it->path());
  }
  return out;
}

ComicProject shelf_view(ComicProject book) {
  for (auto& page : book.pages) {
    page.placed_images.clear();
    page.background_image.reset();
    page.reference_guide.image_b64.reset();
    for (auto& layer : page.layers) {
      layer.strokes.clear();
      layer.mask_strokes.clear();
      layer.patches.clear();
      layer.drawing_png_b64.reset();
    }
  }
  return book;
}

BookshelfScan scan_bookshelf_folder(const fs::path& folder) {
  BookshelfScan scan;
  std::error_code ec;
  fs::directory_iterator listing(folder, ec);
  if (ec) return scan;
  std::vector<fs::path> paths = list_project_files(std::move(listing));
  // Directory order is unspecified; sorting makes the result repeatable and decides which of
  // several identical files is kept.
  std::sort(paths.begin(), paths.end());  // component-wise, each by its bytes

  std::set<std::string> hashes_seen;
  std::set<Uuid> ids_seen, ids_shared;
  for (const auto& path : paths) {
    std::string name = path.filename().string();
    if (name.empty() || !is_valid_utf8(name)) name = "unknown";
    // One read serves the hash and the book, so both describe the same bytes.
    auto bytes = read_project_bytes(path);
    if (!bytes) {
      scan.skipped.push_back(name);
      continue;
    }
    std::string hash = sha256_hex(*bytes);
    // Recorded before loading, so a later copy of a broken file is also set apart as a repeat.
    if (!hashes_seen.insert(hash).second) {
      scan.skipped.push_back(name);
      continue;
    }
    auto book = parse_project(*bytes, path);
    if (!book) {
      scan.skipped.push_back(name);
      continue;
    }
    // Must come before the book is moved from below. The first holder of an id is already stored
    // when the second turns up, so the flags have to wait until the loop has ended.
    if (!ids_seen.insert(book->id).second) ids_shared.insert(book->id);
    bytes->clear();
    // clear() alone keeps the capacity; this asks for the file's memory back before the entry is
    // built.
    bytes->shrink_to_fit();
    scan.entries.push_back({path, shelf_view(std::move(*book)), std::move(hash), false});
  }
  for (auto& entry : scan.entries) entry.duplicate_id = ids_shared.contains(entry.project.id);
  return scan;
}

}  // namespace vx
