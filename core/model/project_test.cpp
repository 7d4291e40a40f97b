#include "core/model/project.h"

#include <gtest/gtest.h>

#include "core/layouts/layout_catalogue.h"

namespace vx {
namespace {

TEST(ComicProjectCreate, NewBookHasStarterPageAndScript) {
  ComicProject p = ComicProject::create("Untitled Comic");
  EXPECT_EQ(p.schema_version, 1);
  EXPECT_EQ(p.title, "Untitled Comic");
  EXPECT_EQ(p.created_at, p.updated_at);
  ASSERT_EQ(p.pages.size(), 1u);
  EXPECT_EQ(p.pages[0].width, 768);
  EXPECT_EQ(p.pages[0].height, 1152);
  auto grid = sample_grid_scaled(768, 1152);
  ASSERT_EQ(p.pages[0].panels.size(), grid.size());
  for (size_t i = 0; i < grid.size(); ++i) EXPECT_EQ(p.pages[0].panels[i].frame, grid[i].frame);
  ASSERT_EQ(p.script.size(), 3u);
  EXPECT_EQ(p.script[0].type, BeatType::Scene);
  EXPECT_EQ(p.script[0].content, "EXT. STUDIO \xE2\x80\x94 MORNING");
  EXPECT_EQ(p.script[1].type, BeatType::Panel);
  EXPECT_EQ(p.script[2].type, BeatType::Dialogue);
  EXPECT_EQ(p.script[2].speaker, "Hero");
  EXPECT_EQ(p.script[2].content, "Time to ink the next chapter.");
  for (auto& b : p.script) EXPECT_FALSE(b.is_placed);
  EXPECT_EQ(p.quenda_context, (QuendaManifest{1, "Untitled Comic.orrincomic", "Untitled Comic"}));
  EXPECT_FALSE(p.protected_from_changes);
  EXPECT_FALSE(p.rtl_manga);
  EXPECT_EQ(ComicProject::create("").quenda_context.canvas, ".orrincomic");
  EXPECT_NE(ComicProject::create("x").id, ComicProject::create("x").id);
}

}  // namespace
}  // namespace vx
