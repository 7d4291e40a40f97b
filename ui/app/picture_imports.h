// ui/app/picture_imports.h: pictures decoded away from the interface thread.
//
// Decoding a picture may take seconds (a large raster, an SVG drawn in the render helper up
// to its budget). "+Art", dropped and pasted pictures are read (or encoded) and decoded on a
// worker and land on the page they were asked for, as one undo step; the reference-guide picture shows once it
// is decoded. An action waits EditorApp::job_wait for its worker, so a quick picture lands in
// the frame that asked.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/drawing/page_pixmap.h"
#include "core/export/decode_image.h"
#include "core/model/result.h"
#include "core/model/shared_text.h"
#include "core/model/uuid.h"
#include "ui/app/desktop.h"
#include "ui/app/textures.h"
#include "ui/app/worker_channel.h"

namespace vx {

struct EditorApp;

// The decoders the jobs call; tests put in ones that wait.
struct PictureDecoders {
  // A picture file's bytes as base64, decoded into the picture cache that the page draws
  // from. None: cached_picture_or_reason.
  std::function<Result<std::shared_ptr<const PagePixmap>>(const SharedText&)> import;
  // The reference picture's bytes, straight RGBA for a texture. None: decode_picture_bytes.
  std::function<Result<DecodedImage>(std::span<const uint8_t>)> reference;
};

// What a picture import's worker sends: the picture as base64 text, decoded; or why not
// (NOT_A_PICTURE, the decoder's reason, or an empty text when the file could not be read at
// all, which says nothing).
using ImportedPicture = Result<SharedText>;

struct PictureImportJob {
  OneShotReceiver<ImportedPicture> rx;
  std::filesystem::path path;
  Uuid book;                 // the book open when it was asked for; another book drops it
  Uuid page;                 // the page it goes on (the current page when that one is gone)
  std::optional<Uuid> panel;  // the panel it is clipped to
  bool pasted = false;        // from the clipboard: placed and said as a paste
};

// The reference picture being decoded; `install` names the page of a picture being loaded
// into the guide, which gets it (one undo step) only when it decodes.
struct ReferenceDecoded {
  SharedText text;  // the guide's text of the picture
  Result<DecodedImage> image = std::unexpected(std::string());
};
struct ReferenceJob {
  OneShotReceiver<ReferenceDecoded> rx;
  SharedText text;  // what the canvas asked for; a load's text comes with its result
  struct Install {
    Uuid book, page;
  };
  std::optional<Install> install;
};

// "+Art" and a dropped picture: reads and decodes `path` on a worker for the current page.
void start_picture_import(EditorApp& app, const std::filesystem::path& path, std::optional<Uuid> panel);
// A clipboard picture (of a size the page decoder draws): encoded and decoded on a worker.
void start_picture_paste(EditorApp& app, ClipboardImage image, std::optional<Uuid> panel);
// The guide's "load reference" choice: `bytes` of a picture file for the current page.
void start_reference_load(EditorApp& app, std::string bytes);
// The texture of the guide picture `text`, once decoded (its decoding starts here); null
// while it decodes or when it does not.
const Texture* reference_picture(EditorApp& app, const SharedText& text);
// The frame's poll: lands finished imports and reference pictures.
void poll_picture_jobs(EditorApp& app);

}  // namespace vx
