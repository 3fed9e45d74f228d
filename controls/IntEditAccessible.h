#pragma once
// The integer edit as assistive technology sees it: a spin button whose value is the
// committed Position within Min and Max, with the edit's text behind it.

namespace controls {

class TIntEdit;

// Installs the factory; done at start-up already, later calls do nothing.
void InstallIntEditAccessibility();

// Tells assistive technology that the edit's Position is now its value.
void NotifyValueChanged(TIntEdit& edit);

} // namespace controls
