/*
 * Default brush settings, taken unchanged from the initialisers of BrushProfile's members.
 */
#include "core/model/stroke.h"

namespace vx {

BrushProfile BrushProfile::create_default() { return BrushProfile{}; }

}  // namespace vx
