/*
 * Builds one frame as text from the screen's cursor state and cells; it keeps nothing between
 * calls, so the caller supplies the frame number.
 */
#include "vnotebook/transcript.h"

#include "pc/cp437.h"

namespace vnotebook {
namespace {

// Indexed by the numeric value of cursor_shape(), so the order here must match those values.
constexpr const char* kShapes[] = {"hidden", "underline", "block"};

}  // namespace

std::string format_frame(const pc::Screen& screen, int number, FrameEvent event) {
    std::string out = "--- screen " + std::to_string(number) +
                      (event == FrameEvent::wait ? " wait" : " exit") + " cursor " +
                      std::to_string(screen.cursor_row()) + "," +
                      std::to_string(screen.cursor_col()) + " " +
                      kShapes[static_cast<int>(screen.cursor_shape())] + "\n";
    for (int r = 0; r < pc::Screen::kRows; ++r) {
        // A NUL cell shows as a blank, so it is trimmed like one.
        int end = pc::Screen::kCols;
        // Leaves end one past the last non-blank cell; a blank row reaches 0 and yields just its
        // newline.
        while (end > 0 && (screen.cell(r, end - 1).ch == ' ' || screen.cell(r, end - 1).ch == 0))
            --end;
        for (int c = 0; c < end; ++c) out += pc::cp437::to_utf8(screen.cell(r, c).ch);
        out += '\n';
    }
    return out;
}

}  // namespace vnotebook
