/*
 * Empty definitions of two section functions, which draw nothing when called.
 */
#include "ui/inspector/inspector_sections.h"
namespace vx {
void guides_section(SectionContext&, SectionEdit&) {}
void reference_section(SectionContext&, SectionEdit&, PanelsTabRequests&) {}
}
