#pragma once
// How the platform's controls present themselves to assistive technology: a form is a
// dialog named by its caption, a label names the control it is the buddy of, a label
// that raises Click is a link with a press action, and a control marked Decorative in
// the stored layout is left out of its parent's children.

namespace platform {

// Installs the accessibility factory once; later calls do nothing. The platform's bridge to
// assistive technology starts when Qt first needs it.
void InstallAccessibility();

} // namespace platform
