// core/export/render_helper.cpp: the render helper program's side: one request read from
// fd 0 and answered on fd 1, after the helper has limited its own time and address space.
#include "core/export/render_worker.h"

#include <malloc.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "core/export/pdf_import.h"
#include "core/export/render_wire.h"

namespace vx {

namespace {

using namespace render_wire;

bool read_all(int fd, void* p, size_t n) {
  auto* b = static_cast<uint8_t*>(p);
  while (n > 0) {
    ssize_t r = ::read(fd, b, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    b += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

bool write_all(int fd, const std::vector<uint8_t>& bytes) {
  const uint8_t* b = bytes.data();
  size_t n = bytes.size();
  while (n > 0) {
    ssize_t w = ::write(fd, b, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    b += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

std::optional<std::vector<uint8_t>> read_request(int fd) {
  uint8_t kind = 0;
  if (!read_all(fd, &kind, 1)) return std::nullopt;
  Writer w;
  w.u8(kind);
  auto field = [&](size_t n) {
    size_t at = w.out.size();
    w.out.resize(at + n);
    return read_all(fd, w.out.data() + at, n);
  };
  auto counted = [&] {
    uint64_t n = 0;
    if (!read_all(fd, &n, 8) || n > MAX_REQUEST_BYTES) return false;
    w.u64(n);
    return field(static_cast<size_t>(n));
  };
  bool ok = false;
  switch (static_cast<Kind>(kind)) {
    case Kind::Svg:
    case Kind::PdfCount: ok = counted(); break;
    case Kind::PdfPage: ok = counted() && field(8); break;
  }
  if (!ok) return std::nullopt;
  return std::move(w.out);
}

// The answer's leading fields, and the large bytes that follow them (written as they are,
// without a copy).
struct Answer {
  Writer head;
  std::vector<uint8_t> tail;
};

Answer answer_request(std::span<const uint8_t> request) {
  Reader r{request};
  Answer answer;
  Writer& w = answer.head;
  auto error = [&](const std::string& text) {
    w.out.clear();
    answer.tail.clear();
    w.u8(0);
    w.text(text);
  };
  switch (static_cast<Kind>(r.u8())) {
    case Kind::Svg: {
      auto image = decode_svg_image(r.bytes());
      if (!image) {
        error(image.error());
        break;
      }
      w.u8(1);
      w.u32(image->width);
      w.u32(image->height);
      w.u64(image->pixels.size());
      answer.tail = std::move(image->pixels);
      break;
    }
    case Kind::PdfCount: {
      auto count = count_pdf_pages_in_process(r.text());
      if (!count) {
        error(count.error());
        break;
      }
      w.u8(1);
      w.u32(*count);
      break;
    }
    case Kind::PdfPage: {
      std::string path = r.text();
      uint32_t index = r.u32(), target = r.u32();
      auto png = render_pdf_page_in_process(path, index, target);
      if (!png) {
        error(png.error());
        break;
      }
      w.u8(1);
      w.u64(png->size());
      answer.tail = std::move(*png);
      break;
    }
    default: error("the picture renderer was asked for something it does not know");
  }
  return answer;
}

void limit(int resource, rlim_t value) {
  rlimit l{value, value};
  ::setrlimit(resource, &l);
}

}  // namespace

int render_helper_main(int argc, char** argv) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // no helper outlives the program that asked
  const double seconds = argc > 1 ? std::atof(argv[1]) : 0;
  const unsigned long long memory = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 0;
  // Processor time is the backstop of the caller's clock; drawing threads add up, so it gets
  // a few times the wall-clock budget.
  if (seconds > 0) limit(RLIMIT_CPU, static_cast<rlim_t>(std::ceil(seconds * 4)) + 1);
#if !defined(__SANITIZE_ADDRESS__)
  if (memory > 0) limit(RLIMIT_AS, static_cast<rlim_t>(memory));
#else
  (void)memory;
#endif
  ::mallopt(M_ARENA_MAX, 2);  // each arena reserves address space of its own
  auto request = read_request(0);
  if (!request) ::_exit(2);
  Answer answer;
  try {
    answer = answer_request(*request);
  } catch (...) {
    ::_exit(3);  // out of memory inside the standard library
  }
  // _exit: the libraries' exit-time clean-up (and leak reports) would only cost time here.
  ::_exit(write_all(1, answer.head.out) && write_all(1, answer.tail) ? 0 : 4);
}

}  // namespace vx
