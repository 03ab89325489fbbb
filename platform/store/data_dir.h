// Where the game keeps its saved files when the command line names no folder.
#pragma once

#include <filesystem>

namespace lt {

// $XDG_DATA_HOME/lanetown when that variable holds an absolute path, else
// $HOME/.local/share/lanetown, else (no usable HOME, logged as an error) ./lanetown-data.
// Creates the folder. A folder that cannot be created is logged as an error naming it and the
// path is still returned: the store then reports it too and keeps its values in memory.
[[nodiscard]] std::filesystem::path DefaultDataDir();

}  // namespace lt
