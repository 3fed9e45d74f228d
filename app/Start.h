#pragma once
// The platform's part of the program start: one unit per platform (StartLinux.cpp,
// StartWindows.cpp), the build picks the one. main calls these in this order.

#include <optional>
#include <string>
#include <vector>

namespace app::start {

// Before the toolkit starts: the exit code where the program cannot start here, after one
// line on standard error that says why.
std::optional<int> Refusal();

// As the program starts, before any other thread: on Linux the buses are asked beside the
// toolkit's start, and the toolkit goes without those that do not answer
// (platform::BusGuard).
void AskBuses();

// What the toolkit gets after the program's path. The program's own arguments name the
// base directory, so the toolkit sees none of them (-reverse, -style, -platform, ... would
// act); its environment variables still configure it.
std::vector<std::string> ToolkitOptions();

// Once the toolkit has started, before the window is made.
void ToolkitStarted();

// Once the window is made, before it shows.
void FormMade();

} // namespace app::start
