// The parameter catalogue's lookups by name and by id beside std::unordered_map and std::map
// holding the same 706 entries, and the merge of a 350-parameter set into a 700-parameter
// set (read-write: clones; read-only: shared) beside the same merge over std::map and
// std::unordered_map of shared_ptr records that share five values as the parameters do.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "OSService.h"
#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CReadParamSet.h"
#include "parameters/PARI/CRwParamSet.h"

namespace {

using PARI::CParamInfo;

constexpr std::int32_t kSetSize = 700;

std::vector<std::string> allNames()
{
    std::vector<std::string> names;
    // Shuffled by a fixed stride so that neither side sees the keys in table order.
    for (std::int32_t i = 0; i < CParamInfo::getCount(); ++i) names.emplace_back(CParamInfo::getName(1 + (i * 389) % 706));
    return names;
}

void BM_LookupByName_Catalogue(benchmark::State& state)
{
    const std::vector<std::string> names = allNames();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CParamInfo::getId(names[i]));
        if (++i == names.size()) i = 0;
    }
}

template <class Map>
void lookupByName(benchmark::State& state)
{
    const std::vector<std::string> names = allNames();
    Map map;
    for (std::int32_t id = 1; id <= 706; ++id) map.emplace(CParamInfo::getName(id), id);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(names[i])->second);
        if (++i == names.size()) i = 0;
    }
}

void BM_LookupByName_UnorderedMap(benchmark::State& state)
{
    lookupByName<std::unordered_map<std::string, std::int32_t>>(state);
}

void BM_LookupByName_Map(benchmark::State& state)
{
    lookupByName<std::map<std::string, std::int32_t>>(state);
}

void BM_LookupById_Catalogue(benchmark::State& state)
{
    std::int32_t id = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CParamInfo::getName(id));
        id = 1 + (id + 388) % 706;
    }
}

template <class Map>
void lookupById(benchmark::State& state)
{
    Map map;
    for (std::int32_t id = 1; id <= 706; ++id) map.emplace(static_cast<std::uint16_t>(id), CParamInfo::getName(id));
    std::int32_t id = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(static_cast<std::uint16_t>(id))->second);
        id = 1 + (id + 388) % 706;
    }
}

void BM_LookupById_UnorderedMap(benchmark::State& state)
{
    lookupById<std::unordered_map<std::uint16_t, const char*>>(state);
}

void BM_LookupById_Map(benchmark::State& state)
{
    lookupById<std::map<std::uint16_t, const char*>>(state);
}

// 700 members (ids 1 to 700, DEFAULT and MIN and MAX set) and every other one of them anew.
template <class Set>
void fillSets(Set& mine, PARI::CReadParamSet& theirs)
{
    for (std::int32_t id = 1; id <= kSetSize; ++id) {
        const MMU::CRcPtr<PARI::CParameter> p(
            new PARI::CParameter(id, new PARI::CVariant(id), new PARI::CVariant(0), new PARI::CVariant(100000)));
        mine.add(p);
        if (id % 2 == 0) theirs.add(MMU::CRcPtr<PARI::CParameter>(p->clone()));
    }
}

template <class Set>
void mergeSets(benchmark::State& state)
{
    ensureOSService();
    Set mine;
    PARI::CReadParamSet theirs;
    fillSets(mine, theirs);
    PARI::CReadParamSet replaced;
    for (auto _ : state) {
        mine.merge(theirs, replaced);
        benchmark::DoNotOptimize(replaced.size());
    }
    state.SetItemsProcessed(state.iterations() * kSetSize);
}

void BM_Merge700_RwParamSet(benchmark::State& state)
{
    mergeSets<PARI::CRwParamSet>(state);
}

void BM_Merge700_ReadParamSet(benchmark::State& state)
{
    mergeSets<PARI::CReadParamSet>(state);
}

// A parameter as a standard library user would hold it: an id and five shared values.
struct Record {
    std::uint16_t id = 0;
    std::shared_ptr<const std::int32_t> values[5];
};

// The same merge: the result gets this map's replaced records, this map becomes the other's
// records and its own ones the other lacks, as copies (cloning) or shared pointers (sharing).
template <class Map, bool clone>
void mergeMaps(benchmark::State& state)
{
    Map mine, theirs;
    for (std::int32_t id = 1; id <= kSetSize; ++id) {
        auto record = std::make_shared<Record>();
        record->id = static_cast<std::uint16_t>(id);
        for (auto& value : record->values) value = std::make_shared<const std::int32_t>(id);
        mine.emplace(record->id, record);
        if (id % 2 == 0) theirs.emplace(record->id, std::make_shared<Record>(*record));
    }
    Map replaced;
    auto take = [](const std::shared_ptr<Record>& record) {
        if constexpr (clone) return std::make_shared<Record>(*record);
        else return record;
    };
    for (auto _ : state) {
        replaced.clear();
        Map merged;
        for (const auto& [id, record] : theirs) merged.emplace(id, take(record));
        for (const auto& [id, record] : mine) {
            if (theirs.count(id) != 0) {
                replaced.emplace(id, record);
            } else {
                merged.emplace(id, take(record));
            }
        }
        mine.swap(merged);
        benchmark::DoNotOptimize(replaced.size());
    }
    state.SetItemsProcessed(state.iterations() * kSetSize);
}

using RecordMap = std::map<std::uint16_t, std::shared_ptr<Record>>;
using RecordHash = std::unordered_map<std::uint16_t, std::shared_ptr<Record>>;

void BM_Merge700_MapCloning(benchmark::State& state)
{
    mergeMaps<RecordMap, true>(state);
}

void BM_Merge700_UnorderedMapCloning(benchmark::State& state)
{
    mergeMaps<RecordHash, true>(state);
}

void BM_Merge700_MapSharing(benchmark::State& state)
{
    mergeMaps<RecordMap, false>(state);
}

void BM_Merge700_UnorderedMapSharing(benchmark::State& state)
{
    mergeMaps<RecordHash, false>(state);
}

}  // namespace

BENCHMARK(BM_LookupByName_Catalogue);
BENCHMARK(BM_LookupByName_UnorderedMap);
BENCHMARK(BM_LookupByName_Map);
BENCHMARK(BM_LookupById_Catalogue);
BENCHMARK(BM_LookupById_UnorderedMap);
BENCHMARK(BM_LookupById_Map);
BENCHMARK(BM_Merge700_RwParamSet);
BENCHMARK(BM_Merge700_MapCloning);
BENCHMARK(BM_Merge700_UnorderedMapCloning);
BENCHMARK(BM_Merge700_ReadParamSet);
BENCHMARK(BM_Merge700_MapSharing);
BENCHMARK(BM_Merge700_UnorderedMapSharing);
