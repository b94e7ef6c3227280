// Drives the Windows module through the life of an editing application: loading and unloading it many times, using
// instances across threads, and ending the process while instances still work. Each scenario runs in a child process
// of its own under a time limit, so that a hang or a crash shows as that child's outcome.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/Clip.h"
#include "host/Drivers.h"
#include "tests/support/Threads.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kFormat = 3470;  // small coded pictures, and the decoder runs its workers
constexpr int kFrames = 4;

// Committed private memory, from the address space itself.
size_t PrivateBytes() {
    size_t total = 0;
    MEMORY_BASIC_INFORMATION region{};
    for (auto* address = static_cast<const char*>(nullptr);
         VirtualQuery(address, &region, sizeof region) == sizeof region;
         address = static_cast<const char*>(region.BaseAddress) + region.RegionSize)
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
    return total;
}

// Both probes take the lowest free entry, so they climb when entries are taken and never given back.
struct Counts {
    size_t threads;
    uintptr_t nextHandle;
    DWORD nextTlsIndex;
    size_t privateBytes;
};

Counts Measure() {
    const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Counts counts{support::CountThreads(), reinterpret_cast<uintptr_t>(event), TlsAlloc(), PrivateBytes()};
    CloseHandle(event);
    TlsFree(counts.nextTlsIndex);
    return counts;
}

void Print(const char* label, const Counts& counts) {
    std::printf("%-28s threads %3zu  next handle %5zu  next TLS slot %4lu  private %7zu KiB\n", label, counts.threads,
                static_cast<size_t>(counts.nextHandle), counts.nextTlsIndex, counts.privateBytes / 1024);
    std::fflush(stdout);
}

int Fail(const char* what) {
    std::printf("FAULT: %s\n", what);
    std::fflush(stdout);
    return 1;
}

// A short stream of the test format, made once per process with a module of its own. It is never destroyed: threads
// that decode it may still run as the process ends.
const std::vector<host::Bytes>& Samples() {
    static const auto* samples = new std::vector<host::Bytes>([] {
        host::Host host;
        const host::Plugin plugin(host);
        const host::Format format = host::FindFormat(plugin, kFormat);
        host::Encoder encoder(host, plugin.CreateCodec(), format, host::MakeRawFormat(host, format));
        const host::Clip clip(static_cast<int>(format.frame.width), static_cast<int>(format.frame.height));
        std::vector<host::Bytes> result;
        const auto keep = [&](const host::EncodedData& data) {
            for (size_t i = 0; i < data.pictures.size(); ++i)
                result.emplace_back(data.Sample(i).begin(), data.Sample(i).end());
        };
        for (int index = 0; index < kFrames; ++index) keep(encoder.Encode(clip.Interleaved422(index)));
        keep(encoder.Flush());
        return result;
    }());
    return *samples;
}

// Feeds the stream to `codec` (which starts the decoder's workers) and stops before the end, so that the workers stay,
// waiting for more.
std::unique_ptr<host::StreamDecoder> StartPlaying(
    const host::Plugin& plugin, const Ref<ICodec>& codec, host::StreamDecoder::FrameSink sink = [](host::ByteSpan) {}) {
    const host::Format format = host::FindFormat(plugin, kFormat);
    auto decoder = std::make_unique<host::StreamDecoder>(
        plugin.GetHost(), codec, format, host::MakeRawFormat(plugin.GetHost(), format), std::move(sink));
    for (const host::Bytes& sample : Samples()) decoder->DecodeSample(sample);
    return decoder;
}

// Plays the whole stream on `codec` and returns the number of frames shown.
int Play(const host::Plugin& plugin, const Ref<ICodec>& codec) {
    int frames = 0;
    StartPlaying(plugin, codec, [&](host::ByteSpan) { ++frames; })->Finish();
    return frames;
}

// Encodes a few frames and plays them, each on an instance of its own.
int Workload(const host::Plugin& plugin) {
    const host::Format format = host::FindFormat(plugin, kFormat);
    host::Encoder encoder(plugin.GetHost(), plugin.CreateCodec(), format,
                          host::MakeRawFormat(plugin.GetHost(), format));
    const host::Clip clip(static_cast<int>(format.frame.width), static_cast<int>(format.frame.height));
    for (int index = 0; index < 2; ++index) encoder.Encode(clip.Interleaved422(index));
    encoder.Flush();
    return Play(plugin, plugin.CreateCodec());
}

uint32_t CanUnload(const host::Plugin& plugin) {
    int anything = 0;
    return plugin.GetModule().canUnloadNow(&anything);
}

// Load, start, encode and decode, release, shut down, unload; `cycles` times. Threads, handles, TLS slots and memory
// must come back.
int LoadUnloadCycles(int cycles) {
    Samples();
    const Counts before = Measure();
    Print("before the first load", before);
    Counts last = before;
    size_t loadedBytes = 0;  // after the first cycle, which sets up what a process keeps
    const auto start = std::chrono::steady_clock::now();
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        {
            host::Host host;
            const host::Plugin plugin(host);
            if (Workload(plugin) != kFrames) return Fail("frames were lost");
            if (CanUnload(plugin) != 0) return Fail("can-unload refuses with every instance released");
            const size_t threads = support::CountThreads();
            if (threads != before.threads) {
                std::printf("threads with can-unload answering yes: %zu, before the load: %zu\n", threads,
                            before.threads);
                return Fail("a thread of the module outlives its instances");
            }
        }
        last = Measure();
        if (cycle == 1) loadedBytes = last.privateBytes;
        // A process has about a thousand slots: the last lines before it runs out are worth seeing.
        if (cycle == 1 || cycle % 25 == 0 || last.nextTlsIndex == TLS_OUT_OF_INDEXES) {
            const std::string label = "after cycle " + std::to_string(cycle);
            Print(label.c_str(), last);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d cycles in %.1f s\n", cycles, seconds);
    int faults = 0;
    if (last.threads != before.threads) faults += Fail("threads were left behind by the cycles");
    // Now and then a handle of a late cycle is still held; a leak grows with the cycles. Handle values step by 4.
    constexpr uintptr_t kHandleSlack = 8 * 4;
    if (last.nextHandle > before.nextHandle + kHandleSlack) faults += Fail("handles were left behind by the cycles");
    if (last.nextTlsIndex != before.nextTlsIndex) faults += Fail("TLS slots were left behind by the cycles");
    if (last.privateBytes > loadedBytes + (4 << 20)) faults += Fail("memory was left behind by the cycles");
    return faults;
}

// Created on one thread, used on a second, released on a third; then the module is unloaded.
int AcrossThreads() {
    Samples();
    const size_t threadsBefore = support::CountThreads();
    int faults = 0;
    {
        host::Host host;
        const host::Plugin plugin(host);
        for (int round = 0; round < 20; ++round) {
            Ref<ICodec> codec;
            std::thread([&] { codec = plugin.CreateCodec(); }).join();
            int frames = 0;
            std::thread([&] { frames = Play(plugin, codec); }).join();
            if (frames != kFrames) return Fail("frames were lost");
            if (CanUnload(plugin) == 0) faults += Fail("can-unload answers yes while an instance lives");
            std::thread([&] { codec = {}; }).join();
            if (CanUnload(plugin) != 0) faults += Fail("can-unload refuses after the last release");
        }
        if (support::CountThreads() != threadsBefore) faults += Fail("threads outlive the released instances");
    }
    if (!faults) std::printf("20 rounds: created, used and released on three threads\n");
    return faults;
}

int Live(host::Host& host) { return host.GetEnvironment().liveObjects; }

// A host starts the module and unloads it without shutting it down, and goes. Whether the start-up succeeded.
bool LeaveStarted() {
    const auto gone = std::make_unique<host::Host>();
    const host::Module module;  // unloaded before the host goes
    if (module.startup(&gone->Interface()) != 0) return false;
    std::printf("first host %p: live %d, released %d\n", static_cast<void*>(gone.get()), Live(*gone),
                gone->IsEverythingReleased());
    return true;
}

// After that, a new host loads the module, starts it and shuts it down. The new host's factory must be the one kept
// and released, and nothing of the old host touched.
int NewHostAfterUnloadWithoutShutdown() {
    if (!LeaveStarted()) return Fail("first start-up refused");
    const auto second = std::make_unique<host::Host>();  // where the first one was, as it happens
    std::printf("second host %p: live %d\n", static_cast<void*>(second.get()), Live(*second));
    int faults = 0;
    host::Module module;
    if (module.startup(&second->Interface()) != 0) faults += Fail("second start-up refused");
    std::printf("after start-up: live %d, released %d\n", Live(*second), second->IsEverythingReleased());
    if (second->IsEverythingReleased()) faults += Fail("start-up kept no reference to the new host's factory");
    module.shutdown();
    std::printf("after shutdown: live %d, released %d\n", Live(*second), second->IsEverythingReleased());
    if (Live(*second) != 1) faults += Fail("shutdown changed the count of another host's objects");
    if (!second->IsEverythingReleased()) faults += Fail("the new host is not left as it was before the load");
    return faults;
}

// A host starts the module and unloads it without shutting it down, and stays; the next start-up passes no host. It
// names no other owner, so the factory that the host left is still kept, and the shutdown gives it back.
int NoHostAfterUnloadWithoutShutdown() {
    host::Host first;
    {
        host::Module module;
        if (module.startup(&first.Interface()) != 0) return Fail("first start-up refused");
    }  // unloaded without a shutdown
    host::Module module;
    int faults = 0;
    if (module.startup(nullptr) != 0) faults += Fail("start-up without a host refused");
    if (first.IsEverythingReleased()) faults += Fail("a start-up without a host gave up the kept factory");
    module.shutdown();
    std::printf("host %p after a start-up without a host and a shutdown: live %d, released %d\n",
                static_cast<void*>(&first), Live(first), first.IsEverythingReleased());
    if (!first.IsEverythingReleased()) faults += Fail("the shutdown did not release the kept factory");
    return faults;
}

enum class Ending { Return, ExitProcess };

// An instance decodes on another thread, over and over, while the process ends.
int EndWhileBusy(Ending ending) {
    Samples();
    auto* host = new host::Host;
    auto* plugin = new host::Plugin(*host);
    auto* plays = new std::atomic<int>(0);  // the worker outlives this frame
    std::thread([plugin, plays] {
        const Ref<ICodec> codec = plugin->CreateCodec();
        while (true) {
            Play(*plugin, codec);
            ++*plays;
        }
    }).detach();
    while (*plays < 3) std::this_thread::sleep_for(10ms);
    std::printf("ending the process with an instance at work (%d plays, %zu threads)\n", plays->load(),
                support::CountThreads());
    std::fflush(stdout);
    if (ending == Ending::ExitProcess) ExitProcess(0);
    return 0;
}

// The instance lives in the program's statics, mid-stream, and goes with them as the program ends.
struct Application {
    host::Host host;
    host::Plugin plugin{host};
    Ref<ICodec> codec = plugin.CreateCodec();
    std::unique_ptr<host::StreamDecoder> decoder = StartPlaying(plugin, codec);
};
std::unique_ptr<Application> application;

int EndWithStaticInstance() {
    Samples();
    application = std::make_unique<Application>();
    std::printf("returning from main with the instance in a static (%zu threads)\n", support::CountThreads());
    std::fflush(stdout);
    return 0;
}

// Loaded, started, an instance mid-stream with its workers waiting; the program just returns.
int EndWithIdleInstance() {
    Samples();
    auto* host = new host::Host;
    auto* plugin = new host::Plugin(*host);
    Ref<ICodec> codec = plugin->CreateCodec();
    StartPlaying(*plugin, codec).release();
    codec.Detach();
    std::printf("returning from main with an idle instance (%zu threads)\n", support::CountThreads());
    std::fflush(stdout);
    return 0;
}

const std::map<std::string, std::function<int(int)>> kScenarios = {
    {"cycles", [](int n) { return LoadUnloadCycles(n ? n : 100); }},
    {"across-threads", [](int) { return AcrossThreads(); }},
    {"new-host", [](int) { return NewHostAfterUnloadWithoutShutdown(); }},
    {"no-host", [](int) { return NoHostAfterUnloadWithoutShutdown(); }},
    {"exit-busy-return", [](int) { return EndWhileBusy(Ending::Return); }},
    {"exit-busy-exitprocess", [](int) { return EndWhileBusy(Ending::ExitProcess); }},
    {"exit-static-instance", [](int) { return EndWithStaticInstance(); }},
    {"exit-idle-instance", [](int) { return EndWithIdleInstance(); }},
};

// Runs one scenario in a child process; returns its exit code, or a text for a hang.
std::string RunChild(const std::string& name, DWORD timeoutMs) {
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string command = std::string("\"") + program + "\" " + name;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return "cannot start";
    const auto start = std::chrono::steady_clock::now();
    const DWORD waited = WaitForSingleObject(process.hProcess, timeoutMs);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string outcome;
    if (waited == WAIT_TIMEOUT) {
        TerminateProcess(process.hProcess, 99);
        outcome = "HANG (killed after " + std::to_string(timeoutMs / 1000) + " s)";
    } else {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        char text[64];
        std::snprintf(text, sizeof text, "exit code 0x%lX after %.1f s", code, seconds);
        outcome = text;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return outcome;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2) {
        const auto scenario = kScenarios.find(argv[1]);
        if (scenario == kScenarios.end()) return 2;
        try {
            return scenario->second(argc >= 3 ? std::atoi(argv[2]) : 0);
        } catch (const std::exception& error) {
            std::printf("FAULT: %s\n", error.what());
            return 1;
        }
    }
    int failures = 0;
    for (const auto& [name, scenario] : kScenarios) {
        std::printf("== %s\n", name.c_str());
        std::fflush(stdout);
        const std::string outcome = RunChild(name, 120000);
        std::printf("== %s: %s\n", name.c_str(), outcome.c_str());
        failures += outcome.rfind("exit code 0x0 ", 0) != 0;
    }
    return failures ? 1 : 0;
}
