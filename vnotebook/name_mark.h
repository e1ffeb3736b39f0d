// The machine's mark of names that may not be on the disk yet. Where the file system keeps no
// order of its writes, the names a change makes (files made, renamed or moved, folders made)
// reach the disk only with the flushes of their directories at the change's end; a process
// killed before those leaves names that other processes see but a crash of the machine could
// still lose. The first byte of the machine's lock file marks such a change: '1' from before
// it makes its first name until every set that made names is flushed, '0' (or no byte)
// otherwise. Whoever takes the lock and finds anything else flushes every folder of the
// machine, and every file in them, first. So where the mark is '0', every name in the
// machine's folders is on the disk, and so is every file a change that set it wrote (a
// snapshot's): a file a change keeps or writes over in place needs its own flush, not its
// directory's, and a snapshot's file kept as it is needs none.
#pragma once

#include <optional>
#include <string>

namespace vnotebook {

class NameMark {
  public:
    // The lock was taken on fd (negative: a machine without a lock file) for the machine in
    // dir: reads the mark, and flushes the machine's folders when it finds one set.
    void taken(int fd, const std::string& dir);
    // Whether every name in the machine's folders is on the disk; a set that made names
    // (naming() returned true) counts its own as known.
    bool names_on_disk(bool naming) const {
        return on_disk_ && unflushed_sets_ == (naming ? 1 : 0);
    }
    // A set is about to make a name: the mark is set first (once per lock held) where the file
    // system keeps no order. Returns whether the set is to tell named() after its flush;
    // BadInput when the lock file cannot be written.
    bool naming();
    // A set that made names flushed them all.
    void named() { --unflushed_sets_; }
    // Before the lock is let go: the mark is '0' again once every set that made names is
    // flushed, and left set for the next holder to mend otherwise.
    void letting_go();

  private:
    void put(char mark) const;

    int fd_ = -1;
    std::string dir_;
    bool on_disk_ = false;
    std::optional<bool> in_order_;  // the file system keeps the order of its writes
    bool set_ = false;              // this process set the mark under the lock it holds
    int unflushed_sets_ = 0;
};

}  // namespace vnotebook
