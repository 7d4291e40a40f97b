/*
 * Runs the book file code against real files in temporary folders: saving, loading, refusing bad
 * input, and the built-in background pictures that loading attaches. Most tests build a book with
 * make_book, save it, then compare bytes, error text or the folder's listing, since a stray
 * temporary file is as much a failure as a wrong byte. Failures a disk rarely gives are made by
 * taking FileSteps::system() and replacing one call in it before handing it to save_project.
 * Loading fills in page pictures from their asset names, so whole-book comparisons go through
 * without_backgrounds first.
 */
#include "core/model/project_file.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <webp/encode.h>

#include "core/model/builtin_pictures.h"
#include "core/model/json.h"
#include "core/model/test_temp_folder.h"
#include "core/model/unicode_text.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// The book most tests save. It holds what is easiest to lose on the way through JSON: a newline,
// quotes and a tab in the balloon text, a dash outside ASCII, fractional frame numbers, a beat
// with no speaker, and a balloon whose script_id must still match its beat. Ids are new on each
// call, so two calls give books that differ; a test that compares must keep the one it saved.
ComicProject make_book() {
  ComicProject p;
  p.id = Uuid::create();
  p.title = "Harbor Tales";
  p.created_at = Timestamp{1741000000, 250000000};
  p.updated_at = Timestamp{1741000100, 0};
  p.quenda_context = {1, "Harbor Tales.orrincomic", "Harbor Tales"};
  ScriptBeat beat = ScriptBeat::create(BeatType::Dialogue, "Mira", "Wait for me!");
  beat.is_placed = true;
  p.script = {beat, ScriptBeat::create(BeatType::Scene, std::nullopt, "EXT. HARBOR — NIGHT")};
  ComicPage page = ComicPage::create(1);
  ComicElement balloon = ComicElement::create(ElementKind::Balloon, 200, 300);
  balloon.text = "Wait for me!\n\"quoted\" \t tab";
  balloon.script_id = beat.id;
  page.elements.push_back(balloon);
  ComicPlacedImage img;
  img.id = Uuid::create();
  img.data_b64 = SharedText("iVBORw0KGgo=");
  img.frame = {{10, 20}, {30.5, 40.25}};
  page.placed_images.push_back(img);
  p.pages.push_back(page);
  ComicPage second = ComicPage::create(2);
  // This name selects a built-in picture, so a loaded copy of this page has a background_image
  // that the page built here lacks.
  second.background_asset_name = "Harbor.1";
  p.pages.push_back(second);
  return p;
}

// Takes the book by value, so the caller's copy keeps its pictures. Without the reset a loaded
// book would differ from the saved one by the pictures that loading attached.
ComicProject without_backgrounds(ComicProject p) {
  for (auto& page : p.pages) page.background_image.reset();
  return p;
}

TEST(ProjectFile, SaveLoadRoundTripIsByteStable) {
  TempFolder dir;
  ComicProject book = make_book();
  auto path = dir / "nested" / "deeper" / "book.orrincomic";  // missing folders are made
  ASSERT_TRUE(save_project(book, path));
  std::string first = read_file_bytes(path);
  EXPECT_TRUE(first.starts_with("{\n  \"schemaVersion\": 1,\n  \"id\": "));
  EXPECT_TRUE(first.ends_with("\n}"));

  auto loaded = load_project(path);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(without_backgrounds(*loaded), book);

  // Saving the loaded book over the same path must give the same bytes, which also covers the
  // replacing of an existing file.
  ASSERT_TRUE(save_project(*loaded, path));
  EXPECT_EQ(read_file_bytes(path), first);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"nested"});
  // The default-constructed iterator is the end, so this counts the entries beside the book: one
  // means that neither save left its temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1);
}

// A save puts a new file in place by renaming, and a new file has a mode of its own. The old
// file's mode has to be carried over, or a book readable by its owner alone would open up to
// others on the first save.
TEST(ProjectFile, ReplacingKeepsThePermissions) {
  TempFolder dir;
  auto path = dir / "private.orrincomic";
  write_file_bytes(path, "old");
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_TRUE(save_project(make_book(), path));
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A bare name has an empty parent path, which must be taken as the current folder both for making
// folders and for placing the temporary file.
TEST(ProjectFile, SavesBareFileNameInCurrentFolder) {
  TempFolder dir;
  auto old_cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path);
  Status saved = save_project(make_book(), "bare.orrincomic");
  // The current folder belongs to the whole process, so it is put back before any assertion: a
  // failing ASSERT returns at once and would leave later tests in a folder that is about to go.
  std::filesystem::current_path(old_cwd);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(dir.names(), std::vector<std::string>{"bare.orrincomic"});
}

TEST(ProjectFile, LoadErrors) {
  TempFolder dir;
  auto valid = [] {
    auto json = to_json(make_book());
    return *json;
  };
  struct Case {
    const char* name;
    std::string content;  // empty: no file
    std::string error;    // after "Invalid .orrincomic file ({path}): " or "Could not read {path}: "
  } cases[] = {
      {"missing.orrincomic", "", "Could not read {}: No such file or directory"},
      {"text.orrincomic", "hello", "Invalid .orrincomic file ({}): not a book file: it does not begin with `{{` at line 1 column 1"},
      {"no-version.orrincomic", "{\n  \"id\": \"8d9b3f0e-2b1a-4c3d-9e8f-0a1b2c3d4e5f\"\n}",
       "Invalid .orrincomic file ({}): missing field `schemaVersion` at line 3 column 1"},
      {"pages-number.orrincomic",
       "{\"schemaVersion\": 1, \"id\": \"8d9b3f0e-2b1a-4c3d-9e8f-0a1b2c3d4e5f\", \"title\": \"t\",\n"
       " \"createdAt\": \"2025-03-03T09:05:07Z\", \"updatedAt\": \"2025-03-03T09:05:07Z\", \"pages\": 5}",
       "Invalid .orrincomic file ({}): invalid type: integer `5`, expected a sequence at line 2 column 85"},
      {"null-manifest.orrincomic",
       "[1, \"8d9b3f0e-2b1a-4c3d-9e8f-0a1b2c3d4e5f\", \"t\", \"2025-03-03T09:05:07Z\", "
       "\"2025-03-03T09:05:07Z\", [], false, false, [], null]",
       "Invalid .orrincomic file ({}): invalid type: null, expected struct QuendaManifest at line 1 column 123"},
      {"trailing.orrincomic", valid() + "\n}", ""},
  };
  for (auto& c : cases) {
    auto path = dir / c.name;
    if (!c.content.empty()) write_file_bytes(path, c.content);
    auto r = load_project(path);
    ASSERT_FALSE(r) << c.name;
    // The trailing case has no fixed position, as it depends on how many lines make_book's text
    // takes, so only the start of the message is compared.
    if (c.error.empty()) {
      EXPECT_TRUE(r.error().starts_with(fmt::format("Invalid .orrincomic file ({}): trailing characters at line ",
                                                    path.string())))
          << r.error();
    } else {
      // The expected text is itself a format string: `{}` takes the path and `{{` prints a single
      // brace.
      EXPECT_EQ(r.error(), fmt::format(fmt::runtime(c.error), path.string())) << c.name;
    }
  }
  auto folder = load_project(dir.path);
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error(), fmt::format("Could not read {}: Is a directory", dir.path.string()));
  // A FIFO with no writer and a device that never ends are refused before a byte is read.
  auto fifo = dir / "pipe.orrincomic";
  // An ordinary blocking open of a FIFO for reading waits for a writer, so if the check came after
  // such an open this test would hang rather than fail.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const fs::path& p : {fifo, fs::path("/dev/zero")})
    EXPECT_EQ(load_project(p).error(), fmt::format("Could not read {}: not a regular file", p.string()));
}

// Sparse files of zeros cost no disk; each is refused before it is read (a read of the
// 4 GiB one alone would take seconds and gigabytes).
TEST(ProjectFile, RefusesWhatCannotBeABookBeforeReadingIt) {
  TempFolder dir;
  // The two sizes fall on either side of the limit. 4 << 30 is 4294967296, above 2147483648, so
  // the size alone refuses it; 1 << 30 is below, so the first byte, a zero, has to. In the marked
  // case the byte order mark and blanks are skipped but still counted: after the newline come a
  // tab, a space and then `x` at column 3.
  struct Case {
    const char* name;
    std::string start;  // written first; the rest up to `size` is zeros
    uint64_t size;
    std::string error;
  } cases[] = {
      {"zeros4g.orrincomic", "", uint64_t{4} << 30,
       "Could not read {}: the file is larger than 2147483648 bytes (2 GiB), the most a book may have"},
      {"zeros1g.orrincomic", "", uint64_t{1} << 30,
       "Invalid .orrincomic file ({}): not a book file: it does not begin with `{{` at line 1 column 1"},
      {"marked.orrincomic", "\xEF\xBB\xBF \n\t x", 0,
       "Invalid .orrincomic file ({}): not a book file: it does not begin with `{{` at line 2 column 3"},
  };
  for (const auto& c : cases) {
    auto path = dir / c.name;
    write_file_bytes(path, c.start);
    // truncate also lengthens a file, filling it with zeros. Size 0 must skip the call, or it
    // would cut off the start just written.
    if (c.size) ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(c.size)), 0) << c.name;
    auto r = load_project(path);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error(), fmt::format(fmt::runtime(c.error), path.string())) << c.name;
  }
}

TEST(ProjectFile, LoadsWhatTheFormatAllows) {
  TempFolder dir;
  auto path = dir / "old.orrincomic";
  // Any version, no pages, no manifest (it comes back as the empty one and is written so).
  write_file_bytes(path,
                   "{\"schemaVersion\": 7, \"id\": \"8D9B3F0E2B1A4C3D9E8F0A1B2C3D4E5F\", \"title\": \"t\",\n"
                   " \"createdAt\": \"2025-03-03T11:05:07+02:00\", \"updatedAt\": \"2025-03-03T09:05:07Z\","
                   " \"pages\": [], \"extra\": {\"kept\": false}}  \n");
  // The id here is in capitals with no hyphens, and createdAt carries an offset; both are
  // accepted. The time is written back in UTC, so 11:05:07+02:00 becomes 09:05:07Z below.
  auto book = load_project(path);
  ASSERT_TRUE(book) << book.error();
  EXPECT_EQ(book->schema_version, 7);
  EXPECT_TRUE(book->pages.empty());
  EXPECT_EQ(book->quenda_context, QuendaManifest{});
  ASSERT_TRUE(save_project(*book, path));
  std::string text = read_file_bytes(path);
  EXPECT_NE(text.find("\"createdAt\": \"2025-03-03T09:05:07Z\""), std::string::npos);
  EXPECT_TRUE(text.ends_with("\"quendaContext\": {\n    \"schemaVersion\": 0,\n    \"canvas\": \"\",\n"
                             "    \"storyTitle\": \"\"\n  }\n}"));
  // A field the model does not know is accepted on load but not kept, so saving drops it.
  EXPECT_EQ(text.find("extra"), std::string::npos);
}

TEST(ProjectFile, SaveFailuresNameTheStep) {
  TempFolder dir;
  write_file_bytes(dir / "plain-file", "x");
  // A plain file stands where a folder is needed, so the save fails before there is anywhere to
  // write.
  auto r = save_project(make_book(), dir / "plain-file" / "book.orrincomic");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("Could not create folder: ")) << r.error();

  ComicProject bad = make_book();
  // Infinity has no JSON form. The listing below shows that the failed save leaves neither
  // bad.orrincomic nor a temporary file.
  bad.pages[0].width = std::numeric_limits<double>::infinity();
  r = save_project(bad, dir / "bad.orrincomic");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("Failed to serialize .orrincomic project: ")) << r.error();
  EXPECT_EQ(dir.names(), std::vector<std::string>{"plain-file"});
}

// A long book reaches the file in pieces as its text is made, never as one text in memory; the
// pieces make the same file as the whole text. A number with no JSON form found late in the
// book fails the save and leaves the old file as it was.
TEST(ProjectFile, SaveWritesTheTextAsItIsMade) {
  TempFolder dir;
  auto path = dir / "book.orrincomic";
  ComicProject book = make_book();
  for (int i = 0; i < 6; ++i)
    book.pages[0].layers[0].strokes.push_back(
        VectorStroke{Uuid::create(), BrushTip::Pen, "#000000", 2, 1, 0, std::vector<StrokePoint>(5000, {1.5f, 2.25f, 0.5f})});
  std::vector<size_t> pieces;
  FileSteps steps = FileSteps::system();
  // Records the size of each write asked for and then does it, so the file is real and the list
  // shows how the text was cut up.
  steps.write = [&pieces](int fd, const void* data, size_t size) {
    pieces.push_back(size);
    return ::write(fd, data, size);
  };
  ASSERT_TRUE(save_project(book, path, steps));
  const std::string whole = *to_json(book);
  // Guards the test itself: with a shorter text, few and small pieces would prove nothing about
  // writing in parts.
  ASSERT_GT(whole.size(), 3 * JSON_SINK_BYTES);
  EXPECT_EQ(read_file_bytes(path), whole);
  EXPECT_GE(pieces.size(), 3u);
  // A piece may run past JSON_SINK_BYTES, as the text is handed over after it has grown, but must
  // stay under twice that.
  for (size_t n : pieces) EXPECT_LT(n, 2 * JSON_SINK_BYTES);

  // The last point of the last stroke, so much of the text has been written by the time the number
  // is met. The old file survives only because those pieces went to another file.
  book.pages[0].layers[0].strokes[5].points[4999].x = std::numeric_limits<float>::quiet_NaN();
  auto r = save_project(book, path);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Failed to serialize .orrincomic project: Could not write `x`: the number is not finite");
  EXPECT_EQ(read_file_bytes(path), whole);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"book.orrincomic"});
}

// The old file must survive every failing step, byte for byte (permissions cannot show this
// when tests run as root, so the failures come through the system-call seam).
TEST(ProjectFile, FailedSaveLeavesOldFileUntouched) {
  TempFolder dir;
  auto path = dir / "book.orrincomic";
  ComicProject book = make_book();
  ASSERT_TRUE(save_project(book, path));
  const std::string old_bytes = read_file_bytes(path);
  book.title = "Changed";
  // The added page makes the new text longer than the old, so a limit of half the old size is sure
  // to be reached in the middle of the write.
  book.pages.push_back(ComicPage::create(3));

  struct Case {
    const char* what;
    FileSteps steps;
    const char* error;
  };
  auto failing_write_after = [](size_t limit) {
    FileSteps s = FileSteps::system();
    // The count is shared, not held by value, because the steps are copied into the case table and
    // from there on; all copies must add to one total.
    auto written = std::make_shared<size_t>(0);
    s.write = [limit, written](int fd, const void* data, size_t size) -> ssize_t {
      if (*written >= limit) {
        errno = ENOSPC;
        return -1;
      }
      // With a limit of 500, a write of 800 bytes stores 500 and reports 500; the call for the
      // remaining 300 then fails with ENOSPC. The saver thus meets a short write before the error,
      // as on a disk that fills up.
      size_t n = std::min(size, limit - *written);  // a short write up to the limit first
      ssize_t w = ::write(fd, data, n);
      if (w > 0) *written += static_cast<size_t>(w);
      return w;
    };
    return s;
  };
  FileSteps bad_sync = FileSteps::system();
  bad_sync.fsync = [](int) {
    errno = EIO;
    return -1;
  };
  FileSteps bad_rename = FileSteps::system();
  // The last step fails here, with the new text complete and synced. The temporary file must still
  // be removed and the old book kept.
  bad_rename.rename = [](const char*, const char*) {
    errno = EXDEV;
    return -1;
  };
  Case cases[] = {
      {"no byte", failing_write_after(0), "Could not write project bytes: No space left on device"},
      {"halfway", failing_write_after(old_bytes.size() / 2), "Could not write project bytes: No space left on device"},
      {"sync", bad_sync, "Failed to sync project file: Input/output error"},
      {"rename", bad_rename, "Failed to finalize .orrincomic save: Invalid cross-device link"},
  };
  for (auto& c : cases) {
    Status r = save_project(book, path, c.steps);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error(), c.error) << c.what;
    EXPECT_EQ(read_file_bytes(path), old_bytes) << c.what;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"book.orrincomic"}) << c.what;  // no partial copy left
  }

}

// Saving through a link writes the book it points to, in that book's folder; the link stays.
TEST(ProjectFile, SavesThroughLinksToTheirBook) {
  TempFolder dir;
  fs::create_directories(dir / "books");
  fs::create_directories(dir / "desk");
  ComicProject book = make_book();
  ASSERT_TRUE(save_project(book, dir / "books" / "real.orrincomic"));
  // A relative link to a relative link: each is read from its own folder.
  fs::create_symlink("../books/real.orrincomic", dir / "desk" / "hop.orrincomic");
  // Two hops in a row: following just the first would replace hop.orrincomic, itself a link, with
  // a file.
  fs::create_symlink("hop.orrincomic", dir / "desk" / "link.orrincomic");
  book.title = "Saved through a link";
  ASSERT_TRUE(save_project(book, dir / "desk" / "link.orrincomic"));
  EXPECT_TRUE(fs::is_symlink(dir / "desk" / "link.orrincomic"));
  EXPECT_TRUE(fs::is_symlink(dir / "desk" / "hop.orrincomic"));
  EXPECT_EQ(load_project(dir / "books" / "real.orrincomic")->title, "Saved through a link");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"books", "desk"}));

  // A link to where no book is yet creates it there; a loop and a link to a device are refused.
  fs::create_symlink(dir / "books" / "new.orrincomic", dir / "desk" / "ahead.orrincomic");
  ASSERT_TRUE(save_project(book, dir / "desk" / "ahead.orrincomic"));
  EXPECT_EQ(load_project(dir / "books" / "new.orrincomic")->title, "Saved through a link");
  fs::create_symlink("loop-b", dir / "desk" / "loop-a");
  fs::create_symlink("loop-a", dir / "desk" / "loop-b");
  fs::create_symlink("/dev/null", dir / "desk" / "null.orrincomic");
  struct Case {
    const char* name;
    const char* reason;
  } refused[] = {{"loop-a", "Too many levels of symbolic links"}, {"null.orrincomic", "not a regular file"}};
  for (const auto& c : refused) {
    auto r = save_project(book, dir / "desk" / c.name);
    EXPECT_EQ(r.error(), fmt::format("Could not save {}: {}", (dir / "desk" / c.name).string(), c.reason));
  }
  // A rename onto the link's own path would have replaced it with a regular file, so the link
  // still being there shows that the refusal came first.
  EXPECT_TRUE(fs::is_symlink(dir / "desk" / "null.orrincomic"));
}

// Any name the file system takes can be saved: the temporary name is cut to fit, on a
// character boundary, keeping its random id and ".tmp".
TEST(ProjectFile, LongNamesSave) {
  TempFolder dir;
  // With the 11 bytes of ".orrincomic" this name has 251 bytes. The wide stem stops at 243, which
  // is 81 characters, and gives 254. The temporary name adds 41 more, so both must be cut.
  std::string ascii(240, 'b');
  std::string wide;
  while (wide.size() + 3 <= 244) wide += "漫";  // three bytes each
  for (const std::string& stem : {ascii, wide}) {
    const std::string name = stem + ".orrincomic";
    ASSERT_LE(name.size(), MAX_FILE_NAME_BYTES);
    std::string temp = temp_name_for(dir / name);
    EXPECT_LE(temp.size(), MAX_FILE_NAME_BYTES);
    EXPECT_TRUE(temp.ends_with(".tmp"));
    EXPECT_TRUE(is_valid_utf8(temp));
    // The 41 bytes are a dot, the 36 of the id and the 4 of ".tmp". What stands before them must
    // be an unbroken start of the book's name.
    EXPECT_TRUE(name.starts_with(temp.substr(0, temp.size() - 41)));
    write_file_bytes(dir / name, "old book");
    ASSERT_TRUE(save_project(make_book(), dir / name)) << name.size();
    EXPECT_EQ(load_project(dir / name)->title, "Harbor Tales");
  }
  EXPECT_EQ(dir.names().size(), 2u);
}

// A save removes what killed saves of the same book left behind, once it is 10 minutes old;
// a save that may still be running, other books' leftovers and the user's files stay.
TEST(ProjectFile, SaveClearsStaleLeftoversOfItsBook) {
  TempFolder dir;
  const std::string id = "0b6f3c2e-1d4a-4e5f-8a9b-0c1d2e3f4a5b";
  auto leftover = [&](const std::string& name, int minutes_old) {
    write_file_bytes(dir / name, "partial");
    auto when = fs::file_time_type::clock::now() - std::chrono::minutes(minutes_old);
    fs::last_write_time(dir / name, when);
  };
  // A leftover is known by its whole name: this book's file name, a dot, a lowercase UUID, and
  // ".tmp" at the very end. Among these cases age does not decide: the matching file 0 minutes old
  // goes, while the locked one below stays at 60.
  struct Case {
    std::string name;
    int minutes_old;
    bool removed;
  } cases[] = {
      {"book.orrincomic." + id + ".tmp", 11, true},
      {"book.orrincomic." + id + ".tmp.keep", 60, false},
      {"book.orrincomic.1b6f3c2e-1d4a-4e5f-8a9b-0c1d2e3f4a5b.tmp", 0, true},  // new, but no writer holds it
      {"other.orrincomic." + id + ".tmp", 60, false},
      {"book.orrincomic.not-a-uuid-at-all-but-36-bytes-long.tmp", 60, false},
      {"book.orrincomic.0B6F3C2E-1D4A-4E5F-8A9B-0C1D2E3F4A5B.tmp", 60, false},  // not our spelling
  };
  for (const auto& c : cases) leftover(c.name, c.minutes_old);
  // A folder whose name matches in full is no leftover and must stay.
  fs::create_directory(dir / ("book.orrincomic.2b6f3c2e-1d4a-4e5f-8a9b-0c1d2e3f4a5b.tmp"));
  // A save still writing holds its file locked, however old the file is.
  const fs::path writing = dir / "book.orrincomic.3b6f3c2e-1d4a-4e5f-8a9b-0c1d2e3f4a5b.tmp";
  leftover(writing.filename().string(), 60);
  // This descriptor stands in for another save in progress. It stays open until the file has been
  // checked, because the lock must be held for the whole of the save below.
  int held = ::open(writing.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(take_writer_lock(held, writing), TempLock::Held);
  ASSERT_TRUE(save_project(make_book(), dir / "book.orrincomic"));
  for (const auto& c : cases) EXPECT_EQ(!fs::exists(dir / c.name), c.removed) << c.name;
  EXPECT_TRUE(fs::exists(writing));
  ::close(held);
  EXPECT_TRUE(fs::is_directory(dir / ("book.orrincomic.2b6f3c2e-1d4a-4e5f-8a9b-0c1d2e3f4a5b.tmp")));
  EXPECT_TRUE(fs::exists(dir / "book.orrincomic"));
}

// A disk filled by a killed save's leftover: the leftover goes before this save writes, so
// the save has the room it needs.
TEST(ProjectFile, LeftoverOfAKilledSaveNeverBlocksASave) {
  TempFolder dir;
  const fs::path leftover = dir / "book.orrincomic.4b6f3c2e-1d4a-4e5f-8a9b-0c1d2e3f4a5b.tmp";
  write_file_bytes(leftover, "the space the save needs");
  FileSteps full_while_leftover = FileSteps::system();
  // Writes fail for as long as the leftover exists. If the clearing came after the writing, the
  // first write would give ENOSPC and the save would fail.
  full_while_leftover.write = [&](int fd, const void* data, size_t size) -> ssize_t {
    if (fs::exists(leftover)) {
      errno = ENOSPC;
      return -1;
    }
    return ::write(fd, data, size);
  };
  ComicProject book = make_book();
  ASSERT_TRUE(save_project(book, dir / "book.orrincomic", full_while_leftover));
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_EQ(load_project(dir / "book.orrincomic")->id, book.id);
}

TEST(ProjectFile, ShortWritesAreResumed) {
  TempFolder dir;
  FileSteps dribble = FileSteps::system();
  int interrupted = 0;
  // Calls 0, 3, 6 and so on are interrupted before a byte is written, and the others take at most
  // 97 bytes. The saver must try again on EINTR and go on from the count returned; starting over
  // or skipping ahead would make the two files differ.
  dribble.write = [&](int fd, const void* data, size_t size) -> ssize_t {
    if (interrupted++ % 3 == 0) {
      errno = EINTR;
      return -1;
    }
    return ::write(fd, data, std::min<size_t>(size, 97));
  };
  ComicProject book = make_book();
  ASSERT_TRUE(save_project(book, dir / "a.orrincomic", dribble));
  ASSERT_TRUE(save_project(book, dir / "b.orrincomic"));
  EXPECT_EQ(read_file_bytes(dir / "a.orrincomic"), read_file_bytes(dir / "b.orrincomic"));
}

TEST(ProjectFile, IsProjectFile) {
  TempFolder dir;
  for (const char* name : {"a.orrincomic", "b.ORRINCOMIC", "c.OrrinComic", ".orrincomic", "d.orrincomic.bak",
                           "e.orrincomi"})
    write_file_bytes(dir / name, "{}");
  std::filesystem::create_directory(dir / "folder.orrincomic");
  // Case does not matter in the extension, but it must be a real one: ".orrincomic" alone is a
  // file name with no extension. A folder and a missing file are refused whatever their names.
  struct Case {
    const char* name;
    bool expected;
  } cases[] = {{"a.orrincomic", true},      {"b.ORRINCOMIC", true},      {"c.OrrinComic", true},
               {".orrincomic", false},      {"d.orrincomic.bak", false}, {"e.orrincomi", false},
               {"folder.orrincomic", false}, {"missing.orrincomic", false}};
  for (auto& c : cases) EXPECT_EQ(is_project_file(dir / c.name), c.expected) << c.name;
}

TEST(ProjectFile, DisplayPathReplacesInvalidUtf8) {
  EXPECT_EQ(display_path("/books/caf\xC3\xA9.orrincomic"), "/books/caf\xC3\xA9.orrincomic");
  // The byte FF cannot occur in UTF-8 and becomes U+FFFD, the bytes EF BF BD. The literals are
  // split because `a` is a hex digit and would otherwise be read as part of the escape.
  EXPECT_EQ(display_path("/books/\xFF" "a.orrincomic"), "/books/\xEF\xBF\xBD" "a.orrincomic");
}

// A 6 x 2 picture whose left half is red and right half blue.
std::string make_webp(int width) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < width; ++x) {
      // Integer division puts the extra column of an odd width on the right: for width 7, columns
      // 0 to 2 are red and 3 to 6 are blue.
      bool right = x >= width / 2;
      rgb.insert(rgb.end(), {uint8_t(right ? 0 : 255), 0, uint8_t(right ? 255 : 0)});
    }
  uint8_t* out = nullptr;
  size_t size = WebPEncodeLosslessRGB(rgb.data(), width, 2, width * 3, &out);
  std::string bytes(reinterpret_cast<char*>(out), size);
  // The encoder allocates the buffer, so it is copied into the string first and then given back
  // with the library's own call.
  WebPFree(out);
  return bytes;
}

TEST(BuiltinBackgrounds, HalvesOfAWebpBecomePngs) {
  std::string webp = make_webp(6);
  auto left = webp_half_as_png(webp, false);
  auto right = webp_half_as_png(webp, true);
  ASSERT_TRUE(left && right);
  EXPECT_TRUE(left->starts_with("\x89PNG\r\n\x1A\n"));
  EXPECT_NE(*left, *right);
  // An odd width still cuts width / 2 from x = width / 2.
  EXPECT_EQ(*webp_half_as_png(make_webp(7), false), *left);
  EXPECT_FALSE(webp_half_as_png("not a picture", false));
}

TEST(BuiltinBackgrounds, NamesThatSelectNothing) {
  // Matching is exact in case and spacing, and the part after the dot must be digits alone. The
  // long number is 2^64, one more than 64 bits hold; it must be refused, not wrapped round to 0.
  for (const char* name : {"Harbor.", "Harbor.x", "Harbor.-1", "harbor.1", "SampleComicPage ", "samplecomicpage",
                           "Harbor.18446744073709551616", ""})
    EXPECT_FALSE(builtin_background(name)) << name;
}

// Width and height from a PNG's header.
std::pair<uint32_t, uint32_t> png_size(std::string_view png) {
  auto be32 = [&](size_t at) {
    uint32_t v = 0;
    // The cast to uint8_t matters: where char is signed, a byte of 0x80 or more would otherwise
    // widen to a negative number and set the bits above it.
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(png[at + i]);
    return v;
  };
  // A PNG starts with 8 signature bytes, then the IHDR chunk's 4-byte length and 4-byte type,
  // which puts the width at 16 and the height at 20. The text must have at least 24 bytes.
  return {be32(16), be32(20)};
}

TEST(BuiltinBackgrounds, HarborNamesPickHalvesOfTheTwoSpreads) {
  auto pic = [](const char* name) { return builtin_background(name)->str(); };
  EXPECT_EQ(png_size(pic("Harbor.0")), std::make_pair(724u, 1086u));
  EXPECT_EQ(pic("Harbor.1"), *harbor_background_png(1));
  EXPECT_NE(pic("Harbor.0"), pic("Harbor.1"));
  EXPECT_NE(pic("Harbor.1"), pic("Harbor.3"));
  EXPECT_NE(pic("Harbor.2"), pic("Harbor.0"));
  // The choice is not plain odd and even: 2 and 4 share a picture, as do 3 and 15, yet 0 differs
  // from 2 and 1 from 3.
  EXPECT_EQ(pic("Harbor.2"), pic("Harbor.4"));
  EXPECT_EQ(pic("Harbor.15"), pic("Harbor.3"));
  EXPECT_EQ(pic("Harbor.007"), pic("Harbor.7"));
  // This is 2^64 - 1, the largest number accepted.
  EXPECT_TRUE(builtin_background("Harbor.18446744073709551615"));
  EXPECT_EQ(builtin_background("SampleComicPage")->size(), SAMPLE_COMIC_PAGE_PNG.size());
}

// Loading many pages on one background must not copy the picture per page.
TEST(BuiltinBackgrounds, LoadAttachesSharedPictures) {
  TempFolder dir;
  ComicProject book = make_book();
  book.pages.clear();
  for (const char* name : {"SampleComicPage", "Harbor.3", "SampleComicPage", "Harbor.15", "Harbor.", "Elsewhere"}) {
    book.pages.push_back(ComicPage::create(1));
    book.pages.back().background_asset_name = name;
  }
  ASSERT_TRUE(save_project(book, dir / "b.orrincomic"));
  auto loaded = load_project(dir / "b.orrincomic");
  ASSERT_TRUE(loaded) << loaded.error();
  auto& pages = loaded->pages;
  ASSERT_TRUE(pages[0].background_image && pages[1].background_image);
  // Equal addresses, not just equal bytes, show that the picture is shared. The next line asks the
  // same of two different names, Harbor.3 and Harbor.15, which select one picture.
  EXPECT_EQ(pages[0].background_image->buffer.get(), pages[2].background_image->buffer.get());
  EXPECT_EQ(pages[1].background_image->buffer.get(), pages[3].background_image->buffer.get());
  EXPECT_FALSE(pages[4].background_image);
  EXPECT_FALSE(pages[5].background_image);
  EXPECT_EQ(pages[4].background_asset_name, "Harbor.");  // the name is kept either way
  EXPECT_EQ(without_backgrounds(*loaded), book);
}

}  // namespace
}  // namespace vx
