// core/model/project.h: the book, the root record of a project file, and the operations that
// work on a whole book.
//
// [SECTION] Records
// [SECTION] Book operations
// [SECTION] JSON key tables
//
// Reading and writing the file: project_file.h. Sample books: sample_books.h.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/json_table.h"
#include "core/model/page.h"
#include "core/model/script_beat.h"
#include "core/model/timestamp.h"
#include "core/model/uuid.h"

namespace vx {

// [SECTION] Records

// Filled once when a book is made; nothing reads it or keeps it up to date afterwards.
struct QuendaManifest {
  int32_t schema_version = 0;  // 1 when set by the program
  std::string canvas;          // the title followed by ".orrincomic"
  std::string story_title;     // the title when the book was made
  bool operator==(const QuendaManifest&) const = default;
};

struct ScriptImportCounts {
  size_t added = 0;       // beats appended
  size_t duplicates = 0;  // lines dropped because an equal beat was already there
  bool operator==(const ScriptImportCounts&) const = default;
};

struct ComicProject {
  int32_t schema_version = 1;  // read and kept, never compared
  Uuid id;                     // names the bookshelf copy
  std::string title;
  Timestamp created_at;
  Timestamp updated_at;        // stamped by operations that add records; saving leaves it
  std::vector<ComicPage> pages;  // reading order; may be empty
  bool protected_from_changes = false;  // the editor refuses every change while set
  bool rtl_manga = false;               // reads right to left
  std::vector<ScriptBeat> script;
  QuendaManifest quenda_context;

  // A one-page book on the starter panel grid with a three-beat starter script.
  static ComicProject create(std::string_view title);

  // [SECTION] Book operations
  // Lookups by id take the first match in list order; an id matching nothing changes nothing.

  // Whether the title, a beat's content or speaker, or a page's name, element texts or layer
  // names hold the trimmed query, compared in lower case. An empty query matches. (book_search.cpp)
  bool matches_search(std::string_view query) const;
  // Appends a copy of `source`'s page `page_id` with fresh ids, and clones of the beats its
  // elements link to so the copied balloons stay linked inside this book. `source` may be
  // this very book. Unknown page: nothing changes. (page_transfer.cpp)
  void append_page_from(const ComicProject& source, const Uuid& page_id);

  // No reference into the book's lists is held any more (the interface, between frames):
  // copies taken from now on, such as undo snapshots, share the lists they do not change.
  // Until then a list reached for change is copied whole with the book. (project.cpp)
  void end_list_loans();

  // Copies the look of element `element_id` to every other unlocked element of its kind in
  // the book; with a speaker, only to elements linked to that speaker's beats. Returns the
  // number changed. (joins.cpp)
  size_t apply_style_to_matching(const Uuid& element_id, const std::optional<std::string>& speaker);

  // One beat per usable line of a plain-text script. (script_ops.cpp)
  ScriptImportCounts import_script_text(std::string_view text);
  // Puts the beat on page `page_index` as a linked element, or returns the element that
  // already shows it. None: unknown or blank beat, page out of range. (script_ops.cpp)
  std::optional<Uuid> place_beat(const Uuid& beat_id, size_t page_index);
  // Copies the beat's text into its unlocked linked elements and recomputes isPlaced.
  void sync_beat_text(const Uuid& beat_id);

  bool operator==(const ComicProject&) const = default;
};

// [SECTION] JSON key tables

template <class V, RecordOf<QuendaManifest> M> void json_fields(V& v, M& m) {
  v.required("schemaVersion", m.schema_version);
  v.required("canvas", m.canvas);
  v.required("storyTitle", m.story_title);
}
constexpr const char* json_record_name(const QuendaManifest*) { return "QuendaManifest"; }

struct JsonWriter;
// A book's pages as json.h writes any list, the same text, but made on several threads when
// the pages hold many points (a drawn book): numbers are most of such a text.
void write_json(JsonWriter& w, const std::vector<ComicPage>& pages);

template <class V, RecordOf<ComicProject> P> void json_fields(V& v, P& p) {
  v.required("schemaVersion", p.schema_version);
  v.required("id", p.id);
  v.required("title", p.title);
  v.required("createdAt", p.created_at);
  v.required("updatedAt", p.updated_at);
  v.required("pages", p.pages);
  v.defaulted("protectedFromChanges", p.protected_from_changes, false);
  v.defaulted("rtlManga", p.rtl_manga, false);
  v.defaulted("script", p.script, std::vector<ScriptBeat>{});
  v.defaulted("quendaContext", p.quenda_context, QuendaManifest{});
}
constexpr const char* json_record_name(const ComicProject*) { return "ComicProject"; }

}  // namespace vx
