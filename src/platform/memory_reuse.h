#pragma once
// Every frame the GL driver fills and frees the same large amounts of memory: llvmpipe's
// vertex stage writes each draw's output into a fresh block, and its bins grow with the
// frame's triangles and are freed when the frame is drawn. By default the C library hands
// the freed top of its heap back to the system and takes it again at the next allocation,
// zeroed page by page: hundreds of page faults a frame, paid for in the kernel while the
// rasterizer waits for the vertex work.

namespace platform {

// Keeps freed heap memory in the process for the next allocation instead of giving it back
// to the system. Call once, first thing in main, before any thread starts.
void keepFreedMemoryForReuse();

}  // namespace platform
