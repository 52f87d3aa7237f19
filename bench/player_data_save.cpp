// Saving the player data as a finished battle-arena game does: LeagueMgr::saveMerged with 120 past
// leagues, and SkinMgr::saveMerged with 150 past weekly gifts, each in memory and in both stored
// copies (the local file and the cloud copy, kept in memory stores), which reads and merges both
// copies, then writes both. Set beside its floor in the same run: the XML reader and writer alone on
// the same two documents (parsing both, printing both).
// "ref_per_op" is the floor's time per call and "ratio" the save's time over it, both taken by the
// thread's clock; "ms_per_call" and "frame_ms" put a call beside a 60 Hz frame.
#include "game/playerdata/LeagueMgr.h"
#include "game/playerdata/SaveCopies.h"
#include "game/playerdata/SkinMgr.h"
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

template <class Record>
std::string textOf(Record& record) {
    std::string text;
    SaveCopies::serialise("bench", SaveCopies::rootWriter(record), text);
    return text;
}

// The floor: the XML reader and writer alone on the two stored documents.
void parseAndPrintBoth(const std::string& localText, const std::string& cloudText) {
    TiXmlDocument localDocument, cloudDocument;
    localDocument.Parse(localText.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    cloudDocument.Parse(cloudText.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    TiXmlPrinter localOut, cloudOut;
    localOut.SetIndent("    ");
    cloudOut.SetIndent("    ");
    localDocument.Accept(&localOut);
    cloudDocument.Accept(&cloudOut);
    benchmark::DoNotOptimize(localOut.Size() + cloudOut.Size());
}

// Times `save` (one merged save of the record with both copies stored as given) beside the floor
// and reports both; `history` is the number of past entries saved.
template <class Save>
void runSaveBeside(benchmark::State& state, const char* file, const std::string& localText, const std::string& cloudText,
                   size_t history, Save save) {
    KestoTest::MemorySaveStores stores;
    SideBySide times;
    bool saved = true;
    for (auto _ : state) {
        state.PauseTiming();
        stores.local.files[file] = localText;
        stores.cloud.values[file] = cloudText;
        state.ResumeTiming();
        times.world += SideBySide::time([&] { saved = save() && saved; });
        state.PauseTiming();
        times.reference += SideBySide::time([&] { parseAndPrintBoth(localText, cloudText); });
        state.ResumeTiming();
    }
    if (!saved) state.SkipWithError("a save failed");
    const double calls = static_cast<double>(state.iterations());
    state.counters["history"] = static_cast<double>(history);
    state.counters["bytes"] = static_cast<double>(stores.local.files[file].size());
    state.counters["ms_per_call"] = calls > 0.0 ? times.world / calls * 1e-6 : 0.0;
    state.counters["frame_ms"] = kFrameMs;
    times.report(state, calls, "ref_per_op");
}

void BM_LeagueSaveMerged(benchmark::State& state) {
    LeagueMgr local = makeLeagues(10);
    LeagueMgr cloud = makeLeagues(12);
    LeagueMgr leagues = makeLeagues(11);
    runSaveBeside(state, "LeagueMgr.xml", textOf(local), textOf(cloud), leagues.getHistoryCount(),
                  [&] { return leagues.saveMerged(); });
}
BENCHMARK(BM_LeagueSaveMerged)->Unit(benchmark::kMillisecond);

constexpr uint32_t kPastGifts = 150;

// 150 past weekly gifts, one a week back from March 2027, every other one claimed; `shift` moves
// the claims so that the two stored copies differ.
SkinMgr makeSkins(uint64_t shift) {
    SkinMgr skins;
    // The game reads its catalogue at start-up: a small one here, so no save looks for the file.
    static const char kCatalogue[] = R"({"Hats": [{"Name": "chief"}], "Arms": [{"Name": "captain"}], "Legs": [{"Name": "boots"}]})";
    skins.loadCatalogueFromText(kCatalogue, sizeof(kCatalogue) - 1, "bench");
    for (uint32_t i = 1; i <= kPastGifts; ++i) {
        SkinPlayer past;
        past.m_id = Kesto::HashedName(1000u + i);
        past.m_timestampStartUTC = 220270301000000ull - i * 10000ull;
        past.m_timestampClaimedUTC = i % 2 ? past.m_timestampStartUTC + 100ull + shift : 0ull;
        past.m_equippedOnce = i % 3 == 0;
        skins.getPastGifts().m_list.push_back(past);
    }
    SkinPlayerInProgress gift;
    gift.m_id = Kesto::HashedName(7u);
    gift.m_timestampStartUTC = 220270301000000ull;
    gift.m_progression = 3;
    skins.getCurrentGift() = gift;
    return skins;
}

void BM_SkinSaveMerged(benchmark::State& state) {
    SkinMgr local = makeSkins(0);
    SkinMgr cloud = makeSkins(5);
    SkinMgr skins = makeSkins(2);
    runSaveBeside(state, "SkinMgr.xml", textOf(local), textOf(cloud), skins.getPastGifts().m_list.size(), [&] {
        skins.addGamePlayed(); // a won game: the record has changed since its last save
        skins.saveMerged();
        return !skins.isDirty();
    });
}
BENCHMARK(BM_SkinSaveMerged)->Unit(benchmark::kMillisecond);

} // namespace
