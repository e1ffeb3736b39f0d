// kordu's entry: the supported-system gate, then one switch or the interactive mode.
#include "kordu/command_line.h"
#include "kordu/exit_codes.h"
#include "kordu/kordu.h"
#include "kordu/session.h"
#include "kordu/system_check.h"

namespace kordu {

int main(pc::Pc& pc, int argc, char** argv) {
    Session s(pc);
    s.SSID = read_SSID(pc);
    if (!CheckSupportID(s.SSID)) {
        pc.print("This utility is for Lumara and Tessivo Notebook computer only.\n");
        return kExitUnsupported;
    }
    return run_command_line(s, argc, argv);
}

}  // namespace kordu
