/*
 * Drives the canvas through the fixture with simulated pointer input, then compares the project,
 * the undo stack and the status line with what each tool should leave behind. Most tests let whole
 * frames run, so the reading of the pointer, the press, the drag and the release are covered
 * together; the fill seed test calls canvas_press directly. Gestures are given in page points
 * unless a test works with the screen, so expected distances on screen are multiplied by the zoom.
 */
#include "ui/canvas/canvas_gestures.h"

#include <gtest/gtest.h>

#include "ui/canvas/canvas_test_support.h"
#include "ui/canvas/canvas_tools.h"

namespace vx {
namespace {

using testing::CanvasFixture;

// The state of the book a tool is tried on; fresh_book sets the matching lock.
enum class Book { Free, LockedLayer, Protected };

struct ToolCase {
  Tool tool;
  Book book;
  bool changes;
  size_t undo_steps;
  std::string status;  // the status line's text, or its start for "Picked color "
};

const std::string LOCKED = "Active layer is locked";
const std::string PROTECTED = PROTECTED_BOOK_EN;

std::vector<ToolCase> tool_cases() {
  std::vector<ToolCase> cases;
  // These six share one outcome: a single undo step on a free book, and a refusal with a message
  // on the other two.
  for (Tool brush : {Tool::InkPen, Tool::Pencil, Tool::Marker, Tool::Eraser, Tool::MaskBrush, Tool::Shape}) {
    cases.push_back({brush, Book::Free, true, 1, ""});
    cases.push_back({brush, Book::LockedLayer, false, 0, LOCKED});
    cases.push_back({brush, Book::Protected, false, 0, PROTECTED});
  }
  cases.push_back({Tool::FloodFill, Book::Free, true, 1, ""});
  // On a locked layer the fill and the lasso do nothing and say nothing, unlike the brushes.
  cases.push_back({Tool::FloodFill, Book::LockedLayer, false, 0, ""});
  cases.push_back({Tool::FloodFill, Book::Protected, false, 0, PROTECTED});
  cases.push_back({Tool::Lasso, Book::Free, true, 1, "Lasso cleared 1 strokes/fills (Ctrl+Z to undo)"});
  cases.push_back({Tool::Lasso, Book::LockedLayer, false, 0, ""});
  cases.push_back({Tool::Lasso, Book::Protected, false, 0, PROTECTED});
  // The eyedropper only reads the page, so no lock stops it.
  for (Book b : {Book::Free, Book::LockedLayer, Book::Protected})
    cases.push_back({Tool::Eyedropper, b, false, 0, "Picked color #"});
  cases.push_back({Tool::Select, Book::Free, true, 1, ""});
  // The layer's lock does not cover elements, so the caption still moves.
  cases.push_back({Tool::Select, Book::LockedLayer, true, 1, ""});
  cases.push_back({Tool::Select, Book::Protected, false, 0, ""});
  return cases;
}

struct CanvasTools : CanvasFixture {
  void fresh_book(Book b) {
    ComicProject book = ComicProject::create("Tools");
    ComicPage& p = book.pages[0];
    // Without panels, the caption is the only thing Select can hit.
    p.panels.clear();
    ComicLayer& top = p.layers.back();
    // Lies inside the 250 to 400 square drawn by the lasso, which therefore clears exactly one
    // stroke.
    top.strokes.push_back({Uuid::create(), BrushTip::Pen, "#000000", 4, 1, 0, {{300, 300, 1}, {320, 320, 1}}});
    ComicElement e = ComicElement::create(ElementKind::Caption, 0, 0);
    e.frame = {{100, 700}, {120, 80}};
    p.elements.push_back(e);
    top.is_locked = b == Book::LockedLayer;
    book.protected_from_changes = b == Book::Protected;
    app.install_project(std::move(book), std::nullopt);
    // Clears whatever status is set by now, so the text compared later comes from the tool alone.
    app.status.reset();
    settle();
  }
};

TEST_F(CanvasTools, EachToolOnAFreeBookALockedLayerAndAProtectedBook) {
  const std::vector<CanvasPoint> square = {{250, 250}, {400, 250}, {400, 400}, {250, 400}, {250, 260}};
  for (const ToolCase& c : tool_cases()) {
    fresh_book(c.book);
    app.current_tool = c.tool;
    const ComicProject before = app.project;
    // (400, 500) is bare paper, away from both the stroke and the caption. The Select drag starts
    // at the caption's centre: 100 + 120 / 2 and 700 + 80 / 2.
    if (c.tool == Tool::FloodFill || c.tool == Tool::Eyedropper) click({400, 500});
    else if (c.tool == Tool::Select) drag({160, 740}, {200, 780});
    else drag_path(square);
    SCOPED_TRACE(::testing::Message() << "tool " << int(c.tool) << ", book " << int(c.book));
    EXPECT_EQ(!(app.project == before), c.changes);
    EXPECT_EQ(app.undo_stack.size(), c.undo_steps);
    std::string status = app.status ? app.status->text : "";
    if (c.tool == Tool::Eyedropper) EXPECT_EQ(status.rfind(c.status, 0), 0u) << status;
    else EXPECT_EQ(status, c.status);
    // One undo must bring back the pages exactly, so a tool that changed something outside its
    // undo step fails here.
    if (c.undo_steps) {
      app.undo();
      EXPECT_EQ(app.project.pages, before.pages);
    }
  }
}

TEST_F(CanvasTools, AStrokeStartsWhereTheButtonWentDown) {
  app.current_tool = Tool::InkPen;
  // Smoothing could shift the points away from the pointer, so it is off while positions are
  // compared.
  app.brush.smoothing = 0;
  drag({200, 300}, {260, 300});
  ASSERT_EQ(layer().strokes.size(), 1u);
  const auto& pts = layer().strokes[0].points;
  // The toolkit floors pointer positions to whole screen points; the threshold is 6 of them.
  const float tolerance = 1.01f / app.zoom;
  // A stroke begun at the position where the drag was noticed would be at least 6 screen points
  // off, well outside this tolerance.
  EXPECT_NEAR(pts.front().x, 200, tolerance);
  EXPECT_NEAR(pts.front().y, 300, tolerance);
  EXPECT_NEAR(pts.back().x, 260, tolerance);
  EXPECT_FLOAT_EQ(pts.front().pressure, 1.0f);
}

TEST_F(CanvasTools, AHandleGrabbedAtItsEdgeResizes) {
  app.current_tool = Tool::Select;
  ComicElement& e = add_element(ElementKind::Caption, {{100, 100}, {200, 100}});
  app.selected_element = e.id;
  // 11 screen points from the corner, inside its 12-point reach; the drag threshold lies beyond.
  Vec2 corner = screen({300, 200});
  drag_screen(corner + Vec2{11, 0}, corner + Vec2{111, 50});
  // The press lies to the right of the frame, so only the handle test can take it. An unchanged
  // origin shows a resize and not a move.
  EXPECT_EQ(page().elements.back().frame.origin, (CanvasPoint{100, 100}));
  // Growth is counted from the grab point, so the 11 points between the corner and the press are
  // not added: 100 screen points are 100 / zoom on the page.
  EXPECT_NEAR(page().elements.back().frame.size.width, 200 + 100 / app.zoom, 0.1);
}

TEST_F(CanvasTools, QuadrantSymmetryIsFourStrokesInOneUndoStep) {
  app.current_tool = Tool::InkPen;
  page().perspective.symmetry = SymmetryMode::Quadrant;
  drag({100, 100}, {200, 150});
  EXPECT_EQ(layer().strokes.size(), 4u);
  EXPECT_EQ(app.undo_stack.size(), 1u);
  const auto& mirrored = layer().strokes[3].points.front();  // both axes
  const float tolerance = 1.01f / app.zoom;  // whole screen points
  // The start (100, 100) mirrored across a 768 by 1152 page is (668, 1052).
  EXPECT_NEAR(mirrored.x, 768 - 100, tolerance);
  EXPECT_NEAR(mirrored.y, 1152 - 100, tolerance);
  app.undo();
  EXPECT_TRUE(layer().strokes.empty());
}

TEST_F(CanvasTools, TheMaskBrushStoresOneBlackMonolineMaskStroke) {
  app.current_tool = Tool::MaskBrush;
  // Each setting differs from what the mask stroke must hold, so a value that leaks through is
  // seen. Only the size is taken over; the symmetry is ignored, and drawing switches the disabled
  // mask back on.
  app.brush.size = 9;
  app.brush.opacity = 0.4;
  app.brush.color_hex = "#FF0000";
  page().perspective.symmetry = SymmetryMode::Quadrant;
  layer().mask_disabled = true;
  drag({100, 100}, {200, 150});
  ASSERT_EQ(layer().mask_strokes.size(), 1u);
  const VectorStroke& s = layer().mask_strokes[0];
  EXPECT_EQ(s.color_hex, "#000000");
  EXPECT_EQ(s.tip, BrushTip::Monoline);
  EXPECT_EQ(s.opacity, 1.0f);
  EXPECT_EQ(s.taper, 0.0f);
  EXPECT_EQ(s.size, 9.0f);
  EXPECT_FALSE(layer().mask_disabled);
  EXPECT_TRUE(layer().strokes.empty());
}

TEST_F(CanvasTools, PanWithSpaceOrTheMiddleButtonNeverEdits) {
  for (Tool t : {Tool::InkPen, Tool::Select, Tool::FloodFill, Tool::Lasso}) {
    app.current_tool = t;
    const ComicProject before = app.project;
    float pan_x = app.pan[0];
    ImGui::GetIO().KeysDown[SDL_SCANCODE_SPACE] = true;
    drag({300, 300}, {340, 300});
    ImGui::GetIO().KeysDown[SDL_SCANCODE_SPACE] = false;
    // 40 page units are 40 * zoom on screen, and the tolerance covers the flooring to whole
    // points.
    EXPECT_NEAR(app.pan[0], pan_x + 40 * app.zoom, 1.01) << int(t);
    // Button 2 drags straight down, so the horizontal pan must stay where the Space drag left it.
    drag({300, 300}, {300, 340}, 2);
    EXPECT_NEAR(app.pan[0], pan_x + 40 * app.zoom, 1.01) << int(t);
    EXPECT_EQ(app.project, before) << int(t);
  }
}

TEST_F(CanvasTools, InstallingABookEndsTheGestureOfTheOldOne) {
  app.current_tool = Tool::InkPen;
  ImGuiIO& io = ImGui::GetIO();
  move_to(screen({100, 100}));
  step();
  io.MouseDown[0] = true;
  step();
  move_to(screen({200, 100}));
  step();
  // Confirms that a stroke really is under way; otherwise the rest would pass without testing
  // anything.
  ASSERT_TRUE(std::holds_alternative<DragStroke>(app.drag));
  ComicProject other = ComicProject::create("Other");
  app.install_project(other, std::nullopt);
  // The button is still down, so the toolkit goes on reporting the old drag. Its later frames and
  // its release must find no gesture to feed or commit into the new book.
  move_to(screen({250, 100}));
  step();
  io.MouseDown[0] = false;
  step();
  settle();
  for (const auto& l : page().layers) EXPECT_TRUE(l.strokes.empty());
  EXPECT_TRUE(app.undo_stack.empty());
}

TEST_F(CanvasTools, FillSeedsAreClampedToThePage) {
  app.current_tool = Tool::FloodFill;
  struct Case {
    CanvasPoint at;
    double page_w, page_h;
    uint32_t seed_x, seed_y;
  };
  // A stored width below 1 is bounded to 1: the seed stays at 0 instead of wrapping.
  for (const Case& c : {Case{{600, 900}, 600, 900, 599, 899}, Case{{10.9, 20.2}, 600, 900, 10, 20},
                        Case{{0.5, 10}, 0.25, 900, 0, 10}}) {
    page().width = c.page_w;
    page().height = c.page_h;
    layer().patches.clear();
    canvas_press(app, page(), view(), screen(c.at));
    ASSERT_EQ(layer().patches.size(), 1u);
    EXPECT_EQ(layer().patches[0].seed_x, c.seed_x);
    EXPECT_EQ(layer().patches[0].seed_y, c.seed_y);
    EXPECT_EQ(layer().patches[0].threshold, 0.16f);
    EXPECT_EQ(layer().patches[0].gap_close, 2u);
  }
}

TEST_F(CanvasTools, EyedropperTakesThePixelsColourIntoTheBrushCmykAndPreferences) {
  page().background_hex = "#336699";
  page().layers.back().strokes.push_back(
      {Uuid::create(), BrushTip::Monoline, "#CC2211", 40, 1, 0, {{200, 300, 1}, {500, 300, 1}}});
  app.mark_changed();
  settle();
  app.current_tool = Tool::Eyedropper;
  // The stroke is 40 wide around y = 300 and covers 280 to 320, so the first point is on its ink
  // and the second on the background.
  for (auto [where, hex] : {std::pair{CanvasPoint{350, 302}, "#CC2211"}, std::pair{CanvasPoint{350, 600}, "#336699"}}) {
    click(where);
    EXPECT_EQ(app.brush.color_hex, hex);
    auto cmyk = hex_to_cmyk(hex);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(app.ink_cmyk[i], cmyk[i]) << hex << " " << i;
    // The preferences are loaded again to show that the colour was stored by the pick itself.
    EXPECT_EQ(load_prefs().brush.color_hex, hex);
    ASSERT_TRUE(app.status);
    EXPECT_EQ(app.status->text, std::string("Picked color ") + hex);
  }
  EXPECT_TRUE(app.undo_stack.empty());  // the brush is no part of the book
}

}  // namespace
}  // namespace vx
