// Saving the leagues as a finished battle-arena game does: LeagueMgr::saveMerged with 120 past
// leagues in memory and in both stored copies (the local file and the cloud copy, kept in memory
// stores), which reads and merges both copies, then writes both. Set beside its floor in the same
// run: the XML reader and writer alone on the same two documents (parsing both, printing both).
// "ref_per_op" is the floor's time per call and "ratio" the save's time over it, both taken by the
// thread's clock; "ms_per_call" and "frame_ms" put a call beside a 60 Hz frame.
#include "game/playerdata/LeagueMgr.h"
#include "game/playerdata/SaveCopies.h"
#include "bench/SideBySide.h"
#include "tests/support/MemorySaveStores.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <string>

namespace {

constexpr int32_t kHistory = 120;
constexpr double kFrameMs = 16.7;

// Ten years of leagues before March 2027, each with a ranking, victories and daily-bonus dates.
LeagueMgr makeLeagues(uint32_t victories) {
    LeagueMgr leagues;
    for (int32_t i = 0; i < kHistory; ++i) {
        const int32_t year = 2017 + i / 12;
        const int32_t month = i % 12 + 1;
        League past;
        past.m_startDate = Kesto::Date(year, month, 1);
        past.m_endDate = month == 12 ? Kesto::Date(year + 1, 1, 1) : Kesto::Date(year, month + 1, 1);
        past.addVictories(victories + static_cast<uint32_t>(i % 40));
        past.m_lastCompletedDailyBonus = Kesto::Date(year, month, 20, 18, 30, 0);
        past.m_currentDailyBonusGamesDate = Kesto::Date(year, month, 27, 21, 5, 0);
        past.m_currentDailyBonusGamesNumber = 2;
        leagues.archiveLeague(past);
    }
    League march;
    march.m_startDate = Kesto::Date(2027, 3, 1);
    march.m_endDate = Kesto::Date(2027, 4, 1);
    march.addVictories(victories);
    leagues.setCurrentLeague(march);
    leagues.setLastDisplayedLeagueState(march);
    return leagues;
}

std::string textOf(LeagueMgr& leagues) {
    std::string text;
    SaveCopies::serialise("bench", SaveCopies::rootWriter(leagues), text);
    return text;
}

void BM_LeagueSaveMerged(benchmark::State& state) {
    KestoTest::MemorySaveStores stores;
    LeagueMgr local = makeLeagues(10);
    LeagueMgr cloud = makeLeagues(12);
    const std::string localText = textOf(local);
    const std::string cloudText = textOf(cloud);
    LeagueMgr leagues = makeLeagues(11);
    SideBySide times;
    bool saved = true;
    for (auto _ : state) {
        state.PauseTiming();
        stores.local.files["LeagueMgr.xml"] = localText;
        stores.cloud.values["LeagueMgr.xml"] = cloudText;
        state.ResumeTiming();
        times.world += SideBySide::time([&] { saved = leagues.saveMerged() && saved; });
        state.PauseTiming();
        times.reference += SideBySide::time([&] {
            TiXmlDocument localDocument, cloudDocument;
            localDocument.Parse(localText.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
            cloudDocument.Parse(cloudText.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
            TiXmlPrinter localOut, cloudOut;
            localOut.SetIndent("    ");
            cloudOut.SetIndent("    ");
            localDocument.Accept(&localOut);
            cloudDocument.Accept(&cloudOut);
            benchmark::DoNotOptimize(localOut.Size() + cloudOut.Size());
        });
        state.ResumeTiming();
    }
    if (!saved) state.SkipWithError("a save failed");
    const double calls = static_cast<double>(state.iterations());
    state.counters["history"] = static_cast<double>(leagues.getHistoryCount());
    state.counters["bytes"] = static_cast<double>(stores.local.files["LeagueMgr.xml"].size());
    state.counters["ms_per_call"] = calls > 0.0 ? times.world / calls * 1e-6 : 0.0;
    state.counters["frame_ms"] = kFrameMs;
    times.report(state, calls, "ref_per_op");
}
BENCHMARK(BM_LeagueSaveMerged)->Unit(benchmark::kMillisecond);

} // namespace
