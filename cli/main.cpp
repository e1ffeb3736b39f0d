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
constexpr int kDifferent = 1;  // diff --exit-code: something changed

int fail(const std::string& message, int status) {
    std::cerr << "vnotebook: " << message << "\n";
    return status;
}

// A listing that never reached its file is a failed command, not an empty result.
int finished() {
    if (!std::cout.flush()) return fail("standard output: cannot write", 1);
    return 0;
}

CLI::App* command_named(CLI::App& app, const std::string& name) {
    auto found = app.get_subcommands([&](CLI::App* c) { return c->get_name() == name; });
    return found.empty() ? nullptr : found.front();
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Creates, inspects and changes a virtual notebook (see: vnotebook help)",
                 "vnotebook"};
    app.require_subcommand(1, 1);
    app.get_formatter()->column_width(36);  // room for "KEY=VALUE TEXT ... REQUIRED"
    app.set_version_flag("--version", "vnotebook " VNB_VERSION, "the package's version");

    std::string profile = "default";
    std::vector<std::string> keys, assignments, range;
    std::string offset, bytes, name, tool, colour = "auto", svg, topic;
    bool json = false, exit_code = false;
    auto json_flag = [&json](CLI::App* c) {
        c->add_flag("--json", json, "machine-readable output (shapes in vnotebook(1))");
    };
    auto* init = app.add_subcommand("init", "make the machine anew from a profile");
    init->add_option("--profile", profile, "the profile to make it from (see: vnotebook profiles)")
        ->type_name("NAME")
        ->capture_default_str();
    auto* capture = app.add_subcommand("capture", "make the machine from this real machine (root)");
    capture->add_option("--profile", profile, "profile for what the machine does not answer")
        ->type_name("NAME");
    auto* profiles = app.add_subcommand("profiles", "list the built-in profiles");
    json_flag(profiles);
    auto* show = app.add_subcommand("show", "identity, properties and the area");
    json_flag(show);
    auto* get = app.add_subcommand("get", "property values");
    get->add_option("KEY", keys, "properties to read (none: every KEY=VALUE)");
    json_flag(get);
    auto* set = app.add_subcommand("set", "change properties");
    set->add_option("KEY=VALUE", assignments, "a property and its new value; all are checked first")
        ->required();
    auto* peek = app.add_subcommand("peek", "area bytes as a hex dump");
    peek->add_option("OFFSET COUNT", range,
                     "the first byte and how many (hex; none: the whole area, OFFSET alone: "
                     "one byte)")
        ->expected(0, 2);
    json_flag(peek);
    auto* poke = app.add_subcommand("poke", "store bytes in the area");
    poke->add_option("OFFSET", offset, "where the first byte goes (hex)")->required();
    poke->add_option("HEXBYTES", bytes, "the bytes as pairs of hex digits")->required();
    auto* help = app.add_subcommand("help", "every command and property, or one command's help");
    help->add_option("COMMAND", topic, "the command to explain (as COMMAND --help)");
    auto* snapshot = app.add_subcommand("snapshot", "save the whole machine under a name");
    snapshot->add_option("NAME", name, "the snapshot's name (letters, digits, . _ -)")->required();
    auto* restore = app.add_subcommand("restore", "put a snapshot back");
    restore->add_option("NAME", name, "the snapshot to put back (see: vnotebook snapshots)")
        ->required();
    auto* snapshots = app.add_subcommand("snapshots", "list the snapshots");
    json_flag(snapshots);
    auto* diff = app.add_subcommand("diff", "what changed since a snapshot");
    diff->add_option("NAME", name, "the snapshot to compare with (default: origin)");
    json_flag(diff);
    diff->add_flag("--exit-code", exit_code, "exit with status 1 when something changed");
    auto* map = app.add_subcommand("map", "the area as a grid of fields");
    map->add_option("--tool", tool, "one tool's table: tesskar, dovel, dovel14 or kordu (any case)")
        ->type_name("NAME");
    map->add_option("--color", colour, "colours: auto (on a terminal), always or never")
        ->type_name("WHEN")
        ->capture_default_str();
    map->add_option("--svg", svg, "write the picture to FILE as SVG instead")->type_name("FILE");
    json_flag(map);

    // CLI11 would only say that a command is required.
    if (argc > 1 && argv[1][0] != '-' && !command_named(app, argv[1]))
        return fail("unknown command \"" + std::string(argv[1]) + "\" (see: vnotebook help)",
                    kBadInput);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // vnotebook --help tells what vnotebook help tells; COMMAND --help is CLI11's.
        if (app.get_subcommands().empty()) return cli::help(std::cout), finished();
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --version
        return fail(std::string(e.what()) + " (see: vnotebook help)", kBadInput);
    }

    bool differs = false;
    try {
        if (*profiles) return cli::list_profiles(json, std::cout), finished();
        if (*help) {
            if (topic.empty()) return cli::help(std::cout), finished();
            CLI::App* command = command_named(app, topic);
            if (!command)
                throw vnotebook::BadInput("unknown command \"" + topic +
                                          "\" (see: vnotebook help)");
            std::cout << command->help(app.get_name());
            return finished();
        }
        const std::string dir = vnotebook::default_machine_dir();
        if (*init) cli::init(dir, profile, std::cout);
        if (*capture) {
            vnotebook::profile_image(profile);  // an unknown name, before the machine is touched
            auto machine = hardware::open_real_machine(nullptr);
            cli::capture(dir, *machine, profile, std::cout);
        }
        if (*show) json ? cli::show_json(dir, std::cout) : cli::show(dir, std::cout);
        if (*get) cli::get(dir, keys, json, std::cout);
        if (*set) cli::set(dir, assignments);
        if (*peek) cli::peek(dir, range, json, std::cout);
        if (*poke) cli::poke(dir, offset, bytes);
        if (*snapshot) cli::snapshot(dir, name, std::cout);
        if (*restore) cli::restore(dir, name, std::cout);
        if (*snapshots) cli::list_snapshots(dir, json, std::cout);
        if (*diff) differs = cli::diff(dir, name, json, std::cout);
        if (*map) cli::map(dir, tool, colour, svg, json, std::cout, isatty(STDOUT_FILENO) != 0);
    } catch (const vnotebook::BadInput& e) {
        return fail(e.what(), kBadInput);
    } catch (const hardware::HardwareDenied& e) {
        return fail(std::string("cannot reach this machine: ") + e.what(), kBadInput);
    } catch (const std::exception& e) {
        return fail(e.what(), 1);
    }
    const int status = finished();
    return status == 0 && differs && exit_code ? kDifferent : status;
}
