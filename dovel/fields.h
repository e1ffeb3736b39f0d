// The text and hexadecimal fields of the area, with their page labels and switch
// announcements; each edition's tables pick the ones it has.
#pragma once

#include "dovel/edition.h"

namespace dovel::fields {

inline constexpr Field kAssetTag{"ASSET TAG           : [", 0xB0, 20, FieldKind::text,
                                 "\nWriting Asset Tag......"};
inline constexpr Field kSerialNumber{"SERIAL NUMBER       : [", 0x00, 10, FieldKind::text,
                                     "\nWriting Serial number......"};
inline constexpr Field kNotebookModel{"NOTEBOOK MODEL      : [", 0xD2, 34, FieldKind::text,
                                      "\nWriting Notebook model......"};
inline constexpr Field kGuid{"GUID                : [", 0x98, 8, FieldKind::hex,
                             "\nWriting GUID......"};
inline constexpr Field kUuid{"UUID                : [", 0xA0, 16, FieldKind::hex,
                             "\nWriting UUID......"};
inline constexpr Field kMacAddress{"MAC address         : [", 0x20, 6, FieldKind::hex,
                                   "\nWriting MAC address......"};
inline constexpr Field kSkuNumber{"SKU Number          : [", 0xC4, 14, FieldKind::text,
                                  "\nWriting SKU number.........."};
inline constexpr Field kLocalizationCode{"Localization Code   : [", 0x94, 3, FieldKind::text,
                                         "\nWriting CTO Localization Code......"};
inline constexpr Field kWarrantyInfo{"WARRANTY INFO       : [", 0x40, 20, FieldKind::text,
                                     "\nWriting Warranty info......"};

}  // namespace dovel::fields

namespace dovel::bytes {

// Option bytes of the area.
inline constexpr uint8_t kKeyboardRegion = 0x8F;
inline constexpr uint8_t kPanelOrPlatform = 0xF4;
inline constexpr uint8_t kTvReset = 0xF5;
inline constexpr uint8_t kPlaydeck1 = 0xF6;
inline constexpr uint8_t kPlaydeck2 = 0xF7;
inline constexpr uint8_t kChannel = 0xF8;
inline constexpr uint8_t kOsSku = 0xF9;
inline constexpr uint8_t kWallpaper = 0xFA;

}  // namespace dovel::bytes
