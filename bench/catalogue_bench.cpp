// The story catalogue at sizes from 100 to 100,000 stories: building it in
// this process, and `hub check` and a launch of hub on packs of that size,
// each a child process timed from start to exit, with its peak resident
// memory (the kernel's high-water mark, from wait4). The time and the memory
// per story should stay flat as the file grows.
//
//   cmake --build build --target bench_catalogue_bench hub
//   build/bench/bench_catalogue_bench --benchmark_counters_tabular=true
//
// Memory a story costs beyond the file's own text: (peak(N) - peak(100) -
// (text(N) - text(100))) / (N - 100), from the peak_MiB and text_MiB columns.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Config/FileManagement.h"
#include "Config/PackDescription.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace {

namespace fs = std::filesystem;

template <typename... Parts>
void append(std::string& to, const Parts&... parts) {
    ((to += parts), ...);
}

// The sample's twelve stories' picture codes, so that a checked pack's
// pictures exist and decode.
std::vector<std::string> sampleCodes() {
    std::vector<std::string> codes;
    for (const auto& e : fs::directory_iterator(std::string(STORYHUB_ASSETS_DIR) + "/kiv/res/common/ui")) {
        const std::string name = e.path().filename().string();
        const size_t at = name.rfind("_cover.png");
        if (at != std::string::npos && at + 10 == name.size()) codes.push_back(name.substr(0, at));
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

// Stories in file order with shuffled grid positions, every tenth one of the
// first forty featured, pictures taken in turn from the sample's.
std::string contentFile(int stories) {
    const std::vector<std::string> codes = sampleCodes();
    std::vector<int> order(stories);
    for (int i = 0; i < stories; ++i) order[i] = i + 1;
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    std::string json = "[";
    for (int i = 0; i < stories; ++i) {
        const std::string n = std::to_string(i + 1);
        const std::string& code = codes[size_t(i) % codes.size()];
        if (i) json += ",\n";
        append(
            json, "{\"appid\":", std::to_string(100000 + i), ",\"bundleid_android\":\"com.morvel.story", n,
            "\",\"bundleid_ios\":\"ios.story", n, "\",\"description\":\"The description of story ", n,
            ", a few words long like the real ones.\",\"feature_pic\":\"", code,
            "_feature.png\",\"cover_pic\":\"", code, "_cover.png\",\"intro_pic\":\"", code,
            "_intro.png\",\"icon\":\"", code,
            "_icon.png\",\"Content Typle\":\"JP\",\"order_normal\":", std::to_string(order[size_t(i)]),
            ",\"order_feature\":", i % 10 == 0 && i < 40 ? std::to_string(i / 10 + 1) : std::string("null"),
            ",\"type\":\"new\",\"name\":\"Story ", n,
            "\",\"ratings_ios\":\"4.5,10\",\"ratings_android\":\"4.0,20\",\"share\":\"Read story ", n, "\"}");
    }
    return json + "]";
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "storyhub-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern + "/";
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A pack of `stories` stories: the sample's files, hard-linked (copied where
// the file system cannot link), with a generated content file.
class Pack {
public:
    explicit Pack(int stories) {
        const fs::path sample = fs::canonical(STORYHUB_ASSETS_DIR);
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(sample); it != fs::recursive_directory_iterator();
             ++it) {
            const fs::path to = fs::path(dir_.path()) / fs::relative(it->path(), sample);
            if (it->is_directory()) {
                fs::create_directories(to);
            } else if (it->is_regular_file() && to.filename() != "Source.json") {
                fs::create_hard_link(it->path(), to, ec);
                if (ec) fs::copy_file(it->path(), to, ec);
            }
        }
        std::ofstream(dir_.path() + PackDescription::kContentFile) << contentFile(stories);
        textBytes_ = fs::file_size(dir_.path() + PackDescription::kContentFile);
    }
    const std::string& path() const { return dir_.path(); }
    double textMiB() const { return double(textBytes_) / double(1 << 20); }

private:
    TempFolder dir_;
    uintmax_t textBytes_ = 0;
};

// Packs are made once per size for all the benchmarks.
Pack& packOf(int stories) {
    static std::map<int, std::unique_ptr<Pack>> packs;
    auto& p = packs[stories];
    if (!p) p = std::make_unique<Pack>(stories);
    return *p;
}

struct ChildRun {
    int status = -1;
    double seconds = 0;
    double peakMiB = 0;
};

// Children are started by a helper forked before this process grows: the
// kernel counts the memory of a child's image before its exec in the child's
// peak, so a child forked from the benchmark itself, with its packs and
// catalogues in memory, would report this process's size rather than hub's.
class Spawner {
public:
    Spawner() {
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0) return;
        helper_ = ::fork();
        if (helper_ == 0) {
            ::close(up[1]);
            ::close(down[0]);
            serve(up[0], down[1]);
            ::_exit(0);
        }
        ::close(up[0]);
        ::close(down[1]);
        toHelper_ = up[1];
        fromHelper_ = down[0];
    }
    ~Spawner() {
        if (toHelper_ >= 0) ::close(toHelper_);
        if (fromHelper_ >= 0) ::close(fromHelper_);
        if (helper_ > 0) ::waitpid(helper_, nullptr, 0);
    }

    // Runs hub with `args` (output to /dev/null): its wall time and peak RSS.
    ChildRun run(const std::vector<std::string>& args) {
        ChildRun r;
        std::string message;
        for (const std::string& a : args) message += a + '\0';
        const uint32_t size = uint32_t(message.size());
        if (!writeAll(toHelper_, &size, sizeof size) || !writeAll(toHelper_, message.data(), size) ||
            !readAll(fromHelper_, &r, sizeof r))
            r.status = -1;
        return r;
    }

private:
    static bool writeAll(int fd, const void* data, size_t n) {
        for (size_t done = 0; done < n;) {
            const ssize_t w = ::write(fd, static_cast<const char*>(data) + done, n - done);
            if (w <= 0) return false;
            done += size_t(w);
        }
        return true;
    }
    static bool readAll(int fd, void* data, size_t n) {
        for (size_t done = 0; done < n;) {
            const ssize_t r = ::read(fd, static_cast<char*>(data) + done, n - done);
            if (r <= 0) return false;
            done += size_t(r);
        }
        return true;
    }

    static void serve(int in, int out) {
        for (uint32_t size = 0; readAll(in, &size, sizeof size);) {
            std::string message(size, '\0');
            if (!readAll(in, message.data(), size)) return;
            std::vector<std::string> args = {STORYHUB_HUB_PROGRAM};
            for (size_t at = 0; at < message.size();) {
                const size_t end = message.find('\0', at);
                args.push_back(message.substr(at, end - at));
                at = end + 1;
            }
            ChildRun r;
            const auto start = std::chrono::steady_clock::now();
            const pid_t pid = ::fork();
            if (pid == 0) {
                const int null = ::open("/dev/null", O_WRONLY);
                ::dup2(null, 1);
                ::dup2(null, 2);
                std::vector<char*> argv;
                for (std::string& a : args) argv.push_back(a.data());
                argv.push_back(nullptr);
                ::execv(argv[0], argv.data());
                ::_exit(127);
            }
            int status = 0;
            struct rusage usage {};
            if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
                r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                r.peakMiB = double(usage.ru_maxrss) / 1024.0;
            }
            r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!writeAll(out, &r, sizeof r)) return;
        }
    }

    pid_t helper_ = -1;
    int toHelper_ = -1, fromHelper_ = -1;
};

// Made while the process is small, at its start.
Spawner s_spawner;

ChildRun runHub(const std::vector<std::string>& args) { return s_spawner.run(args); }

void report(benchmark::State& state, const Pack& pack, double peakMiB) {
    const double stories = double(state.range(0));
    state.counters["stories"] = stories;
    state.counters["text_MiB"] = pack.textMiB();
    state.counters["peak_MiB"] = peakMiB;
    state.counters["peak_per_story_B"] = peakMiB * double(1 << 20) / stories;
}

void BM_Check(benchmark::State& state) {
    Pack& pack = packOf(int(state.range(0)));
    double peak = 0;
    for ([[maybe_unused]] auto _ : state) {
        const ChildRun r = runHub({"check", "--assets", pack.path()});
        if (r.status != 0) state.SkipWithError("hub check found problems or failed");
        state.SetIterationTime(r.seconds);
        peak = std::max(peak, r.peakMiB);
    }
    report(state, pack, peak);
}

void BM_Launch(benchmark::State& state) {
    Pack& pack = packOf(int(state.range(0)));
    TempFolder run;
    const std::string script = run.path() + "launch.txt";
    // The launch and its first frames: the home scene built, the grid filled.
    std::ofstream(script) << "wait 0.1\nquit\n";
    double peak = 0;
    for ([[maybe_unused]] auto _ : state) {
        const ChildRun r = runHub({"--no-render", "--assets", pack.path(), "--writable",
                                   run.path() + "writable", "--script", script});
        if (r.status != 0) state.SkipWithError("hub did not run the script");
        state.SetIterationTime(r.seconds);
        peak = std::max(peak, r.peakMiB);
    }
    report(state, pack, peak);
}

void BM_BuildCatalogue(benchmark::State& state) {
    const int stories = static_cast<int>(state.range(0));
    Pack& pack = packOf(stories);
    engine::Log::setQuiet(true);
    engine::FileUtils::getInstance()->setAssetRoot(pack.path());
    TempFolder writable;
    engine::FileUtils::getInstance()->setWritablePath(writable.path());

    for ([[maybe_unused]] auto _ : state) {
        FileManagement::resetForTests();
        FileManagement* catalogue = FileManagement::GetInstance();
        benchmark::DoNotOptimize(catalogue);
    }
    // What the catalogue keeps: the heap it holds once built, beyond the text.
    // (Large blocks are mapped: hblkhd counts those.)
    auto heap = [] {
        const struct mallinfo2 m = ::mallinfo2();
        return double(m.uordblks) + double(m.hblkhd);
    };
    FileManagement::resetForTests();
    const double before = heap();
    FileManagement::GetInstance();
    const double kept = heap() - before;
    state.counters["kept_beyond_text_per_story_B"] = (kept - pack.textMiB() * double(1 << 20)) / stories;
    const size_t grid = FileManagement::GetInstance()->displayAreaPlaces().size();
    FileManagement::resetForTests();
    engine::Log::setQuiet(false);
    if (grid != static_cast<size_t>(stories)) state.SkipWithError("the grid does not hold every story");
    state.SetItemsProcessed(state.iterations() * stories);
    state.counters["per_story"] =
        benchmark::Counter(static_cast<double>(stories),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_BuildCatalogue)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Check)->Arg(100)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(3)->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_Launch)->Arg(100)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(3)->Unit(
    benchmark::kMillisecond);

}  // namespace
