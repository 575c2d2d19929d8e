// Settings writes per second: each write is durable (a synced commit) when it returns.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/storage/settings_store.h"

namespace {

void BM_DurableIntWrite(benchmark::State& state) {
    // mkdtemp writes the directory's final name over the trailing X characters, so this has to be
    // a writable array and not a pointer to a literal.
    char tmpl[] = "/tmp/pp-bench-store-XXXXXX";
    const std::filesystem::path dir = mkdtemp(tmpl);
    pp::Log log;
    auto store = pp::SettingsStore::open(dir, log);
    int i = 0;
    for (auto _ : state) {
        // The value changes on each pass, so no write repeats the value that is already stored.
        store->set_int("level", i++);
    }
    state.SetItemsProcessed(state.iterations());
    // The store goes first, so that nothing still has the directory open when it is deleted.
    store.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DurableIntWrite)->Unit(benchmark::kMicrosecond);

void BM_Read(benchmark::State& state) {
    auto store = pp::SettingsStore::open_in_memory();
    store->set_int("level", 3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->get_int("level"));
    }
}
BENCHMARK(BM_Read);

}  // namespace

BENCHMARK_MAIN();
