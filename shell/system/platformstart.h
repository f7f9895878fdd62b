// Starting the window system: where none can be reached, one line and exit status 1, not the toolkit's abort.
#pragma once

namespace chompo {

// Around the construction of the application object. In between, the toolkit's fatal failure to start its
// platform (no display, a display that does not answer, an unknown -platform) ends the program with one line
// on stderr that names what was looked at and how to choose a platform, and exit status 1. What the toolkit
// says meanwhile is held back, and passed on by EndPlatformStart once the platform is up. On Wayland the
// toolkit gets shared-memory buffers alone (no GL driver is started), unless the user chose otherwise.
void BeginPlatformStart(int argc, char** argv);
void EndPlatformStart();

}  // namespace chompo
