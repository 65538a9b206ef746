#pragma once

namespace quillby {

// The OpenGL context every other context of the program shares with: the browser engine's
// compositor hands its textures through it. Qt and the browser engine would make it while the
// application object is constructed, which loads the OpenGL driver (and the driver's compiler)
// before the first window can show. The program reserves it instead and makes it when the first
// browser needs it, or once the first window has painted.

// Before the application object exists: installs the context, not yet made, as the shared one.
void ReserveSharedGlContext();

// On the user-interface thread: makes the shared context if it is not made yet. Call before the
// first browser profile or view is made.
void CreateSharedGlContext();

}  // namespace quillby
