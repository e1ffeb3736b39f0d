// vnotebook: creates, inspects and changes the virtual notebook a tool runs on.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <functional>
#include <iostream>
#include <iterator>
#include <string_view>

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
    auto json_flag = [&json](CLI::App& c) {
        c.add_flag("--json", json, "machine-readable output (shapes in vnotebook(1))");
    };
    // Each command's arguments; the CLI11 objects behind them cost more to build than most
    // commands take to run.
    struct Command {
        const char* name;
        const char* description;
        std::function<void(CLI::App&)> define;
    };
    const Command commands[] = {
        {"init", "make the machine anew from a profile",
         [&](CLI::App& c) {
             c.add_option("--profile", profile,
                          "the profile to make it from (see: vnotebook profiles)")
                 ->type_name("NAME")
                 ->capture_default_str();
         }},
        {"capture", "make the machine from this real machine (root)",
         [&](CLI::App& c) {
             c.add_option("--profile", profile, "profile for what the machine does not answer")
                 ->type_name("NAME");
         }},
        {"profiles", "list the built-in profiles", json_flag},
        {"show", "identity, properties and the area", json_flag},
        {"get", "property values",
         [&](CLI::App& c) {
             c.add_option("KEY", keys, "properties to read (none: every KEY=VALUE)");
             json_flag(c);
         }},
        {"set", "change properties",
         [&](CLI::App& c) {
             c.add_option("KEY=VALUE", assignments,
                          "a property and its new value; all are checked first")
                 ->required();
         }},
        {"peek", "area bytes as a hex dump",
         [&](CLI::App& c) {
             c.add_option("OFFSET COUNT", range,
                          "the first byte and how many (hex; none: the whole area, OFFSET alone: "
                          "one byte)")
                 ->expected(0, 2);
             json_flag(c);
         }},
        {"poke", "store bytes in the area",
         [&](CLI::App& c) {
             c.add_option("OFFSET", offset, "where the first byte goes (hex)")->required();
             c.add_option("HEXBYTES", bytes, "the bytes as pairs of hex digits")->required();
         }},
        {"help", "every command and property, or one command's help",
         [&](CLI::App& c) {
             c.add_option("COMMAND", topic, "the command to explain (as COMMAND --help)");
         }},
        {"snapshot", "save the whole machine under a name",
         [&](CLI::App& c) {
             c.add_option("NAME", name, "the snapshot's name (letters, digits, . _ -)")->required();
         }},
        {"restore", "put a snapshot back",
         [&](CLI::App& c) {
             c.add_option("NAME", name, "the snapshot to put back (see: vnotebook snapshots)")
                 ->required();
         }},
        {"snapshots", "list the snapshots", json_flag},
        {"diff", "what changed since a snapshot",
         [&](CLI::App& c) {
             c.add_option("NAME", name, "the snapshot to compare with (default: origin)");
             json_flag(c);
             c.add_flag("--exit-code", exit_code, "exit with status 1 when something changed");
         }},
        {"map", "the area as a grid of fields",
         [&](CLI::App& c) {
             c.add_option("--tool", tool,
                          "one tool's table: tesskar, dovel, dovel14 or kordu (any case)")
                 ->type_name("NAME");
             c.add_option("--color", colour, "colours: auto (on a terminal), always or never")
                 ->type_name("WHEN")
                 ->capture_default_str();
             c.add_option("--svg", svg, "write the picture to FILE as SVG instead")
                 ->type_name("FILE");
             json_flag(c);
         }},
    };
    // A run that names a command builds only that one (help the one it explains too);
    // --help, --version, an unknown name or none need them all.
    const std::string_view named = argc > 1 ? argv[1] : "";
    const std::string_view topic_named = named == "help" && argc > 2 ? argv[2] : "";
    const bool one = std::any_of(std::begin(commands), std::end(commands),
                                 [&](const Command& c) { return named == c.name; });
    for (const Command& c : commands)
        if (!one || named == c.name || topic_named == c.name)
            c.define(*app.add_subcommand(c.name, c.description));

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

    const std::string chosen = app.get_subcommands().front()->get_name();
    auto is = [&chosen](std::string_view command) { return chosen == command; };
    bool differs = false;
    try {
        if (is("profiles")) return cli::list_profiles(json, std::cout), finished();
        if (is("help")) {
            if (topic.empty()) return cli::help(std::cout), finished();
            CLI::App* command = command_named(app, topic);
            if (!command)
                throw vnotebook::BadInput("unknown command \"" + topic +
                                          "\" (see: vnotebook help)");
            std::cout << command->help(app.get_name());
            return finished();
        }
        const std::string dir = vnotebook::default_machine_dir();
        if (is("init")) cli::init(dir, profile, std::cout);
        if (is("capture")) {
            vnotebook::profile_image(profile);  // an unknown name, before the machine is touched
            auto machine = hardware::open_real_machine(nullptr);
            cli::capture(dir, *machine, profile, std::cout);
        }
        if (is("show")) json ? cli::show_json(dir, std::cout) : cli::show(dir, std::cout);
        if (is("get")) cli::get(dir, keys, json, std::cout);
        if (is("set")) cli::set(dir, assignments);
        if (is("peek")) cli::peek(dir, range, json, std::cout);
        if (is("poke")) cli::poke(dir, offset, bytes);
        if (is("snapshot")) cli::snapshot(dir, name, std::cout);
        if (is("restore")) cli::restore(dir, name, std::cout);
        if (is("snapshots")) cli::list_snapshots(dir, json, std::cout);
        if (is("diff")) differs = cli::diff(dir, name, json, std::cout);
        if (is("map"))
            cli::map(dir, tool, colour, svg, json, std::cout, isatty(STDOUT_FILENO) != 0);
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
