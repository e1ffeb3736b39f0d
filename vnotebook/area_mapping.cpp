#include "vnotebook/area_mapping.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>

#include <atomic>

namespace vnotebook {
namespace {

// The store under way, for the fault handler to return to.
thread_local sigjmp_buf* store_under_way = nullptr;
struct sigaction before_ours {};

// A fault of no store of ours goes back to what was there before (a sanitizer's report, or
// the default end): it repeats as the faulting instruction runs again, and a signal sent is
// sent again.
void on_fault(int signal, siginfo_t* info, void*) {
    const bool fault = info->si_code > 0;  // not sent by a process
    if (store_under_way && fault) siglongjmp(*store_under_way, 1);
    ::sigaction(SIGBUS, &before_ours, nullptr);
    if (!fault) ::raise(signal);
}

bool faults_caught() {
    static const bool caught = [] {
        struct sigaction ours {};
        ours.sa_sigaction = on_fault;
        ours.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&ours.sa_mask);
        return ::sigaction(SIGBUS, &ours, &before_ours) == 0;
    }();
    return caught;
}

}  // namespace

bool AreaMapping::store(int fd, size_t size, size_t offset, uint8_t value) {
    if (fd != fd_ || size != size_) {
        unmap();
        void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (at == MAP_FAILED) return false;
        bytes_ = at;
        size_ = size;
        fd_ = fd;
    }
    if (offset >= size_ || !faults_caught()) return false;
    sigjmp_buf fault;
    if (sigsetjmp(fault, 0) != 0) {
        store_under_way = nullptr;
        return false;
    }
    store_under_way = &fault;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    static_cast<volatile uint8_t*>(bytes_)[offset] = value;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    store_under_way = nullptr;
    return true;
}

void AreaMapping::unmap() {
    if (bytes_) ::munmap(bytes_, size_);
    bytes_ = nullptr;
    size_ = 0;
    fd_ = -1;
}

}  // namespace vnotebook
