// vnotebook: creates, inspects and changes the virtual notebook a tool runs on.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/capture.h"
#include "cli/commands.h"
#include "hardware/open_machine.h"
#include "vnotebook/machine.h"
#include "vnotebook/machine_store.h"
#include "vnotebook/profiles.h"

namespace {

constexpr int kBadInput = 2;

int fail(const std::string& message, int status) {
    std::cerr << "vnotebook: " << message << "\n";
    return status;
}

// A listing that never reached its file is a failed command, not an empty result.
int finished() {
    if (!std::cout.flush()) return fail("standard output: cannot write", 1);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Creates, inspects and changes a virtual notebook (see: vnotebook help)",
                 "vnotebook"};
    app.require_subcommand(1, 1);

    std::string profile = "default";
    std::vector<std::string> keys, assignments, range;
    std::string offset, bytes, name, tool, colour = "auto", svg;
    bool json = false;
    auto* init = app.add_subcommand("init", "make the machine anew from a profile");
    init->add_option("--profile", profile, "profile name");
    auto* capture = app.add_subcommand("capture", "make the machine from this real machine (root)");
    capture->add_option("--profile", profile, "profile for what the machine does not answer");
    auto* profiles = app.add_subcommand("profiles", "list the built-in profiles");
    auto* show = app.add_subcommand("show", "identity, properties and the area");
    show->add_flag("--json", json, "machine-readable");
    auto* get = app.add_subcommand("get", "property values");
    get->add_option("KEY", keys);
    auto* set = app.add_subcommand("set", "change properties");
    set->add_option("KEY=VALUE", assignments)->required();
    auto* peek = app.add_subcommand("peek", "area bytes as a hex dump");
    peek->add_option("OFFSET COUNT", range)->expected(0, 2);
    auto* poke = app.add_subcommand("poke", "store bytes in the area");
    poke->add_option("OFFSET", offset)->required();
    poke->add_option("HEXBYTES", bytes)->required();
    auto* help = app.add_subcommand("help", "every command and property");
    auto* snapshot = app.add_subcommand("snapshot", "save the whole machine under a name");
    snapshot->add_option("NAME", name)->required();
    auto* restore = app.add_subcommand("restore", "put a snapshot back");
    restore->add_option("NAME", name)->required();
    auto* snapshots = app.add_subcommand("snapshots", "list the snapshots");
    auto* diff = app.add_subcommand("diff", "what changed since a snapshot");
    diff->add_option("NAME", name);
    diff->add_flag("--json", json, "machine-readable");
    auto* map = app.add_subcommand("map", "the area as a grid of fields");
    map->add_option("--tool", tool, "one tool's table");
    map->add_option("--color", colour, "auto, always or never");
    map->add_option("--svg", svg, "write the picture to FILE as SVG");

    // CLI11 would only say that a command is required.
    auto known = [&](const std::string& name) {
        return !app.get_subcommands([&](CLI::App* c) { return c->get_name() == name; }).empty();
    };
    if (argc > 1 && argv[1][0] != '-' && !known(argv[1]))
        return fail("unknown command \"" + std::string(argv[1]) + "\" (see: vnotebook help)",
                    kBadInput);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return fail(std::string(e.what()) + " (see: vnotebook help)", kBadInput);
    }

    try {
        if (*profiles) return cli::list_profiles(std::cout), finished();
        if (*help) return cli::help(std::cout), finished();
        const std::string dir = vnotebook::default_machine_dir();
        if (*init) cli::init(dir, profile, std::cout);
        if (*capture) {
            vnotebook::profile_image(profile);  // an unknown name, before the machine is touched
            auto machine = hardware::open_real_machine(nullptr);
            cli::capture(dir, *machine, profile, std::cout);
        }
        if (*show) json ? cli::show_json(dir, std::cout) : cli::show(dir, std::cout);
        if (*get) cli::get(dir, keys, std::cout);
        if (*set) cli::set(dir, assignments);
        if (*peek) cli::peek(dir, range, std::cout);
        if (*poke) cli::poke(dir, offset, bytes);
        if (*snapshot) cli::snapshot(dir, name, std::cout);
        if (*restore) cli::restore(dir, name, std::cout);
        if (*snapshots) cli::list_snapshots(dir, std::cout);
        if (*diff) cli::diff(dir, name, json, std::cout);
        if (*map) cli::map(dir, tool, colour, svg, std::cout, isatty(STDOUT_FILENO) != 0);
    } catch (const vnotebook::BadInput& e) {
        return fail(e.what(), kBadInput);
    } catch (const hardware::HardwareDenied& e) {
        return fail(std::string("cannot reach this machine: ") + e.what(), kBadInput);
    } catch (const std::exception& e) {
        return fail(e.what(), 1);
    }
    return finished();
}
