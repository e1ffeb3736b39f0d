/*
 * Saves a block of settings to a file behind a checked header and reads it back only after a chain
 * of tests. The prompts loop over a path dialog and pass the path to Backup_Setting or
 * Restore_Setting, which open the file and leave its contents to write_backup and read_backup.
 * Both checksums work alike: the stored byte brings its block's sum to zero modulo 256. Restored
 * bytes first land in a local buffer, and restore_prompt passes them to the model data only when
 * the result is kRestoreOk.
 */
#include "kordu/settings_backup.h"

#include <cstdio>
#include <memory>
#include <numeric>

#include "kordu/input_dialog.h"
#include "kordu/keyboard.h"
#include "pc/safe_file.h"

namespace kordu {

namespace {

constexpr size_t kHeaderSize = sizeof(Setting_Header);

struct FileCloser {
    // unique_ptr calls its deleter only for a non-null pointer, so a failed open never reaches
    // fclose.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The value that brings the sum of bytes to 0 modulo 256.
uint8_t checksum_of(std::span<const uint8_t> bytes) {
    // Unsigned negation wraps, and the cast keeps the low byte: a sum of 1F0h gives 10h, and F0h +
    // 10h ends in 00h.
    return static_cast<uint8_t>(-std::accumulate(bytes.begin(), bytes.end(), 0u));
}

uint8_t sum_of(std::span<const uint8_t> bytes) {
    return static_cast<uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

// Fixes the file layout byte by byte, low byte first, whatever the machine's own byte order: a
// size of 256 becomes 00h 01h at offsets 6 and 7. from_bytes must mirror every offset used here.
std::array<uint8_t, kHeaderSize> to_bytes(const Setting_Header& h) {
    std::array<uint8_t, kHeaderSize> b{};
    std::copy(h.cSignature.begin(), h.cSignature.end(), b.begin());
    b[4] = static_cast<uint8_t>(h.usID);
    b[5] = static_cast<uint8_t>(h.usID >> 8);
    b[6] = static_cast<uint8_t>(h.iData_Size);
    b[7] = static_cast<uint8_t>(static_cast<uint16_t>(h.iData_Size) >> 8);
    std::copy(h.cReserve.begin(), h.cReserve.end(), b.begin() + 8);
    b[14] = h.ucData_Checksum;
    b[15] = h.ucHeader_Checksum;
    return b;
}

Setting_Header from_bytes(const std::array<uint8_t, kHeaderSize>& b) {
    Setting_Header h{};
    std::copy(b.begin(), b.begin() + 4, h.cSignature.begin());
    h.usID = static_cast<uint16_t>(b[4] | b[5] << 8);
    h.iData_Size = static_cast<int16_t>(b[6] | b[7] << 8);
    std::copy(b.begin() + 8, b.begin() + 14, h.cReserve.begin());
    h.ucData_Checksum = b[14];
    h.ucHeader_Checksum = b[15];
    return h;
}

// Puts the read position back afterwards, because read_backup calls this between reading the
// header and reading the data.
long file_length(std::FILE* f) {
    long here = std::ftell(f);
    std::fseek(f, 0, SEEK_END);
    long length = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return length;
}

// Result follows the caller: write_backup passes false, while the restore functions pass a
// RestoreCode that becomes their int result.
template <typename Result>
Result fail(Session& s, Result code, const char* message) {
    s.pc.print(message);
    return code;
}

// Read as a C string, so the path must end in a NUL; the 41st byte of pathbuf leaves room for one
// after 40 characters.
const char* path_of(const Session& s) {
    return reinterpret_cast<const char*>(s.pathbuf.data());
}

bool ask_path(Session& s, const char* title) {
    s.pc.clrscr();
    s.pc.print(title);
    s.pc.print("\nPlease enter your file path (Max length=40)\n");
    if (inputdiag(s.pc, kTextField, kPathLength, s.pathbuf)) return true;
    s.pc.print("Get Path Failed!\n");
    return false;
}

}  // namespace

bool write_backup(Session& s, const BlockWriter& put, std::span<const uint8_t> cData) {
    Setting_Header header{};
    header.cSignature = kBackupSignature;
    header.usID = static_cast<uint16_t>(s.SSID);
    // The size field is signed 16-bit, so cData may hold at most 32767 bytes for its length to
    // survive the cast.
    header.iData_Size = static_cast<int16_t>(cData.size());
    header.ucData_Checksum = checksum_of(cData);
    auto bytes = to_bytes(header);
    // The header checksum covers the first 15 bytes, data checksum included, so that one must be
    // set before. The header is then serialized again, because the first copy still holds 0 in its
    // last byte.
    header.ucHeader_Checksum = checksum_of(std::span(bytes).first(kHeaderSize - 1));
    bytes = to_bytes(header);
    if (!put(bytes)) return fail(s, false, "Write to file fail !(0x01)\n");
    if (!put(cData)) return fail(s, false, "Write to file fail !(0x02)\n");
    return true;
}

void Backup_Setting(Session& s, const char* cPath, std::span<const uint8_t> cData) {
    // The new file is finished beside the old one: a failed backup leaves the old one whole.
    pc::FileReplacement file;
    if (!file.open(cPath)) return s.pc.print("Can't open the file specified !\n");
    const auto put = [&](std::span<const uint8_t> block) { return file.write(block); };
    if (!write_backup(s, put, cData)) return;
    // The data reach the disk only here: a disk that is full shows now.
    if (!file.commit()) return s.pc.print("Write to file fail !(0x02)\n");
    s.pc.print("Write to file Successfully !\n");
}

int read_backup(Session& s, std::FILE* file, std::span<uint8_t> cData) {
    std::array<uint8_t, kHeaderSize> bytes{};
    if (std::fread(bytes.data(), kHeaderSize, 1, file) != 1) {
        return fail(s, kRestoreHeaderRead, "Read from file fail (0x01)\n");
    }
    Setting_Header h = from_bytes(bytes);
    // The whole length is compared: a size field that only matches in its low 16 bits (or a
    // negative one) must not get as far as the data read.
    if (file_length(file) - static_cast<long>(kHeaderSize) != h.iData_Size) {
        return fail(s, kRestoreLength, "File length incorrect !\n");
    }
    // The sum takes in the checksum byte itself, so an intact header adds up to 0 modulo 256.
    if (sum_of(bytes) != 0) return fail(s, kRestoreHeaderSum, "File format can't be reconized !\n");
    if (h.cSignature != kBackupSignature) {
        return fail(s, kRestoreSignature, "Can't find signature !\n");
    }
    if (h.iData_Size < 0 || static_cast<size_t>(h.iData_Size) > cData.size()) {
        return fail(s, kRestoreBufferSize, "Buffer size incorrect !\n");
    }
    // From here on cData is overwritten, even if a later test fails, so a caller may use it only
    // on kRestoreOk.
    auto data = cData.first(static_cast<size_t>(h.iData_Size));
    if (std::fread(data.data(), 1, data.size(), file) != data.size()) {
        return fail(s, kRestoreDataRead, "Read to buffer fail !\n");
    }
    if (static_cast<uint8_t>(h.ucData_Checksum + sum_of(data)) != 0) {
        return fail(s, kRestoreDataSum, "File data corrupt ,abort read !\n");
    }
    // Asked last, so the user decides only about a file that has passed the other tests.
    if (h.usID == s.SSID) return kRestoreOk;
    s.pc.print("\nThis file is not for this unit,do you want to continue?\n\n");
    s.pc.print("  \"Y\" to continue, others to abort .\n");
    uint8_t key = get_char(s.pc);
    return key == 'Y' || key == 'y' ? kRestoreOk : kRestoreForeignUnit;
}

int Restore_Setting(Session& s, const char* cPath, std::span<uint8_t> cData) {
    // File closes the stream on every return; read_backup merely borrows it.
    File f(pc::open_input_stream(cPath));
    if (!f) return fail(s, kRestoreOpen, "Can't open the file specified !\n");
    return read_backup(s, f.get(), cData);
}

void backup_prompt(Session& s) {
    while (ask_path(s, "Backup Settings to file:\n")) {
        auto area = s.rom.area();
        Backup_Setting(s, path_of(s), area);
        // Holds the outcome on screen until a key is pressed, since the next ask_path clears it.
        get_key(s.pc);
    }
}

void restore_prompt(Session& s) {
    while (true) {
        // Made anew and zeroed each round, so bytes from a rejected file can't carry over into the
        // next attempt.
        std::array<uint8_t, ModelData::kAreaSize> cDatabuf{};
        if (!ask_path(s, "Restore Settings from file:\n")) return;
        int iret = Restore_Setting(s, path_of(s), cDatabuf);
        if (iret == kRestoreOk) {
            // The data must be put in place before write_rom_data. On any other result neither
            // call is made.
            s.rom.put(0, cDatabuf);
            s.rom.write_rom_data();
            s.pc.print("\nWrite Succeed!");
        } else {
            s.pc.printf("%d\n", iret);
        }
        get_key(s.pc);
    }
}

}  // namespace kordu
