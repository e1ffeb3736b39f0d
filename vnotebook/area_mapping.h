// area.bin mapped shared, for stores of one byte: each is a single store into the page every
// reader and writer of the file shares, in the file the moment it is made (a killed process
// cannot leave it half done) and written out by the file's next flush, with no system call for
// it. A file cut short under the mapping by another hand makes the store fault (SIGBUS); the
// store catches that and answers false, and the caller writes through the descriptor instead.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vnotebook {

class AreaMapping {
  public:
    AreaMapping() = default;
    AreaMapping(const AreaMapping&) = delete;
    AreaMapping& operator=(const AreaMapping&) = delete;
    ~AreaMapping() { unmap(); }

    // Stores value at offset of the first size bytes of fd (open to write), mapping them at the
    // first store; false, with nothing stored, where they cannot be mapped or have gone.
    bool store(int fd, size_t size, size_t offset, uint8_t value);
    void unmap();

  private:
    void* bytes_ = nullptr;
    size_t size_ = 0;
    int fd_ = -1;
};

}  // namespace vnotebook
