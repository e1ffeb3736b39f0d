// How a command-line command ended; the entry turns it into the exit status.
#pragma once

namespace tesskar {

enum class CommandResult {
    done,           // every byte written was confirmed
    write_failed,   // at least one byte did not read back as written
    file_failed,    // the data sheet could not be created, found or understood
    bad_arguments,  // the usage page was shown instead
};

}  // namespace tesskar
