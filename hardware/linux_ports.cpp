#include "hardware/linux_ports.h"

#include <sys/io.h>

#include <cerrno>
#include <cstring>

namespace hardware {

std::optional<std::string> LinuxPorts::gain_access() {
    if (iopl(3) == 0) return std::nullopt;
    const int e = errno;
    std::string why = std::string("I/O ports denied (iopl: ") + std::strerror(e);
    if (e == EPERM) why += "; run as root, and not under kernel lockdown";
    return why + ")";
}

uint8_t LinuxPorts::in8(uint16_t port) {
    return inb(port);
}
uint16_t LinuxPorts::in16(uint16_t port) {
    return inw(port);
}
uint32_t LinuxPorts::in32(uint16_t port) {
    return inl(port);
}
void LinuxPorts::out8(uint16_t port, uint8_t value) {
    outb(value, port);
}
void LinuxPorts::out16(uint16_t port, uint16_t value) {
    outw(value, port);
}
void LinuxPorts::out32(uint16_t port, uint32_t value) {
    outl(value, port);
}

}  // namespace hardware
