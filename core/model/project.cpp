#include "core/model/project.h"

#include <fmt/format.h>

#include "core/layouts/layout_catalogue.h"

namespace vx {

ComicProject ComicProject::create(std::string_view title) {
  ComicProject p;
  p.created_at = p.updated_at = Timestamp::now();
  ComicPage page = ComicPage::create(1);
  page.panels = sample_grid_scaled(page.width, page.height);
  p.id = Uuid::create();
  p.title = std::string(title);
  p.pages.push_back(std::move(page));
  p.script = {
      ScriptBeat::create(BeatType::Scene, std::nullopt, "EXT. STUDIO \u2014 MORNING"),
      ScriptBeat::create(BeatType::Panel, std::nullopt, "Establishing shot across rooftops."),
      ScriptBeat::create(BeatType::Dialogue, "Hero", "Time to ink the next chapter."),
  };
  p.quenda_context = {1, fmt::format("{}.orrincomic", title), std::string(title)};
  p.schema_version = 1;
  return p;
}

void ComicProject::end_list_loans() {
  for (auto& page : pages) {
    page.panels.end_loans();
    page.elements.end_loans();
    for (auto& layer : page.layers) {
      layer.strokes.end_loans();
      layer.mask_strokes.end_loans();
      layer.patches.end_loans();
    }
  }
}

}  // namespace vx
