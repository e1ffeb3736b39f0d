// The product information page and the model layout it rests on.
#include "tesskar/product_info.h"

#include <gtest/gtest.h>

#include "tesskar/model_layout.h"
#include "tests/tesskar/tesskar_rig.h"

namespace {

using namespace tesskar_test;

// Checks the product information page that /RE draws, down to the column, against known bytes
// placed in the EEPROM area. Tests poke a field, run the program with a single key to close the
// page, and then read rows from the screen. The model field is the one whose offset and length
// depend on the machine, so it is tested once per rig profile, while the other fields keep fixed
// places.
void fill_identity(rig::Rig& r) {
    r.poke(0x00, "ABCDE01234");
    // Eight characters and twelve spaces fill the 20-byte field, so nothing from the rig's own
    // contents shows behind the text.
    r.poke(0xB0, "ASSET-77" + std::string(12, ' '));
    r.poke(0x40, "3Y ONSITE" + std::string(11, ' '));
    r.poke(0x98, "\x01\x23\x45\x67\x89\xAB\xCD\xEF");
    // The length is given because the ninth byte is zero and would otherwise end the string after
    // eight bytes. The page prints the bytes in stored order, from 10 32 up to 66 77.
    r.poke(0xA0,
           std::string("\x10\x32\x54\x76\x98\xBA\xDC\xFE\x00\x11\x22\x33\x44\x55\x66\x77", 16));
    r.machine().write_area_byte(0x68, 0x01);
}

TEST(ProductInfo, PageWithTheDefaultLayout) {
    rig::Rig r;
    fill_identity(r);
    const auto before = r.machine().area();
    const auto res = run(r, "x", {"/RE"});
    EXPECT_EQ(res.status, 0);
    expect_rows(
        r,
        {
            {0, ""},
            {1, "   Type              EEPROM Strings                          Offset   length"},
            {2, std::string(77, '-')},
            {3, " Notebook Model   : [Lumara 3100                       ]     C5h       34 bytes"},
            {4, ""},
            {5, " Serial Number    : [ABCDE01234]                             00h       10 bytes"},
            {6, ""},
            {7, " Asset Tag        : [ASSET-77            ]                   B0h       20 bytes"},
            {8, ""},
            {9, " Warranty Info    : [3Y ONSITE           ]                   40h       20 bytes"},
            {10, ""},
            {11, " GUID Number        : [0123456789ABCDEF]                     98h       8 bytes"},
            {12, ""},
            {13, " UUID Number        : [1032547698BADCFE0011223344556677]     A0h       16 bytes"},
            {14, ""},
            {15, " Barranding ID      : [01]                                   68h       01 bytes"},
            {16, "                            00:CORVANE logo, 01: OSTREL logo"},
            {17, ""},
            {18, " Press Any key to return to Main Menu"},
        });
    EXPECT_EQ(r.machine().area(), before);
    const auto events = port_events(r.trace());
    // One such event per byte shown: 34 for the model, 10 serial, 20 asset tag, 20 warranty, 8
    // GUID, 16 UUID and 1 branding make 109. Reading a field twice would raise the count.
    EXPECT_EQ(std::count(events.begin(), events.end(), "out 0066 4e"), 109);
    EXPECT_EQ(std::count(events.begin(), events.end(), "out 0066 4d"), 0);
    EXPECT_EQ(r.screen().cursor_shape(), pc::CursorShape::underline);
}

TEST(ProductInfo, ModelRowFollowsThePlatform) {
    struct Case {
        const char* profile;
        // Just the offset and the length are used below.
        tesskar::ModelLayout layout;
        const char* trailer;
    } cases[] = {
        {"default", {0xC5, 34, 0xFC}, "     C5h       34 bytes"},
        {"layout-nv", {0xD2, 32, 0xFE}, "     D2h       32 bytes"},
        {"layout-ati", {0xD2, 30, 0xFC}, "     D2h       30 bytes"},
        {"layout-ati5955", {0xC5, 34, 0xFC}, "     C5h       34 bytes"},
        {"layout-bridge", {0xC5, 34, 0xFC}, "     C5h       34 bytes"},
    };
    for (const Case& c : cases) {
        rig::Rig r(c.profile);
        // Filling the field to its exact length exposes a wrong start or end, since a neighbouring
        // byte would then appear between the brackets.
        r.poke(c.layout.offset, std::string(c.layout.length, 'm'));
        run(r, "x", {"/RE"});
        SCOPED_TRACE(c.profile);
        // Text starts at column 21, so 34 bytes put the closing bracket at 55 and, after five
        // spaces, the offset at 61. With 30 bytes these become 51 and 57.
        EXPECT_EQ(r.row(3),
                  " Notebook Model   : [" + std::string(c.layout.length, 'm') + "]" + c.trailer);
        // The offset stands two columns left of 61 per two bytes less.
        EXPECT_EQ(r.text(3, 61 - (34 - c.layout.length), 3).substr(0, 2),
                  std::string(c.trailer).substr(5, 2));
    }
}

// Each stored byte must take one column whatever its value. A tab that was expanded, or a line
// break that was obeyed, would shift the bracket and the offset column after it.
TEST(ProductInfo, ControlBytesInATextFieldDoNotMoveItsBracket) {
    struct Case {
        uint8_t offset;
        int row, length;
    } cases[] = {{0xC5, 3, 34}, {0x00, 5, 10}, {0xB0, 7, 20}, {0x40, 9, 20}};
    for (const Case& c : cases) {
        for (const char* bytes : {"\t\t", "A\nB", "AB\rC"}) {
            rig::Rig r;
            r.poke(c.offset, std::string(bytes) + std::string(c.length - 3, 'z'));
            run(r, "x", {"/RE"});
            SCOPED_TRACE(std::to_string(c.row) + " " + bytes);
            // The bracket's column follows from the field length alone: 55 for the model, 31 for
            // the serial number and 41 for the two 20-byte fields.
            EXPECT_EQ(r.text(c.row, 21 + c.length, 1), "]");
            EXPECT_EQ(r.text(c.row, 61, 3).substr(2), "h");
        }
    }
}

}  // namespace
