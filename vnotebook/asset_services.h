// The firmware's asset functions as the machine answers them: each value is kept as a
// machine property (asset.*, vpro.*), text values travel as length-and-checksum records,
// and the tag and TPM writes are guarded by fixed words.
#pragma once

#include <cstdint>

namespace vnotebook {

// Error codes the asset services answer in AH (besides injected faults and 86h for a
// function, sub-function or option index they do not have).
inline constexpr uint8_t kAssetBadGuard = 0x8A;   // write-guard or TPM signature word wrong
inline constexpr uint8_t kAssetBadRecord = 0x8B;  // length, characters or checksum invalid
// VPro refusals, as the VPro request defines them.
inline constexpr uint8_t kVProAlreadySet = 0x80;
inline constexpr uint8_t kVProLocked = 0x82;
inline constexpr uint8_t kVProLockFailed = 0x83;

// The VPro status byte: bits 0-1 the state, bit 7 the descriptor lock.
inline constexpr uint8_t kVProStateMask = 0x03;
inline constexpr uint8_t kVProEnabled = 0x01;
inline constexpr uint8_t kVProUncommitted = 0x03;  // a set or a reset waits for the commit
inline constexpr uint8_t kVProDescriptorLocked = 0x80;

// Where the model-name read leaves the name: a block of the BIOS ROM the program cannot
// write, at F800:0000.
inline constexpr uint32_t kModelNameBlock = 0xF8000;
inline constexpr uint32_t kModelNameSize = 640;

}  // namespace vnotebook
