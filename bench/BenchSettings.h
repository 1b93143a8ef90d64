#pragma once

// The settings the benchmark table measures (INIT, KNIFE heavy, GLASS SCREAM heavy, VAIVEN + 3
// LFOs), applied to a processor the way a host's parameter changes would. The table, the
// instruction count and the tests that hold the sound of these settings fixed share them.

#include "factory/FactoryPresets.h"
#include "processor/ZelkTornavelProcessor.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace zelk::bench
{
using ::ZelkTornavelProcessor;
namespace idx = tornavel::idx;

// One parameter set to a plain value, as a host sets it.
inline void setPlain (ZelkTornavelProcessor& processor, int index, float plain)
{
    auto* p = &processor.parameter (index);
    p->setValueNotifyingHost (p->convertTo0to1 (plain));
}

// What the heavy settings share: a new step every few milliseconds, gliding voices, vowels on
// every step and every module on.
inline void heavyCommon (ZelkTornavelProcessor& p)
{
    setPlain (p, idx::rate, 0.0f);            // 1/64: a new step every few milliseconds
    setPlain (p, idx::glide, 0.4f);           // voices always gliding
    setPlain (p, idx::sharp, 0.9f);
    setPlain (p, idx::edgeLength, 64.0f);
    setPlain (p, idx::biteLength, 64.0f);
    setPlain (p, idx::shapeLength, 64.0f);
    setPlain (p, idx::strikesLength, 64.0f);
    for (int step = 0; step < idx::laneSteps; ++step)
    {
        setPlain (p, idx::shapeStep0 + step, (float) (5 + step % 5)); // vowels: three formants more
        setPlain (p, idx::strikesStep0 + step, 4.0f);
    }
    for (int on : { idx::followOn, idx::fineOn, idx::voiceOn, idx::pedalOn, idx::sparksOn, idx::strikeOn, idx::mixerFirst + 9 })
        setPlain (p, on, 1.0f);
    setPlain (p, idx::fineMode, 0.0f);        // SERIES: both voices on both channels
    setPlain (p, idx::jitter, 0.5f);
    setPlain (p, idx::crush, 0.5f);
    setPlain (p, idx::mixerFirst + 5, 1.0f);  // PRESS
    setPlain (p, idx::mixerFirst + 4, 250.0f); // KEEP
    setPlain (p, idx::mixerFirst + 6, 60.0f);  // LOW CUT
    setPlain (p, idx::mixerFirst + 7, 12000.0f); // HIGH CUT
    setPlain (p, idx::mixerFirst + 8, 1.5f);   // WIDTH
}

inline void heavyKnife (ZelkTornavelProcessor& p)
{
    heavyCommon (p);
    setPlain (p, idx::engine, 0.0f);
    setPlain (p, idx::stone, 2.0f); // WHISTLE: the extra resonator
    setPlain (p, idx::bite, 0.9f);
}

inline void heavyGlassScream (ZelkTornavelProcessor& p)
{
    heavyCommon (p);
    setPlain (p, idx::engine, 1.0f);
    setPlain (p, idx::stone, 2.0f); // SCREAM: two stages with drive between them
    setPlain (p, idx::bite, 0.98f); // past the point where it sings by itself
}

inline void vaivenWithLfos (ZelkTornavelProcessor& p)
{
    // Seven shores from across the factory list, KNIFE and GLASS rows, so that engine B keeps
    // rendering and the crossing switches characters.
    const auto& presets = tornavel::factoryPresets();
    ZelkTornavelProcessor::ShoreArray shores;
    for (size_t s = 1; s < shores.size(); ++s)
    {
        const auto& row = presets[(s * 29) % presets.size()];
        ZelkTornavelProcessor::Shore shore;
        shore.name = row.name;
        std::copy (std::begin (row.values), std::end (row.values), shore.values.begin());
        shores[s] = shore;
    }
    p.setShores (shores);

    setPlain (p, idx::vaivenFirst, 1.0f);      // VAIVEN on
    setPlain (p, idx::vaivenFirst + 2, 6.0f);  // ROUTE: 8 SHORES
    setPlain (p, idx::vaivenFirst + 3, 1.0f);  // TIDE on
    setPlain (p, idx::vaivenFirst + 4, 0.0f);  // TIDE RATE 1/4: always crossing
    const float targets[] = { 0.0f, 1.0f, 13.0f }; // EDGE, BITE, SPARKS
    for (int lfo = 0; lfo < 3; ++lfo)
    {
        const int first = idx::lfoFirst + idx::lfoRowsPerLfo * lfo;
        setPlain (p, first, 1.0f);
        setPlain (p, first + 1, (float) lfo * 2.0f);
        setPlain (p, first + 2, 1.0f); // 1/16
        setPlain (p, first + 3, targets[lfo]);
        setPlain (p, first + 4, 0.8f);
    }
    setPlain (p, idx::sparksOn, 1.0f);
}

struct Setting
{
    const char* name;
    std::function<void (ZelkTornavelProcessor&)> apply;
    bool morphs = false; // VAIVEN on: two engines render
};

inline const std::vector<Setting>& tableSettings()
{
    static const std::vector<Setting> settings {
        { "INIT", [] (ZelkTornavelProcessor&) {} },
        { "KNIFE heavy", heavyKnife },
        { "GLASS SCREAM heavy", heavyGlassScream },
        { "VAIVEN + 3 LFOs", vaivenWithLfos, true },
    };
    return settings;
}
} // namespace zelk::bench
