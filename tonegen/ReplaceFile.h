// Writing a file whole or not at all: the bytes go to a temporary file beside
// the final one, which is flushed and then put in its place. The temporary
// file has no name while it is written where the file system allows that
// (O_TMPFILE), and a hidden name elsewhere.
#pragma once
#include <cstddef>
#include <string>

namespace tonegen {

// Writes Size bytes from Data to the file Name, creating it or replacing an
// existing regular file. A chain of symbolic links is followed to its end and
// kept; the file at its end is replaced (or created, when the last link
// dangles). A new file gets 0666 less the umask, a replaced one keeps its mode
// and, where the caller may set it, its owner.
// Returns false, with an existing file exactly as it was and no temporary
// file left, when anything fails. Refuses at once, without opening it, a
// target that is not a regular file (a pipe, a device, a socket, a folder)
// and an existing file that the caller may not write or that carries no
// write permission at all (which also binds root).
bool ReplaceFileWhole(const std::string& Name, const void* Data, size_t Size);

// Whether ReplaceFileWhole may use an unnamed temporary file (the default).
// Tests turn it off to run the named one, as on a file system without them.
void UseUnnamedTemporaryFiles(bool Use);

}  // namespace tonegen
