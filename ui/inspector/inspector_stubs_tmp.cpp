#include "ui/inspector/inspector_sections.h"
namespace vx {
void guides_section(SectionContext&, SectionEdit&) {}
void reference_section(SectionContext&, SectionEdit&, PanelsTabRequests&) {}
void lettering_section(SectionContext&, SectionEdit&, PanelsTabRequests&, const std::vector<LinkTarget>&) {}
}
