/*
 * Builds two complete books in memory. Both builders start from the same blank book, fill the
 * script first and then make the pages. That order matters: a beat gets its id when it is created,
 * and the balloons copy that id out of the finished script by position. The is_placed flags are
 * written by hand beside each beat and are not worked out from the links.
 */
#include "core/model/sample_books.h"

#include <fmt/format.h>

#include "core/export/balloon_assets.h"
#include "core/layouts/layout_catalogue.h"
#include "core/model/project_file.h"

namespace vx {

namespace {

ComicProject blank_book(std::string title) {
  ComicProject p;
  p.schema_version = 1;
  p.id = Uuid::create();
  // One clock reading serves both fields, so a new book has equal times; two separate calls could
  // differ.
  p.created_at = p.updated_at = Timestamp::now();
  // Must come before the move below, because the file name and the display name are both made from
  // title: "Aerolark" gives "Aerolark.orrincomic".
  p.quenda_context = {1, fmt::format("{}.orrincomic", title), title};
  p.title = std::move(title);
  return p;
}

// ScriptBeat::create leaves is_placed false, so the flag is set afterwards.
ScriptBeat beat(BeatType type, std::optional<std::string> speaker, std::string content, bool placed) {
  ScriptBeat b = ScriptBeat::create(type, std::move(speaker), std::move(content));
  b.is_placed = placed;
  return b;
}

}  // namespace

ComicProject build_aerolark_sample() {
  ComicProject p = blank_book("Aerolark");
  using B = BeatType;
  p.script = {
      beat(B::Scene, std::nullopt, "EXT. ROOFTOP WORKSHOP \u2014 AFTERNOON", false),
      beat(B::Panel, std::nullopt, "The inventor reveals her handmade flying machine.", false),
      beat(B::Dialogue, "Mira", "Ready for takeoff?", true),
      beat(B::SoundEffect, std::nullopt, "WHOOSH!", true),  // placed, though nothing links it
      beat(B::Caption, std::nullopt, "Some ideas only need a little sky.", false),
  };

  ComicPage rooftop = ComicPage::create(1);
  rooftop.name = "Rooftop Test";
  rooftop.background_asset_name = "SampleComicPage";
  rooftop.background_image = builtin_background("SampleComicPage");
  rooftop.panels = sample_grid_fixed();
  rooftop.perspective.mode = PerspectiveMode::OnePoint;
  rooftop.perspective.vp1 = {520, 320};
  rooftop.perspective.vp2 = {160, 560};
  rooftop.perspective.vp3 = {384, 120};
  rooftop.perspective.snap_enabled = false;
  rooftop.perspective.ray_count = 24;
  rooftop.perspective.symmetry = SymmetryMode::Off;
  rooftop.clips_ink = false;

  ComicElement ask = ComicElement::create(ElementKind::Balloon, 560, 165);
  ask.text = "Ready for takeoff?";
  ask.tail = CanvasPoint{580, 265};
  // Links by position: index 2 is Mira's line. A beat inserted above it in the script would shift
  // the link to another beat.
  ask.script_id = p.script[2].id;

  ComicElement throttle = ComicElement::create(ElementKind::Balloon, 390, 445);
  throttle.text = "Full throttle!";
  // A failed lookup gives null, and the first table entry then stands in, so the balloon gets an
  // asset id either way.
  const BalloonAsset* asset = find_balloon_asset("speech_2");
  throttle.bubble_asset_id = std::string(asset ? asset->id : BALLOON_ASSETS[0].id);
  // Replaces the frame that create centred on (390, 445). The new one runs from x 260 to 470 and y
  // 315 to 425, so its centre is (365, 370).
  throttle.frame = {{260, 315}, {210, 110}};
  throttle.tail.reset();
  throttle.hides_tail = true;

  rooftop.elements = {ask, throttle, ComicElement::create(ElementKind::SoundEffect, 545, 610)};

  ComicPage next = ComicPage::create(2);
  next.name = "Next Page";
  // Needs the page's own width and height, so the page has to exist first.
  next.panels = sample_grid_scaled(next.width, next.height);
  next.clips_ink = true;

  p.pages = {std::move(rooftop), std::move(next)};
  return p;
}

ComicProject build_last_delivery_sample() {
  ComicProject p = blank_book("The Last Delivery");
  using B = BeatType;
  p.script = {
      beat(B::Scene, std::nullopt, "EXT. HARBOR \u2022 SUNSET", false),
      beat(B::Panel, std::nullopt, "A red courier drone darts between the trams. Mira races downhill.", false),
      beat(B::Dialogue, "Mira", "Wait for me!", true),
      beat(B::Dialogue, "Pip", "Hurry!", true),
      beat(B::Panel, std::nullopt, "Mira launches off the seawall and catches the runaway drone.", false),
      beat(B::Dialogue, "Mira", "Got you!", true),
      beat(B::Panel, std::nullopt, "Inside the parcel, a flower. The lighthouse flickers on.", false),
      beat(B::Dialogue, "Mira", "One last stop.", true),
      beat(B::Panel, std::nullopt, "The keeper smiles. The little drone falls asleep.", false),
      beat(B::Dialogue, "Mira", "For you, Dad.", true),
  };
  // (page, centre, beat number from 1); each balloon's text is its beat's content.
  struct Line {
    // Counted from 1, like k in the loop below.
    size_t page;
    double x, y;
    size_t beat;
  };
  // For example, {2, 511, 372, 6} puts beat 6, "Got you!", on page 2 with its centre at (511,
  // 372).
  static constexpr Line LINES[] = {
      {1, 279, 362, 3}, {1, 585, 292, 4}, {2, 511, 372, 6}, {3, 611, 588, 8}, {4, 375, 106, 10}};
  for (uint64_t k = 1; k <= 4; ++k) {
    ComicPage page = ComicPage::create(k);
    page.name = fmt::format("0{}", k);
    page.background_hex = "#FFFFFF";
    // Pages count from 1 but pictures from 0: page "01" shows "Harbor.0" and page "04" shows
    // "Harbor.3".
    page.background_asset_name = fmt::format("Harbor.{}", k - 1);
    page.background_image = builtin_background(*page.background_asset_name);
    page.panels.clear();
    // The whole table is scanned for each page, so a page's balloons keep table order: "Wait for
    // me!" before "Hurry!" on page 1.
    for (const Line& line : LINES)
      if (line.page == k) {
        // Beat numbers start at 1, hence the minus one. Adding or removing beats means renumbering
        // LINES.
        const ScriptBeat& b = p.script[line.beat - 1];
        ComicElement e = ComicElement::create(ElementKind::Balloon, line.x, line.y);
        e.text = b.content;
        e.script_id = b.id;
        page.elements.push_back(std::move(e));
      }
    p.pages.push_back(std::move(page));
  }
  return p;
}

}  // namespace vx
