// ui/app/book_files.h: the names the book file actions give files, and the recovery draft.
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace vx {

// The first running copy's autosave draft, in the settings folder; a second copy running at the
// same time autosaves to a numbered name beside it (drafts.h).
inline constexpr const char* RECOVERY_FILE_NAME = "recovery.orrincomic";
std::filesystem::path recovery_file_path();

// The stem is capped so that the save's temporary name ("{name}.{36-character id}.tmp") of
// the default file name stays within the 255 bytes a file name may have.
inline constexpr size_t MAX_FILE_STEM_BYTES = 200;

// One character per input character (a Unicode scalar; an invalid byte counts as one):
// ASCII letters, digits and "-" stay, everything else becomes "_".
std::string sanitize_file_name(std::string_view text);
// The save dialog's default file-name stem for a book title: the sanitised title cut to
// MAX_FILE_STEM_BYTES, or "Vexlen" when nothing but "_" is left.
std::string safe_file_stem(std::string_view title);

}  // namespace vx
