#include "programs/launch.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "hardware/open_machine.h"
#include "pc/text_stream.h"
#include "pc/trace.h"
#include "programs/output_file.h"
#include "terminal/terminal_host.h"
#include "terminal/unfit_terminal.h"
#include "terminal/watched_script.h"
#include "vnotebook/board.h"
#include "vnotebook/key_script.h"
#include "vnotebook/machine_store.h"
#include "vnotebook/screen_recorder.h"
#include "vnotebook/script_host.h"
#include "vnotebook/unlocked_waits.h"

namespace programs {

namespace {

using pc::Trace;
using vnotebook::BadInput;
using vnotebook::KeyScript;

constexpr int kBadSetup = 2;

const char* env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// The file an environment variable names, if it names one.
std::unique_ptr<OutputFile> open_output(const char* variable, OutputFile::Mode mode) {
    const char* path = env(variable);
    return path ? std::make_unique<OutputFile>(variable, path, mode) : nullptr;
}

// The machine behind the platform: what answers the program's ports, interrupt flag and
// firmware requests.
class Backend {
  public:
    virtual ~Backend() = default;
    virtual pc::Hardware& hardware() = 0;
    // How a beep on the machine reaches the person at it.
    virtual void set_bell(std::function<void()> bell) = 0;
    // Lets go of what the run holds of the machine, what it wrote flushed first: while the
    // program waits for a key, and at its end.
    virtual void release() {}
};

// The virtual notebook in the machine directory VNOTEBOOK names, under one lock for the run's
// accesses; its speaker is the host's bell.
class VirtualNotebook final : public Backend {
  public:
    explicit VirtualNotebook(Trace* trace)
        : machine_(
              vnotebook::MachineDirectory::open(vnotebook::default_machine_dir(), "default", true)),
          board_(*machine_, trace) {}

    pc::Hardware& hardware() override { return board_; }
    void set_bell(std::function<void()> bell) override { board_.set_bell(std::move(bell)); }
    void release() override { machine_->release(); }

  private:
    std::unique_ptr<vnotebook::MachineDirectory> machine_;
    vnotebook::Board board_;
};

// The real machine this process runs on, as root under Linux; a beep is its own speaker's.
class RealHardware final : public Backend {
  public:
    explicit RealHardware(Trace* trace) : machine_(hardware::open_real_machine(trace)) {}

    pc::Hardware& hardware() override { return *machine_; }
    void set_bell(std::function<void()>) override {}

  private:
    std::unique_ptr<hardware::RealMachine> machine_;
};

// The one place the backend is chosen: PC_BACKEND=virtual (the default) or hardware.
std::unique_ptr<Backend> open_backend(Trace* trace) {
    const char* name = env("PC_BACKEND");
    const std::string_view backend = name ? name : "virtual";
    if (backend == "virtual") return std::make_unique<VirtualNotebook>(trace);
    if (backend == "hardware") return std::make_unique<RealHardware>(trace);
    throw BadInput("PC_BACKEND: unknown backend '" + std::string(backend) +
                   "' (virtual or hardware)");
}

// The files and key script a run is given by the environment, checked before it starts.
struct Setup {
    std::optional<KeyScript> script;
    std::unique_ptr<OutputFile> trace_file;
    std::unique_ptr<OutputFile> screen_file;
};

Setup read_setup() {
    Setup s;
    if (const char* keys = std::getenv("VNOTEBOOK_KEYS")) {
        s.script = vnotebook::parse_key_script(keys);
    }
    s.trace_file = open_output("VNOTEBOOK_TRACE", OutputFile::Mode::truncate);
    s.screen_file = open_output("VNOTEBOOK_SCREEN", OutputFile::Mode::append);
    return s;
}

pc::TextOut* stream_of(const std::unique_ptr<OutputFile>& file) {
    return file ? &file->stream() : nullptr;
}

// Output that never reached its file fails the run: a batch file must not take an empty or cut
// capture, trace or transcript for a result. The program's own failure status is kept.
int with_outputs_checked(int status, const Setup& setup) {
    struct Output {
        const char* name;
        pc::TextOut* stream;
        const char* path;  // nullptr: standard output
    };
    const Output outputs[] = {
        {"standard output", &pc::standard_output(), nullptr},
        {"VNOTEBOOK_TRACE", stream_of(setup.trace_file), env("VNOTEBOOK_TRACE")},
        {"VNOTEBOOK_SCREEN", stream_of(setup.screen_file), env("VNOTEBOOK_SCREEN")}};
    bool lost = false;
    for (const Output& o : outputs) {
        if (o.stream == nullptr) continue;
        if (o.stream->flush()) continue;
        pc::standard_error() << "vnotebook: " << o.name << ": cannot write" << (o.path ? " " : "")
                             << (o.path ? o.path : "") << '\n';
        lost = true;
    }
    return lost && status == 0 ? kBadSetup : status;
}

// The terminal when a person types at one and no script speaks for them; else the script (an
// empty one without VNOTEBOOK_KEYS, so a batch run never waits), its console text on a
// terminal shown as the terminal shows a program's. A person at a terminal that cannot show
// the screen gets the streamed text, and one line saying why at the first key wait.
std::unique_ptr<pc::Host> pick_host(std::optional<KeyScript>& script) {
    std::string unfit_terminal;
    if (!script) {
        if (auto host = terminal::open_terminal_host(unfit_terminal)) return host;
    }
    const bool watched = isatty(STDOUT_FILENO);
    std::unique_ptr<pc::Host> host = std::make_unique<vnotebook::ScriptHost>(
        script.value_or(KeyScript{}),
        vnotebook::HostStreams{pc::standard_input(), pc::standard_output(), pc::standard_error()},
        watched ? nullptr : &pc::standard_output(), vnotebook::ConsoleForm::screen_text);
    if (watched) host = terminal::watched_on_terminal(std::move(host));
    if (!unfit_terminal.empty()) host = terminal::keys_refused(std::move(host), unfit_terminal);
    return host;
}

}  // namespace

int launch(int argc, char** argv, pc::ProgramEntry entry) {
    Setup setup;
    std::unique_ptr<Trace> trace;
    std::unique_ptr<Backend> backend;
    try {
        setup = read_setup();
        if (setup.trace_file) trace = std::make_unique<Trace>(setup.trace_file->stream());
        backend = open_backend(trace.get());
    } catch (const std::exception& e) {
        pc::standard_error() << "vnotebook: " << e.what() << '\n';
        return kBadSetup;
    }
    std::unique_ptr<pc::Host> host = pick_host(setup.script);
    std::optional<vnotebook::ScreenRecorder> recorder;
    if (setup.screen_file) recorder.emplace(*host, setup.screen_file->stream());
    vnotebook::UnlockedWaits front(recorder ? static_cast<pc::Host&>(*recorder) : *host,
                                   [&backend] { backend->release(); });
    backend->set_bell([&front] { front.bell(); });
    std::optional<pc::Pc> pc;
    try {
        pc.emplace(backend->hardware(), front);
        int status = pc::run_program(*pc, entry, argc, argv);
        if (trace) trace->flush();
        try {
            backend->release();  // what the run wrote is on disk before it ends
        } catch (const BadInput& e) {
            pc::standard_error() << "vnotebook: " << e.what() << '\n';
            status = kBadSetup;
        }
        return with_outputs_checked(status, setup);
    } catch (const std::exception& e) {
        // The machine failed under the program (its directory went away, a disk error). The
        // run ends as any other does, so the terminal is given back with the last screen and
        // the message stays below it.
        if (pc) front.program_exit(pc->screen(), kBadSetup);
        if (trace) trace->flush();
        recorder.reset();
        host.reset();
        pc::standard_error() << "vnotebook: " << e.what() << '\n';
        return kBadSetup;
    }
}

}  // namespace programs
