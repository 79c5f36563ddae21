#pragma once

#include <future>

namespace platform {

// Starts reading the system's font configuration (fontconfig's cache of every installed font) on a second core,
// to be called first thing in main(): the application object and the main window are built meanwhile, and the
// first text measured would otherwise wait on the main thread while it is read. The future finishes the reading
// before the program ends.
std::future<void> ReadFontsAhead();

} // namespace platform
