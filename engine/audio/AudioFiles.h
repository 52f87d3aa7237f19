#pragma once
// The file object a decoder reads: the file manager's, or without one the path itself.

namespace Kesto {

class File;

// A new, unopened file object owned by the caller; null for a null path.
File* openSoundFile(const char* path);

} // namespace Kesto
