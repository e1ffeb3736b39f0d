// The settings backup file: a 16-byte header (signature, the machine's subsystem ID, the data
// size and two checksums) followed by the data, the area for a menu backup.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>

#include "kordu/session.h"

namespace kordu {

struct Setting_Header {
    std::array<uint8_t, 4> cSignature;
    uint16_t usID;
    int16_t iData_Size;
    std::array<uint8_t, 6> cReserve;
    uint8_t ucData_Checksum;
    uint8_t ucHeader_Checksum;
};
static_assert(sizeof(Setting_Header) == 16);

inline constexpr std::array<uint8_t, 4> kBackupSignature = {0x55, 0xAA, 0xAA, 0x55};

// Restore results besides 0 (the data may be used): the first test that failed.
enum RestoreCode : int {
    kRestoreOk = 0,
    kRestoreHeaderRead = 1,
    kRestoreLength = 2,
    kRestoreHeaderSum = 3,
    kRestoreSignature = 4,
    kRestoreBufferSize = 5,
    kRestoreDataRead = 6,
    kRestoreDataSum = 7,
    kRestoreForeignUnit = 8,
    kRestoreOpen = 255,
};

// Writes the file for cData and reports the outcome on the screen.
void Backup_Setting(Session& s, const char* cPath, std::span<const uint8_t> cData);
// Reads a file written for this size of data into cData and reports a failed test on the
// screen; asks before taking a file of another machine.
int Restore_Setting(Session& s, const char* cPath, std::span<uint8_t> cData);

// Writes one block of the file; false when it is not written.
using BlockWriter = std::function<bool(std::span<const uint8_t>)>;

// The same past the open test: write_backup hands the header and the data to put and reports
// a block not written (false); read_backup reads a file already open (it stays open).
[[nodiscard]] bool write_backup(Session& s, const BlockWriter& put, std::span<const uint8_t> cData);
int read_backup(Session& s, std::FILE* file, std::span<uint8_t> cData);

// Menu page 3: the backup and the restore prompt loops, left with ESC in the path dialog.
void backup_prompt(Session& s);
void restore_prompt(Session& s);

}  // namespace kordu
