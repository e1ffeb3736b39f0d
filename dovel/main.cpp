// Start-up: model detection from the ROM platform signature, the area load, then the menu
// (no argument) or the command line.
#include <optional>

#include "dovel/area_access.h"
#include "dovel/command_line.h"
#include "dovel/dovel.h"
#include "dovel/edition.h"
#include "dovel/menu.h"
#include "dovel/session.h"

namespace dovel {

namespace {

// The first signature found sets its group's flags; a machine in no group keeps none.
unsigned detect_model(pc::Pc& pc, const Edition& edition) {
    for (const SignatureGroup& group : edition.detection)
        for (std::string_view signature : group.signatures)
            if (rom_signature_matches(pc, signature)) return group.flags;
    return 0;
}

int run(pc::Pc& pc, const Edition& edition, int argc, char** argv) {
    const unsigned flags = detect_model(pc, edition);
    std::optional<AreaStore> store = open_area_store(pc);
    if (!store) {
        pc.print("\nNot enough memory!\n");
        pc.exit(kFailureStatus);
    }
    Session s{pc, edition, *store, flags};
    // Every store writes all 256 bytes: an image with an unread byte would overwrite it.
    if (const std::optional<LoadFailure> failure = load_area_image(s.store)) {
        pc.printf("\nFail to read EEPROM data area at offset %02Xh! (error %02Xh)\n",
                  failure->offset, failure->status.code);
        pc.exit(kFailureStatus);
    }
    image_loaded(s);
    if (argc < 2) run_menu(s);
    run_command_line(s, argc, argv);
    return s.file_failed ? kFailureStatus : 0;
}

}  // namespace

int main(pc::Pc& pc, int argc, char** argv) {
    return run(pc, dovel_edition(), argc, argv);
}

int main14(pc::Pc& pc, int argc, char** argv) {
    return run(pc, dovel14_edition(), argc, argv);
}

}  // namespace dovel
