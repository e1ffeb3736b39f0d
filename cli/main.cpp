// vnotebook: creates, inspects and changes the virtual notebook a tool runs on.
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "cli/capture.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "hardware/open_machine.h"
#include "pc/text_stream.h"
#include "vnotebook/machine.h"
#include "vnotebook/machine_store.h"
#include "vnotebook/profiles.h"

namespace {

using cli::Argument;
using cli::ArgumentKind;
using cli::kUnlimited;

constexpr int kBadInput = 2;
constexpr int kDifferent = 1;  // diff --exit-code: something changed

int fail(const std::string& message, int status) {
    pc::standard_error() << "vnotebook: " << message << "\n";
    return status;
}

// A listing that never reached its file is a failed command, not an empty result.
int finished() {
    if (!pc::standard_output().flush()) return fail("standard output: cannot write", 1);
    return 0;
}

constexpr Argument kJson{.kind = ArgumentKind::flag,
                         .name = "--json",
                         .help = "machine-readable output (shapes in vnotebook(1))"};
constexpr Argument kInit[] = {{.kind = ArgumentKind::value,
                               .name = "--profile",
                               .help = "the profile to make it from (see: vnotebook profiles)",
                               .type_name = "NAME",
                               .shown_default = "default"}};
constexpr Argument kCapture[] = {{.kind = ArgumentKind::value,
                                  .name = "--profile",
                                  .help = "profile for what the machine does not answer",
                                  .type_name = "NAME"}};
constexpr Argument kJsonOnly[] = {kJson};
constexpr Argument kGet[] = {{.kind = ArgumentKind::positional,
                              .name = "KEY",
                              .help = "properties to read (none: every KEY=VALUE)",
                              .max = kUnlimited,
                              .many = true},
                             kJson};
constexpr Argument kSet[] = {{.kind = ArgumentKind::positional,
                              .name = "KEY=VALUE",
                              .help = "a property and its new value; all are checked first",
                              .max = kUnlimited,
                              .many = true,
                              .required = true}};
constexpr Argument kPeek[] = {
    {.kind = ArgumentKind::positional,
     .name = "OFFSET COUNT",
     .help = "the first byte and how many (hex; none: the whole area, OFFSET alone: one byte)",
     .min = 0,
     .max = 2,
     .many = true},
    kJson};
constexpr Argument kPoke[] = {{.kind = ArgumentKind::positional,
                               .name = "OFFSET",
                               .help = "where the first byte goes (hex)",
                               .required = true},
                              {.kind = ArgumentKind::positional,
                               .name = "HEXBYTES",
                               .help = "the bytes as pairs of hex digits",
                               .required = true}};
constexpr Argument kHelpTopic[] = {{.kind = ArgumentKind::positional,
                                    .name = "COMMAND",
                                    .help = "the command to explain (as COMMAND --help)"}};
constexpr Argument kSnapshot[] = {{.kind = ArgumentKind::positional,
                                   .name = "NAME",
                                   .help = "the snapshot's name (letters, digits, . _ -)",
                                   .required = true}};
constexpr Argument kRestore[] = {{.kind = ArgumentKind::positional,
                                  .name = "NAME",
                                  .help = "the snapshot to put back (see: vnotebook snapshots)",
                                  .required = true}};
constexpr Argument kDiff[] = {{.kind = ArgumentKind::positional,
                               .name = "NAME",
                               .help = "the snapshot to compare with (default: origin)"},
                              kJson,
                              {.kind = ArgumentKind::flag,
                               .name = "--exit-code",
                               .help = "exit with status 1 when something changed"}};
constexpr Argument kMap[] = {
    {.kind = ArgumentKind::value,
     .name = "--tool",
     .help = "one tool's table: tesskar, dovel, dovel14 or kordu (any case)",
     .type_name = "NAME"},
    {.kind = ArgumentKind::value,
     .name = "--color",
     .help = "colours: auto (on a terminal), always or never",
     .type_name = "WHEN",
     .shown_default = "auto"},
    {.kind = ArgumentKind::value,
     .name = "--svg",
     .help = "write the picture to FILE as SVG instead",
     .type_name = "FILE"},
    kJson};

constexpr cli::Command kCommands[] = {
    {"init", "make the machine anew from a profile", kInit},
    {"capture", "make the machine from this real machine (root)", kCapture},
    {"profiles", "list the built-in profiles", kJsonOnly},
    {"show", "identity, properties and the area", kJsonOnly},
    {"get", "property values", kGet},
    {"set", "change properties", kSet},
    {"peek", "area bytes as a hex dump", kPeek},
    {"poke", "store bytes in the area", kPoke},
    {"help", "every command and property, or one command's help", kHelpTopic},
    {"snapshot", "save the whole machine under a name", kSnapshot},
    {"restore", "put a snapshot back", kRestore},
    {"snapshots", "list the snapshots", kJsonOnly},
    {"diff", "what changed since a snapshot", kDiff},
    {"map", "the area as a grid of fields", kMap},
};

const cli::Command* command_named(std::string_view name) {
    auto found = std::ranges::find(kCommands, name, &cli::Command::name);
    return found == std::end(kCommands) ? nullptr : found;
}

int run(const cli::CommandLine& line) {
    pc::TextOut& out = pc::standard_output();
    const std::string_view chosen = line.command->name;
    auto is = [&chosen](std::string_view command) { return chosen == command; };
    const bool json = line.flag("--json");
    const std::string name = line.value("NAME");
    if (is("profiles")) return cli::list_profiles(json, out), finished();
    if (is("help")) {
        const std::string topic = line.value("COMMAND");
        if (topic.empty()) return cli::help(out), finished();
        const cli::Command* command = command_named(topic);
        if (!command)
            throw vnotebook::BadInput("unknown command \"" + topic + "\" (see: vnotebook help)");
        out << cli::command_help(*command, "vnotebook");
        return finished();
    }
    const std::string dir = vnotebook::default_machine_dir();
    const std::string profile = line.value("--profile", "default");
    bool differs = false;
    if (is("init")) cli::init(dir, profile, out);
    if (is("capture")) {
        vnotebook::profile_image(profile);  // an unknown name, before the machine is touched
        auto machine = hardware::open_real_machine(nullptr);
        cli::capture(dir, *machine, profile, out);
    }
    if (is("show")) json ? cli::show_json(dir, out) : cli::show(dir, out);
    if (is("get")) cli::get(dir, line.values("KEY"), json, out);
    if (is("set")) cli::set(dir, line.values("KEY=VALUE"));
    if (is("peek")) cli::peek(dir, line.values("OFFSET COUNT"), json, out);
    if (is("poke")) cli::poke(dir, line.value("OFFSET"), line.value("HEXBYTES"));
    if (is("snapshot")) cli::snapshot(dir, name, out);
    if (is("restore")) cli::restore(dir, name, out);
    if (is("snapshots")) cli::list_snapshots(dir, json, out);
    if (is("diff")) differs = cli::diff(dir, name, json, out);
    if (is("map"))
        cli::map(dir, line.value("--tool"), line.value("--color", "auto"), line.value("--svg"),
                 json, out, isatty(STDOUT_FILENO) != 0);
    const int status = finished();
    return status == 0 && differs && line.flag("--exit-code") ? kDifferent : status;
}

}  // namespace

int main(int argc, char** argv) {
    // The rules would only say that a command is required.
    if (argc > 1 && argv[1][0] != '-' && !command_named(argv[1]))
        return fail("unknown command \"" + std::string(argv[1]) + "\" (see: vnotebook help)",
                    kBadInput);
    using Outcome = cli::CommandLine::Outcome;
    const cli::CommandLine line =
        cli::read_command_line(kCommands, std::span<const char* const>(argv + 1, argc - 1));
    switch (line.outcome) {
        case Outcome::version:
            pc::standard_output() << "vnotebook " VNB_VERSION "\n";
            return finished();
        case Outcome::help:  // vnotebook --help tells what vnotebook help tells
            if (!line.command) return cli::help(pc::standard_output()), finished();
            pc::standard_output() << cli::command_help(*line.command, "vnotebook");
            return finished();
        case Outcome::bad_input: return fail(line.error + " (see: vnotebook help)", kBadInput);
        case Outcome::run: break;
    }
    try {
        return run(line);
    } catch (const vnotebook::BadInput& e) {
        return fail(e.what(), kBadInput);
    } catch (const hardware::HardwareDenied& e) {
        return fail(std::string("cannot reach this machine: ") + e.what(), kBadInput);
    } catch (const std::exception& e) {
        return fail(e.what(), 1);
    }
}
