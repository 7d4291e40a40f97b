/*
 * Writes a ZIP archive front to back without seeking. add() packs the data, writes a local header
 * and the data, and keeps an Entry with the checksum, sizes and offset; commit() turns those
 * entries into the central directory, adds the end record and commits the file. Sizes and offsets
 * are 32-bit fields and counts 16-bit ones, so limits are checked before values are narrowed.
 * commit() comes last, after every add().
 */
#include "core/export/zip_stream.h"

#include <limits>

#include <fmt/format.h>
#include <zlib.h>

namespace vx {

namespace {

// The date packs years since 1980 from bit 9, the month from bit 5 and the day below: 0x0021 is
// year 0, month 1, day 1.
constexpr uint16_t DOS_TIME = 0, DOS_DATE = 0x0021;  // 1980-01-01 00:00:00
constexpr uint16_t UTF8_NAME = 1 << 11;
constexpr uint16_t STORE = 0, DEFLATE = 8;
// The largest 32-bit value marks a ZIP64 field, so the checks use >= and refuse it too.
constexpr uint64_t ZIP32_LIMIT = std::numeric_limits<uint32_t>::max();

// Low byte first whatever the machine's own order. Higher bits are dropped, so callers must have
// checked the range.
void put16(std::string& out, uint32_t v) {
  out += char(v & 0xFF);
  out += char(v >> 8 & 0xFF);
}
void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

bool is_ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

uint16_t needed_version(uint16_t method) { return method == DEFLATE ? 20 : 10; }

// Raw deflate at level 6, as the entries' method 8 wants.
Result<std::vector<uint8_t>> deflate_bytes(std::span<const uint8_t> in) {
  z_stream z{};
  // Negative window bits ask for raw deflate without zlib's header and trailer, which a ZIP entry
  // must not contain.
  if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return fail("no memory to compress");
  // With deflateBound() bytes of room a single Z_FINISH call can complete, so any result but
  // Z_STREAM_END is a failure.
  std::vector<uint8_t> out(deflateBound(&z, uLong(in.size())));
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = uInt(in.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  const int done = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  // Runs before the result is judged, so the compressor's memory is freed on failure as well.
  deflateEnd(&z);
  if (done != Z_STREAM_END) return fail("the data could not be compressed");
  return out;
}

}  // namespace

Result<ZipStream> ZipStream::create(const std::filesystem::path& target, const std::filesystem::path& temp) {
  auto file = StreamedExportFile::create(target, temp);
  if (!file) return fail(file.error());
  return ZipStream(std::move(*file));
}

Status ZipStream::add(std::string_view name, std::span<const uint8_t> bytes, ZipMethod method) {
  auto refused = [&](std::string_view why) {
    return fail(fmt::format("Could not add {} to the archive: {}", name, why));
  };
  if (name.empty() || name.size() > 0xFFFF) return refused("the name is empty or too long");
  if (bytes.size() >= ZIP32_LIMIT || entries_.size() >= 0xFFFF) return refused("the archive is too large");
  std::vector<uint8_t> packed;
  // Views either the caller's bytes or packed, which is declared out here so that it lives until
  // the write.
  std::span<const uint8_t> data = bytes;
  if (method == ZipMethod::Deflated) {
    auto deflated = deflate_bytes(bytes);
    if (!deflated) return refused(deflated.error());
    packed = std::move(*deflated);
    data = packed;
  }
  // 30 is the fixed part of the local header. Checked before anything is written, so a refused
  // entry leaves the file as it was.
  if (file_.size() + 30 + name.size() + data.size() >= ZIP32_LIMIT) return refused("the archive is too large");
  // The checksum covers the uncompressed bytes. The offset is the file size before the header goes
  // out, so the entry is built first.
  Entry e{std::string(name), method == ZipMethod::Deflated ? DEFLATE : STORE,
          uint32_t(crc32(0, bytes.data(), uInt(bytes.size()))), uint32_t(data.size()), uint32_t(bytes.size()),
          uint32_t(file_.size())};
  std::string header;
  put32(header, 0x04034b50);
  put16(header, needed_version(e.method));
  put16(header, is_ascii(name) ? 0 : UTF8_NAME);
  put16(header, e.method);
  put16(header, DOS_TIME);
  put16(header, DOS_DATE);
  put32(header, e.crc);
  put32(header, e.packed_size);
  put32(header, e.size);
  put16(header, uint32_t(name.size()));
  put16(header, 0);  // no extra field
  header += name;
  if (auto ok = file_.write(header); !ok) return ok;
  if (auto ok = file_.write({reinterpret_cast<const char*>(data.data()), data.size()}); !ok) return ok;
  // Recorded only after both writes succeed, so the directory lists no entry that was cut short.
  entries_.push_back(std::move(e));
  return {};
}

Status ZipStream::add(std::string_view name, std::string_view text, ZipMethod method) {
  return add(name, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, method);
}

Status ZipStream::commit() {
  const uint64_t directory_at = file_.size();
  std::string directory;
  for (const Entry& e : entries_) {
    put32(directory, 0x02014b50);
    put16(directory, 3 << 8 | 20);  // made on Unix, by version 2.0
    put16(directory, needed_version(e.method));
    put16(directory, is_ascii(e.name) ? 0 : UTF8_NAME);
    put16(directory, e.method);
    put16(directory, DOS_TIME);
    put16(directory, DOS_DATE);
    put32(directory, e.crc);
    put32(directory, e.packed_size);
    put32(directory, e.size);
    put16(directory, uint32_t(e.name.size()));
    put16(directory, 0);  // extra field
    put16(directory, 0);  // comment
    put16(directory, 0);  // first disk
    put16(directory, 0);  // internal attributes
    // The Unix mode sits in the upper 16 bits and is read that way because the entry says it was
    // made on Unix.
    put32(directory, 0100644u << 16);  // a plain file, rw-r--r--
    put32(directory, e.offset);
    directory += e.name;
  }
  if (directory_at + directory.size() >= ZIP32_LIMIT)
    return fail("Could not write the archive: the archive is too large");
  // Taken before the end record joins the same string, or the stated size would be 22 bytes too
  // large.
  const auto directory_size = uint32_t(directory.size());
  put32(directory, 0x06054b50);
  put16(directory, 0);  // this disk
  put16(directory, 0);  // the directory's disk
  // The count appears twice: entries on this disk, then in the whole archive.
  put16(directory, uint32_t(entries_.size()));
  put16(directory, uint32_t(entries_.size()));
  put32(directory, directory_size);
  put32(directory, uint32_t(directory_at));
  put16(directory, 0);  // no comment
  if (auto ok = file_.write(directory); !ok) return ok;
  return file_.commit();
}

}  // namespace vx
