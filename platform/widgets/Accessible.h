#pragma once
// How the platform's controls present themselves to assistive technology: a form is a
// dialog named by its caption, a label names the control it is the buddy of, a label
// that raises Click is a link with a press action, and a control marked Decorative in
// the stored layout is left out of its parent's children.

namespace platform {

// Installs the accessibility factory and starts the platform's bridge to assistive
// technology once; later calls do nothing. Needs the application object. The bridge would
// otherwise start at the first change a control reports, and connecting it to the session
// bus takes a millisecond or two.
void InstallAccessibility();

} // namespace platform
