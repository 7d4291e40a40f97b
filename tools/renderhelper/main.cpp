// vexlen-render: draws one SVG or PDF page for the program, under a budget the program sets
// (core/export/render_worker.h), so that a drawing the renderers cannot finish is stopped.
#include "core/export/render_worker.h"

int main(int argc, char** argv) { return vx::render_helper_main(argc, argv); }
